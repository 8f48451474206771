// The OD table report: the ticked origin entries as rows and the ticked
// destination entries as columns, one table per selected data set.
#pragma once

#include <vector>

#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "core/group_table.h"
#include "core/od_store.h"

namespace corvane {

inline constexpr char kODTableOthersLabel[] = "その他";
inline constexpr char kODTableTotalLabel[] = "計";
inline constexpr char kODTableOverlapNotice[] = "重なりのある行（列）があります。計は重なりを重ねて数えています。";

struct ODTableOptions {
  bool NameColumn = true;    // the data set's name in each table's corner
  bool OwnZoneFlows = true;  // a zone in both a row and a column adds its own-zone flow to that cell
  bool Others = false;       // a last row and column 「その他」 for the zones in no row (column)
  std::vector<bool> SelectedDataSets;  // entry j selected reports data set j
  int Threads = 0;           // 0: DefaultThreadCount()
};

// Rows are the ticked origin entries, zones in list order then groups in
// list order, one row each; columns likewise from the destination lists
// (TickedEntries). Cell (R, C) of a data set is the sum of its flows from
// every zone of R to every zone of C, plus, with OwnZoneFlows, the own-zone
// flow of every zone in both R and C; zones the data set lacks add nothing.
// Each row ends in its total 「計」, and a last line 「計」 holds the column
// totals and the grand total. Sums are 64-bit.
//
// Text: per selected data set in store order, a heading line (the name or
// an empty cell, then the column labels), one line per row, the 計 line;
// one empty line between tables. When a zone stands in two rows or in two
// columns (by name), Notice is kODTableOverlapNotice, since the totals then
// count it twice. Warns, with no text, when no origin or no destination
// entry is ticked.
ReportResult SumODTable(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ODTableOptions& options);

}  // namespace corvane
