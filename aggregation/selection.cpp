#include "selection.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace corvane {
namespace {

bool IsTicked(const ListSnapshot& list, size_t i) { return i < list.Ticked.size() && list.Ticked[i]; }

void AppendToLabel(std::string& label, const std::string& text) {
  if (!label.empty()) label += ':';
  label += text;
}

// One side: ticked zones in list order, then each ticked group's members in
// table order, each name at its first occurrence only.
void ResolveSide(const ListSnapshot& zones, const ListSnapshot& groupList, const GroupTable& groups,
                 std::vector<std::string>& names, int32_t& count, std::string& label) {
  names.clear();
  label.clear();
  // Views of the list texts and of the table's zone names, which outlive
  // this call (views into `names` would not survive its growth).
  std::unordered_set<std::string_view> present;
  for (size_t i = 0; i < zones.Texts.size(); ++i) {
    if (!IsTicked(zones, i)) continue;
    // The zone list holds each name once, so ticked zones are not compared
    // with one another.
    names.push_back(zones.Texts[i]);
    present.insert(zones.Texts[i]);
    AppendToLabel(label, zones.Texts[i]);
  }
  const size_t zoneCount = std::min(static_cast<size_t>(std::max(groups.GroupZoneCount, 0)), groups.GroupZoneNames.size());
  const size_t groupCount = std::min(static_cast<size_t>(std::max(groups.GroupCount, 0)), groups.MemberFlags.size());
  for (size_t j = 0; j < groupList.Texts.size(); ++j) {
    if (!IsTicked(groupList, j)) continue;
    AppendToLabel(label, groupList.Texts[j]);
    // A list entry beyond the table (lists left from an earlier table)
    // names a group without members.
    if (j >= groupCount) continue;
    const std::vector<bool>& members = groups.MemberFlags[j];
    const size_t memberZones = std::min(zoneCount, members.size());
    for (size_t z = 0; z < memberZones; ++z) {
      if (!members[z]) continue;
      const std::string& name = groups.GroupZoneNames[z];
      if (present.insert(name).second) names.push_back(name);
    }
  }
  count = static_cast<int32_t>(names.size());
}

// Below this many comparisons a plain scan is cheaper than building a map;
// both give the first equal position.
constexpr size_t kScanLimit = 4096;

}  // namespace

Selection ResolveSelection(const SelectionLists& lists, const GroupTable& groups) {
  Selection selection;
  ResolveSide(lists.OriginZones, lists.OriginGroups, groups, selection.OriginNames, selection.OriginCount,
              selection.OriginLabel);
  ResolveSide(lists.DestZones, lists.DestGroups, groups, selection.DestNames, selection.DestCount,
              selection.DestLabel);
  return selection;
}

std::vector<int32_t> FindZoneIndexes(const ODStore& store, int32_t dataSet, const std::vector<std::string>& names,
                                     int32_t count) {
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  std::vector<int32_t> indexes(wanted, -1);
  if (dataSet < 0 || dataSet >= store.DataSetCount || static_cast<size_t>(dataSet) >= store.DataSets.size()) {
    return indexes;
  }
  const DataSetInfo& info = store.DataSets[static_cast<size_t>(dataSet)];
  const size_t start = static_cast<size_t>(std::max(info.ColNameStart, 0));
  const size_t colCount = start < store.ColNames.size()
                              ? std::min(static_cast<size_t>(std::max(info.ColCount, 0)), store.ColNames.size() - start)
                              : 0;
  const auto columns = store.ColNames.begin() + static_cast<std::ptrdiff_t>(start);
  const size_t known = std::min(wanted, names.size());

  if (known * colCount <= kScanLimit) {
    for (size_t i = 0; i < known; ++i) {
      const auto found = std::find(columns, columns + static_cast<std::ptrdiff_t>(colCount), names[i]);
      if (found != columns + static_cast<std::ptrdiff_t>(colCount)) indexes[i] = static_cast<int32_t>(found - columns);
    }
    return indexes;
  }
  std::unordered_map<std::string_view, int32_t> positions;
  positions.reserve(colCount);
  // emplace keeps the first position of a repeated column name.
  for (size_t k = 0; k < colCount; ++k) positions.emplace(columns[static_cast<std::ptrdiff_t>(k)], static_cast<int32_t>(k));
  for (size_t i = 0; i < known; ++i) {
    const auto found = positions.find(names[i]);
    if (found != positions.end()) indexes[i] = found->second;
  }
  return indexes;
}

}  // namespace corvane
