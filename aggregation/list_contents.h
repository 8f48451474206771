// The entries a report is chosen from (data sets, zones, groups), as a
// function of the two stores. The window and the command line both build
// their lists with this.
#pragma once

#include <string>
#include <vector>

#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

struct ListContents {
  std::vector<std::string> DataSetNames;  // data-set names in store order
  std::vector<std::string> ZoneNames;     // every distinct RowNames entry once, in order of first appearance
  // The zones as the lists show them, position by position: ZoneNames,
  // or 「名称」 and 「名称（コード）」 where a long table gave the names.
  std::vector<std::string> ZoneTexts;
  std::vector<std::string> GroupNames;    // GroupNames in table order, repeats and empty names included
};

ListContents BuildListContents(const ODStore& store, const GroupTable& groups);

}  // namespace corvane
