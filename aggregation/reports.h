// The two reports, as text for the clipboard: cells separated by TAB,
// every line ending in CR LF.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "aggregation/aggregation_texts.h"
#include "aggregation/selection.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

using aggregation_texts::kInOutValueCaptions;
using aggregation_texts::kODValueCaptions;

// The states a report reads from the window.
struct ReportOptions {
  bool NameColumn = true;                 // chkDataSetNameOut
  std::array<bool, 3> ODValues{true, false, false};        // chkOD_Val(0..2)
  std::array<bool, 5> InOutValues{false, false, false, false, false};  // chkShukei(0..4)
  std::vector<bool> SelectedDataSets;     // lstDataSet: entry j selected reports data set j
  int Threads = 1;  // the most threads the totals may use; the front end chooses
};

// Sums are added in 64 bits and written exactly, so totals beyond the
// 32-bit range are right. A report reads only the data sets whose
// SelectedDataSets entry is true (missing entries count as not selected), in
// store order. It warns, and gives no text, when a side it needs is empty,
// and then when no line would have a cell (name column off, no value box).
// A report that runs out of memory gives no text and the memory warning;
// nothing it allocated is kept.
struct ReportResult {
  bool Ok = false;      // Text is the report; otherwise Warning says why not
  std::string Text;     // ReportText
  std::string Warning;  // the message to show with the warning icon
  std::string Notice;   // beside a report: what the reader should know about it; usually empty
};

// "発着地間移動数": origin→destination, destination→origin and their net
// (destination→origin minus origin→destination) per selected data set.
ReportResult SumODFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options);

// "流出入": inflow, outflow, net (inflow minus outflow), own-zone and
// within-area movements of the origins taken as one area.
ReportResult SumInOutFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                           const ReportOptions& options);

}  // namespace corvane
