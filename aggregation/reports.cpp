#include "reports.h"

#include "core/platform/parallel.h"
#include "report_text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

bool AnyTicked(const auto& boxes) { return std::find(boxes.begin(), boxes.end(), true) != boxes.end(); }

// The positions of `names` in data set j that can serve as row and as
// column alike, in name order. A checked data set is square, so this only
// drops the -1 of missing names; the bound keeps any other store in range.
std::vector<size_t> UsablePositions(const ODStore& store, size_t j, const std::vector<std::string>& names,
                                    int32_t count) {
  const DataSetInfo& info = store.DataSets[j];
  const int32_t bound = std::min(info.RowCount, info.ColCount);
  std::vector<size_t> positions;
  for (int32_t index : FindZoneIndexes(store, static_cast<int32_t>(j), names, count)) {
    if (index >= 0 && index < bound) positions.push_back(static_cast<size_t>(index));
  }
  return positions;
}

// The sum of the cells at the given rows and columns of a data set.
// Gathering single cells costs one scattered read per pair; adding whole
// rows column by column reads memory in order and vectorises, so it wins
// once the columns are more than a small share of the row.
int64_t SumCells(const int32_t* flows, size_t cols, const std::vector<size_t>& rows,
                 const std::vector<size_t>& columns, std::vector<int64_t>& columnSums) {
  int64_t total = 0;
  if (columns.size() * 8 < cols) {
    for (size_t r : rows) {
      const int32_t* row = flows + r * cols;
      for (size_t c : columns) total += row[c];
    }
    return total;
  }
  columnSums.assign(cols, 0);
  int64_t* sums = columnSums.data();
  for (size_t r : rows) {
    const int32_t* row = flows + r * cols;
    for (size_t c = 0; c < cols; ++c) sums[c] += row[c];
  }
  for (size_t c : columns) total += sums[c];
  return total;
}

// Working space of one thread, reused from data set to data set.
struct SumScratch {
  std::vector<int64_t> ColumnSums;
  std::vector<char> InSelection;
  std::vector<size_t> Outside;
};

// Origin→destination, destination→origin and their net for data set j.
// 64-bit sums: the totals may leave the 32-bit range, never wrap.
std::array<int64_t, 3> ODTotals(const ODStore& store, size_t j, const Selection& selection, SumScratch& scratch) {
  const DataSetInfo& info = store.DataSets[j];
  int64_t originToDest = 0;
  int64_t destToOrigin = 0;
  if (BlocksFit(store, info)) {
    const std::vector<size_t> origins = UsablePositions(store, j, selection.OriginNames, selection.OriginCount());
    const std::vector<size_t> dests = UsablePositions(store, j, selection.DestNames, selection.DestCount());
    const int32_t* flows = store.Flows.data() + CellIndex(info, 0, 0);
    const size_t cols = static_cast<size_t>(info.ColCount);
    originToDest = SumCells(flows, cols, origins, dests, scratch.ColumnSums);
    destToOrigin = SumCells(flows, cols, dests, origins, scratch.ColumnSums);
  }
  return {originToDest, destToOrigin, destToOrigin - originToDest};
}

// Inflow, outflow, net, own-zone and within-area movements of the origins
// of data set j taken as one area.
std::array<int64_t, 5> InOutTotals(const ODStore& store, size_t j, const Selection& selection, SumScratch& scratch) {
  const DataSetInfo& info = store.DataSets[j];
  std::array<int64_t, 5> totals = {0, 0, 0, 0, 0};
  if (!BlocksFit(store, info)) return totals;
  const std::vector<size_t> origins = UsablePositions(store, j, selection.OriginNames, selection.OriginCount());
  const size_t rows = static_cast<size_t>(info.RowCount);
  const size_t cols = static_cast<size_t>(info.ColCount);
  // One flag per zone position, made afresh for each data set.
  scratch.InSelection.assign(std::max(rows, cols), 0);
  for (size_t o : origins) scratch.InSelection[o] = 1;
  scratch.Outside.clear();
  for (size_t p = 0; p < rows; ++p) {
    if (!scratch.InSelection[p]) scratch.Outside.push_back(p);
  }
  const int32_t* flows = store.Flows.data() + CellIndex(info, 0, 0);
  // Inflow comes from the rows outside the area; outflow is the rest of
  // each origin row once the movements within the area are taken off (the
  // diagonal adds 0 to those).
  totals[0] = SumCells(flows, cols, scratch.Outside, origins, scratch.ColumnSums);
  totals[4] = SumCells(flows, cols, origins, origins, scratch.ColumnSums);
  int64_t originRows = 0;
  for (size_t o : origins) {
    const int32_t* row = flows + o * cols;
    for (size_t c = 0; c < cols; ++c) originRows += row[c];
  }
  totals[1] = originRows - totals[4];
  totals[2] = totals[0] - totals[1];
  for (size_t o : origins) totals[3] += store.IntraFlows[static_cast<size_t>(info.RowNameStart) + o];
  return totals;
}

