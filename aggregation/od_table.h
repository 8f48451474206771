// The OD table report: the ticked origin entries as rows and the ticked
// destination entries as columns, one table per selected data set.
#pragma once

#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

// The table's own switches; the name column, the data sets and the thread
// count come from ReportOptions as for every report (the values of the
// other reports play no part).
struct ODTableSwitches {
  bool OwnZoneFlows = true;  // a zone in both a row and a column adds its own-zone flow to that cell
  bool Others = false;       // a last row and column 「その他」 for the zones in no row (column)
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
// columns (by name, whether or not a data set has it), Notice is
// kOverlapNotice, since the totals then count it twice. Warns, with no text,
// when no origin or no destination entry is ticked, and when it runs out of
// memory.
ReportResult SumODTable(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options, const ODTableSwitches& switches);

}  // namespace corvane
