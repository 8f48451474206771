// The two reports, as text for the clipboard: cells separated by TAB,
// every line ending in CR LF.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "aggregation/aggregation_texts.h"
#include "aggregation/comparison.h"
#include "aggregation/selection.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

using aggregation_texts::kInOutValueCaptions;
using aggregation_texts::kODValueCaptions;

// What a report shows besides its origins and destinations.
struct ReportOptions {
  bool NameColumn = true;  // each line starts with the data set's name
  // The values of 発着地間移動数, by kODValueCaptions: origin→destination,
  // destination→origin, net; each true one is a column.
  std::array<bool, 3> ODValues{true, false, false};
  // The values of 流出入, by kInOutValueCaptions: inflow, outflow, net,
  // own-zone and within-area movements; each true one is a column.
  std::array<bool, 5> InOutValues{false, false, false, false, false};
  std::vector<bool> SelectedDataSets;  // entry j true: data set j (store order) is reported
  int Threads = 1;  // the most threads the totals may use; the front end chooses
  // 流出入 only: each ticked origin entry (a zone or a group) is an area of
  // its own, one line each, instead of all of them one area.
  bool EachArea = false;
  // Every report and the OD table: against this base, when it is set.
  Comparison Compare;
};

// A block of a compared report: its title, and where its lines stand in
// the text (from after its title line to its last line end).
struct ReportBlock {
  std::string Title;
  size_t Start = 0;
  size_t Size = 0;
};

// Sums are added in 64 bits and written exactly, so totals beyond the
// 32-bit range are right. A report reads only the data sets whose
// SelectedDataSets entry is true (missing entries count as not selected), in
// store order. It warns, and gives no text, when a side it needs is empty,
// and then when no line would have a cell (no name column, no value shown).
// A report that runs out of memory gives no text and the memory warning;
// nothing it allocated is kept.
struct ReportResult {
  bool Ok = false;      // Text is the report; otherwise Warning says why not
  std::string Text;     // ReportText
  std::string Warning;  // the message to show with the warning icon
  std::string Notice;   // beside a report: what the reader should know about it; usually empty
  // With a comparison: the blocks written, in order, and the zones that only
  // the base or a reported data set has (compare-zones notices).
  std::vector<ReportBlock> Blocks;
  std::vector<corvane::Notice> Notices;
};

// "発着地間移動数": origin→destination, destination→origin and their net
// (destination→origin minus origin→destination) per selected data set.
ReportResult SumODFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options);

// "流出入": inflow, outflow, net (inflow minus outflow), own-zone and
// within-area movements of the origins taken as one area.
//
// With EachArea, each ticked origin entry, zones in list order then groups
// in list order, is an area: per selected data set a table of a heading
// line (the data set's name, or an empty cell without the name column, and
// the captions), one line per area (its text and its values) and a line
// 計 with the sums of inflow, outflow and net (its other cells empty; no
// such line when none of the three is ticked); an empty line between
// tables. Areas that share a zone get no 計 line, and Notice says so.
//
// With a comparison, each shown block (CompareBlock order) is a title line
// and the whole report with that block's numbers, one empty line between
// blocks; the base's numbers are those of the same report on the base data
// set, its zones found by name. Blocks and Notices say what was written.
ReportResult SumInOutFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                           const ReportOptions& options);

}  // namespace corvane
