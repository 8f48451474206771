#include "list_contents.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace corvane {

ListContents BuildListContents(const ODStore& store, const GroupTable& groups) {
  ListContents lists;
  const size_t dataSetCount = std::min(static_cast<size_t>(std::max(store.DataSetCount, 0)), store.DataSets.size());
  lists.DataSetNames.reserve(dataSetCount);
  for (size_t j = 0; j < dataSetCount; ++j) lists.DataSetNames.push_back(store.DataSets[j].Name);

  // Distinct row names in order of first appearance. The set holds views of
  // the store's names, which outlive this call; column names are not looked at.
  const size_t rowTotal = std::min(static_cast<size_t>(std::max(store.RowTotal, 0)), store.RowNames.size());
  std::unordered_set<std::string_view> seen;
  seen.reserve(rowTotal);
  for (size_t k = 0; k < rowTotal; ++k) {
    const std::string& name = store.RowNames[k];
    if (seen.insert(name).second) lists.ZoneNames.push_back(name);
  }

  const size_t groupCount = std::min(static_cast<size_t>(std::max(groups.GroupCount, 0)), groups.GroupNames.size());
  lists.GroupNames.assign(groups.GroupNames.begin(), groups.GroupNames.begin() + static_cast<std::ptrdiff_t>(groupCount));
  return lists;
}

}  // namespace corvane
