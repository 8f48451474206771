#include "selection.h"

#include "core/notices/zone_labels.h"
#include "core/text/name_index.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace corvane {
namespace {

bool IsTicked(const ListSnapshot& list, size_t i) { return i < list.Ticked.size() && list.Ticked[i]; }

void AppendToLabel(std::string& label, std::string_view text) {
  if (!label.empty()) label += ':';
  label += text;
}

// One side: the ticked entries' zones in entry order, each name at its
// first occurrence only; the label joins the entries' texts.
void ResolveSide(const ListSnapshot& zones, const ListSnapshot& groupList, const GroupTable& groups,
                 std::vector<std::string>& names, std::string& label) {
  names.clear();
  label.clear();
  // Views of the list texts and of the table's zone names, which outlive
  // this call (views into `names` would not survive its growth).
  std::unordered_set<std::string_view> present;
  for (const SelectionEntry& entry : TickedEntries(zones, groupList, groups)) {
    AppendToLabel(label, entry.Text);
    for (std::string_view name : entry.Zones) {
      if (present.insert(name).second) names.emplace_back(name);
    }
  }
}

// Below this many comparisons a plain scan is cheaper than building a map;
// both give the first equal position.
constexpr size_t kScanLimit = 4096;

}  // namespace

std::vector<SelectionEntry> TickedEntries(const ListSnapshot& zones, const ListSnapshot& groupList,
                                          const GroupTable& groups) {
  std::vector<SelectionEntry> entries;
  for (size_t i = 0; i < zones.Texts.size(); ++i) {
    if (IsTicked(zones, i)) entries.push_back({zones.Texts[i], {zones.Texts[i]}});
  }
  // A zone on two member lines is one member: each zone line gets its
  // name's number, and a group takes a number once (marked with the
  // group's own stamp, so that the marks need no clearing between groups).
  std::vector<uint32_t> nameOf;
  std::vector<size_t> stamp;
  bool repeated = false;
  for (size_t j = 0; j < groupList.Texts.size(); ++j) {
    if (!IsTicked(groupList, j)) continue;
    SelectionEntry& entry = entries.emplace_back();
    entry.Text = groupList.Texts[j];
    if (j >= groups.MemberFlags.size()) continue;
    const std::vector<bool>& members = groups.MemberFlags[j];
    if (nameOf.empty() && !groups.GroupZoneNames.empty()) {
      NameViewIndex names(groups.GroupZoneNames.size());
      for (const std::string& name : groups.GroupZoneNames) nameOf.push_back(names.Intern(name));
      repeated = names.Names().size() < groups.GroupZoneNames.size();
      if (repeated) stamp.assign(names.Names().size(), 0);
    }
    // From member to member: finding the next set flag skips whole words.
    const auto end = members.begin() + static_cast<std::ptrdiff_t>(std::min(members.size(), groups.GroupZoneNames.size()));
    for (auto at = std::find(members.begin(), end, true); at != end; at = std::find(at + 1, end, true)) {
      const auto z = static_cast<size_t>(at - members.begin());
      if (repeated) {
        if (stamp[nameOf[z]] == j + 1) continue;
        stamp[nameOf[z]] = j + 1;
      }
      entry.Zones.emplace_back(groups.GroupZoneNames[z]);
    }
  }
  return entries;
}

Selection ResolveSelection(const SelectionLists& lists, const GroupTable& groups) {
  Selection selection;
  ResolveSide(lists.OriginZones, lists.OriginGroups, groups, selection.OriginNames, selection.OriginLabel);
  ResolveSide(lists.DestZones, lists.DestGroups, groups, selection.DestNames, selection.DestLabel);
  return selection;
}

std::vector<int32_t> FindZoneIndexes(const ODStore& store, int32_t dataSet, const std::vector<std::string>& names,
                                     int32_t count) {
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  std::vector<int32_t> indexes(wanted, -1);
  if (dataSet < 0 || dataSet >= store.DataSetCount()) {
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
  } else {
    // Numbered by first sight, so that a repeated column name keeps its
    // first position; the open-addressing table costs no node per name.
    NameViewIndex positions(colCount);
    std::vector<int32_t> firstColumn;
    firstColumn.reserve(colCount);
    for (size_t k = 0; k < colCount; ++k) {
      if (positions.Intern(columns[static_cast<std::ptrdiff_t>(k)]) == firstColumn.size()) {
        firstColumn.push_back(static_cast<int32_t>(k));
      }
    }
    for (size_t i = 0; i < known; ++i) {
      if (const std::optional<uint32_t> found = positions.Find(names[i])) indexes[i] = firstColumn[*found];
    }
  }
  // A name that is no zone's may be a zone's label, or the text the lists show for it.
  if (store.RowLabels.empty()) return indexes;
  const ZoneLabels labels(store);
  for (size_t i = 0; i < known; ++i) {
    if (indexes[i] >= 0) continue;
    const std::optional<std::string_view> zone = labels.ZoneOf(names[i]);
    if (!zone) continue;
    const auto found = std::find(columns, columns + static_cast<std::ptrdiff_t>(colCount), *zone);
    if (found != columns + static_cast<std::ptrdiff_t>(colCount)) indexes[i] = static_cast<int32_t>(found - columns);
  }
  return indexes;
}

}  // namespace corvane