// Appends one line per selected data set, in store order: the name when
// the name column is on, then each ticked value. The data sets' totals are
// worked out on several threads, each into its own slot.
template <size_t N, typename Totals>
void AppendDataLines(const ODStore& store, const ReportOptions& options, const std::array<bool, N>& ticked,
                     Totals totalsOf, std::string& text) {
  const std::vector<size_t> selected = SelectedDataSets(store, options.SelectedDataSets);
  std::vector<std::array<int64_t, N>> values(selected.size());
  const int threads = std::clamp(options.Threads, 1, kMaxThreads);
  std::vector<SumScratch> scratch(TaskWorkers(threads, selected.size()));
  RunTasks(threads, selected.size(),
           [&](size_t worker, size_t i) { values[i] = totalsOf(selected[i], scratch[worker]); });
  for (size_t i = 0; i < selected.size(); ++i) {
    if (options.NameColumn) AppendCell(text, store.DataSets[selected[i]].Name);
    for (size_t k = 0; k < N; ++k) {
      if (ticked[k]) AppendCell(text, values[i][k]);
    }
    EndLine(text);
  }
}

ReportResult BuildODFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                          const ReportOptions& options) {
  ReportResult result;
  const Selection selection = ResolveSelection(lists, groups);
  if (selection.OriginCount() == 0 || selection.DestCount() == 0) {
    result.Warning = aggregation_texts::kNoOriginOrDestination;
    return result;
  }
  // Without the name column and without a value a line has no cell, and
  // ending it would cut into the line before it.
  if (!options.NameColumn && !AnyTicked(options.ODValues)) {
    result.Warning = aggregation_texts::kNoValue;
    return result;
  }

  std::string& text = result.Text;
  if (options.NameColumn) text += kTab;
  const std::string& o = selection.OriginLabel;
  const std::string& d = selection.DestLabel;
  using aggregation_texts::kArrow;
  if (options.ODValues[0]) AppendCell(text, o + kArrow + d);
  if (options.ODValues[1]) AppendCell(text, d + kArrow + o);
  if (options.ODValues[2]) AppendCell(text, aggregation_texts::kNetPrefix + o + kArrow + d);
  EndLine(text);

  AppendDataLines(store, options, options.ODValues,
                  [&](size_t j, SumScratch& scratch) { return ODTotals(store, j, selection, scratch); }, text);
  result.Ok = true;
  return result;
}

ReportResult BuildInOutFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                             const ReportOptions& options) {
  ReportResult result;
  const Selection selection = ResolveSelection(lists, groups);
  if (selection.OriginCount() == 0) {
    result.Warning = aggregation_texts::kNoOrigin;
    return result;
  }
  if (!options.NameColumn && !AnyTicked(options.InOutValues)) {
    result.Warning = aggregation_texts::kNoValue;
    return result;
  }

  std::string& text = result.Text;
  AppendCell(text, selection.OriginLabel);
  // Without the name column the label stands on a line of its own, with a
  // second, empty cell.
  if (!options.NameColumn) text += kCrLf;
  for (size_t k = 0; k < kInOutValueCaptions.size(); ++k) {
    if (options.InOutValues[k]) AppendCell(text, kInOutValueCaptions[k]);
  }
  EndLine(text);

  AppendDataLines(store, options, options.InOutValues,
                  [&](size_t j, SumScratch& scratch) { return InOutTotals(store, j, selection, scratch); }, text);
  result.Ok = true;
  return result;
}

}  // namespace

ReportResult SumODFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options) {
  return CatchMemoryExhaustion([&] { return BuildODFlows(store, groups, lists, options); });
}

ReportResult SumInOutFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                           const ReportOptions& options) {
  return CatchMemoryExhaustion([&] { return BuildInOutFlows(store, groups, lists, options); });
}

}  // namespace corvane
