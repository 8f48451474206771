#include "list_contents.h"

#include <string_view>
#include <unordered_set>

#include "core/notices/zone_labels.h"

namespace corvane {

ListContents BuildListContents(const ODStore& store, const GroupTable& groups) {
  ListContents lists;
  lists.DataSetNames.reserve(store.DataSets.size());
  for (const DataSetInfo& info : store.DataSets) lists.DataSetNames.push_back(info.Name);

  // Distinct row names in order of first appearance. The set holds views of
  // the store's names, which outlive this call; column names are not looked at.
  std::unordered_set<std::string_view> seen;
  seen.reserve(store.RowNames.size());
  for (const std::string& name : store.RowNames) {
    if (seen.insert(name).second) lists.ZoneNames.push_back(name);
  }

  const ZoneLabels labels(store);
  if (labels.Empty()) {
    lists.ZoneTexts = lists.ZoneNames;
  } else {
    lists.ZoneTexts.reserve(lists.ZoneNames.size());
    for (const std::string& name : lists.ZoneNames) lists.ZoneTexts.push_back(labels.Shown(name));
  }

  lists.GroupNames = groups.GroupNames;
  return lists;
}

}  // namespace corvane
