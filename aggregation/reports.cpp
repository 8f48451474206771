#include "reports.h"

#include "core/platform/parallel.h"
#include "report_text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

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
template <typename Flow>
int64_t SumCells(const Flow* flows, size_t cols, const std::vector<size_t>& rows,
                 const std::vector<size_t>& columns, std::vector<int64_t>& columnSums) {
  int64_t total = 0;
  if (columns.size() * 8 < cols) {
    for (size_t r : rows) {
      const Flow* row = flows + r * cols;
      for (size_t c : columns) total += row[c];
    }
    return total;
  }
  columnSums.assign(cols, 0);
  int64_t* sums = columnSums.data();
  for (size_t r : rows) {
    const Flow* row = flows + r * cols;
    for (size_t c = 0; c < cols; ++c) sums[c] += row[c];
  }
  for (size_t c : columns) total += sums[c];
  return total;
}

// Working space of one thread, reused from data set to data set.
struct SumScratch {
  std::vector<int64_t> ColumnSums;
  std::vector<int32_t> Times;  // per column of a sparse data set: how often it is summed
  std::vector<char> InSelection;
  std::vector<size_t> Outside;
};

// SumCells over a data set of either form. A sparse one reads only the
// kept cells of the given rows, each column counted as often as `columns`
// names it, as the dense sums do.
template <typename Flow>
int64_t SumCellsOf(const ODStore& store, const DataSetInfo& info, const std::vector<size_t>& rows,
                   const std::vector<size_t>& columns, SumScratch& scratch) {
  const size_t cols = static_cast<size_t>(info.ColCount);
  if (info.Sparse < 0) return SumCells(FlowsOf<Flow>(store).data() + CellIndex(info, 0, 0), cols, rows, columns, scratch.ColumnSums);
  scratch.Times.assign(cols, 0);
  int32_t* times = scratch.Times.data();
  for (size_t c : columns) ++times[c];
  int64_t total = 0;
  for (size_t r : rows) {
    ForEachInRow<Flow>(store, info, static_cast<int32_t>(r), [&](int32_t c, Flow value) { total += static_cast<int64_t>(value) * times[c]; });
  }
  return total;
}

// Origin→destination, destination→origin and their net for data set j.
// 64-bit sums: the totals may leave the 32-bit range, never wrap. In the
// store's own unit (whole numbers or millionths), as every total below.
template <typename Flow>
std::array<int64_t, 3> ODTotals(const ODStore& store, size_t j, const Selection& selection, SumScratch& scratch) {
  const DataSetInfo& info = store.DataSets[j];
  int64_t originToDest = 0;
  int64_t destToOrigin = 0;
  if (BlocksFit(store, info)) {
    const std::vector<size_t> origins = UsablePositions(store, j, selection.OriginNames, selection.OriginCount());
    const std::vector<size_t> dests = UsablePositions(store, j, selection.DestNames, selection.DestCount());
    originToDest = SumCellsOf<Flow>(store, info, origins, dests, scratch);
    destToOrigin = SumCellsOf<Flow>(store, info, dests, origins, scratch);
  }
  return {originToDest, destToOrigin, destToOrigin - originToDest};
}

// Inflow, outflow, net, own-zone and within-area movements of the origins
// of data set j taken as one area.
template <typename Flow>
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
  // Inflow comes from the rows outside the area; outflow is the rest of
  // each origin row once the movements within the area are taken off (the
  // diagonal adds 0 to those).
  totals[0] = SumCellsOf<Flow>(store, info, scratch.Outside, origins, scratch);
  totals[4] = SumCellsOf<Flow>(store, info, origins, origins, scratch);
  int64_t originRows = 0;
  if (info.Sparse < 0) {
    const Flow* flows = FlowsOf<Flow>(store).data() + CellIndex(info, 0, 0);
    for (size_t o : origins) {
      const Flow* row = flows + o * cols;
      for (size_t c = 0; c < cols; ++c) originRows += row[c];
    }
  } else {
    for (size_t o : origins) {
      ForEachInRow<Flow>(store, info, static_cast<int32_t>(o), [&](int32_t, Flow value) { originRows += value; });
    }
  }
  totals[1] = originRows - totals[4];
  totals[2] = totals[0] - totals[1];
  for (size_t o : origins) totals[3] += IntraFlowsOf<Flow>(store)[static_cast<size_t>(info.RowNameStart) + o];
  return totals;
}

// The totals of every selected data set, in store order, and of the base
// when there is one: each a task of its own on the threads, each into its
// own slot, so the base costs one more data set's work.
template <typename Totals>
struct ReportTotals {
  std::vector<size_t> Selected;
  std::vector<Totals> Values;
  Totals Base{};
};

template <typename Totals, typename TotalsOf>
ReportTotals<Totals> WorkOutTotals(const ODStore& store, const ReportOptions& options, TotalsOf totalsOf) {
  ReportTotals<Totals> totals;
  totals.Selected = SelectedDataSets(store, options.SelectedDataSets);
  const size_t count = totals.Selected.size();
  totals.Values.resize(count);
  const size_t tasks = count + (BaseFits(options.Compare) ? 1 : 0);
  const int threads = std::clamp(options.Threads, 1, kMaxThreads);
  std::vector<SumScratch> scratch(TaskWorkers(threads, tasks));
  RunTasks(threads, tasks, [&](size_t worker, size_t i) {
    if (i < count) {
      totals.Values[i] = totalsOf(store, totals.Selected[i], scratch[worker]);
    } else {
      totals.Base = totalsOf(*options.Compare.Base, options.Compare.DataSet, scratch[worker]);
    }
  });
  return totals;
}

// Appends one line per selected data set, in store order: the name when
// the name column is on, then each ticked value, as `block` shows it
// against the base.
template <size_t N>
void AppendDataLines(const ODStore& store, const ReportOptions& options, const std::array<bool, N>& ticked,
                     const ReportTotals<std::array<int64_t, N>>& totals, CompareBlock block, std::string& text) {
  for (size_t i = 0; i < totals.Selected.size(); ++i) {
    if (options.NameColumn) AppendCell(text, store.DataSets[totals.Selected[i]].Name);
    for (size_t k = 0; k < N; ++k) {
      if (ticked[k]) AppendCompareCell(text, store.Decimals, block, totals.Values[i][k], totals.Base[k]);
    }
    EndLine(text);
  }
}

// A report of one line per data set: its heading, then its lines, once or
// per block of the comparison.
template <size_t N, typename TotalsOf>
void WriteLineReport(const ODStore& store, const ReportOptions& options, const std::array<bool, N>& ticked,
                     const std::string& heading, TotalsOf totalsOf, ReportResult& result) {
  using Totals = std::array<int64_t, N>;
  const ReportTotals<Totals> totals = WorkOutTotals<Totals>(store, options, totalsOf);
  WriteReportBlocks(store, totals.Selected, options.Compare, result, [&](std::string& text, CompareBlock block) {
    text += heading;
    AppendDataLines(store, options, ticked, totals, block, text);
  });
}

// One area's five values, numbered like InOutTotals.
using AreaValues = std::array<int64_t, 5>;

// Every area's values in data set j, the areas being `entries`, whose zone
// names stand one entry after another in `names` (entry e owns
// names[starts[e], starts[e + 1])). One pass over the matrix gives every
// row's and every column's sum; an area's inflow is then the sum of its
// columns less the movements within it, its outflow the sum of its rows
// less the same, and the movements within it are read from its own rows.
template <typename Flow>
std::vector<AreaValues> AreaTotals(const ODStore& store, size_t j, const std::vector<std::string>& names,
                                   const std::vector<size_t>& starts, SumScratch& scratch) {
  const size_t areas = starts.size() - 1;
  std::vector<AreaValues> totals(areas, AreaValues{0, 0, 0, 0, 0});
  if (j >= store.DataSets.size() || !BlocksFit(store, store.DataSets[j])) return totals;
  const DataSetInfo& info = store.DataSets[j];
  const std::vector<int32_t> found =
      FindZoneIndexes(store, static_cast<int32_t>(j), names, static_cast<int32_t>(names.size()));
  const size_t rows = static_cast<size_t>(info.RowCount);
  const size_t cols = static_cast<size_t>(info.ColCount);
  const size_t bound = std::min(rows, cols);
  std::vector<int64_t> rowSums(rows, 0);
  std::vector<int64_t> columnSums(cols, 0);
  int64_t* columnSum = columnSums.data();
  for (size_t r = 0; r < rows; ++r) {
    int64_t sum = 0;
    if (info.Sparse < 0) {
      const Flow* row = FlowsOf<Flow>(store).data() + CellIndex(info, static_cast<int32_t>(r), 0);
      for (size_t c = 0; c < cols; ++c) {
        sum += row[c];
        columnSum[c] += row[c];
      }
    } else {
      ForEachInRow<Flow>(store, info, static_cast<int32_t>(r), [&](int32_t c, Flow value) {
        sum += value;
        columnSum[c] += value;
      });
    }
    rowSums[r] = sum;
  }
  std::vector<size_t> positions;
  for (size_t a = 0; a < areas; ++a) {
    positions.clear();
    for (size_t i = starts[a]; i < starts[a + 1]; ++i) {
      if (found[i] >= 0 && static_cast<size_t>(found[i]) < bound) positions.push_back(static_cast<size_t>(found[i]));
    }
    AreaValues& v = totals[a];
    v[4] = SumCellsOf<Flow>(store, info, positions, positions, scratch);
    int64_t columns = 0, outgoing = 0;
    for (size_t p : positions) {
      columns += columnSums[p];
      outgoing += rowSums[p];
      v[3] += IntraFlowsOf<Flow>(store)[static_cast<size_t>(info.RowNameStart) + p];
    }
    v[0] = columns - v[4];
    v[1] = outgoing - v[4];
    v[2] = v[0] - v[1];
  }
  return totals;
}

// The values that a 計 line sums over disjoint areas: inflow, outflow, net.
constexpr size_t kSummedAreaValues = 3;

// 流出入 with one line per area: a table per selected data set.
void WriteAreaReport(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                     const ReportOptions& options, ReportResult& result) {
  const std::vector<SelectionEntry> areas = TickedEntries(lists.OriginZones, lists.OriginGroups, groups);
  std::vector<std::string> names;
  std::vector<size_t> starts;
  std::unordered_set<std::string_view> seen;
  bool overlap = false;
  for (const SelectionEntry& area : areas) {
    starts.push_back(names.size());
    for (std::string_view zone : area.Zones) {
      names.emplace_back(zone);
      overlap = !seen.insert(zone).second || overlap;
    }
  }
  starts.push_back(names.size());
  if (overlap) result.Notice = aggregation_texts::kAreasOverlapNotice;
  const auto& ticked = options.InOutValues;
  const bool summed = !overlap && std::find(ticked.begin(), ticked.begin() + kSummedAreaValues, true) !=
                                      ticked.begin() + kSummedAreaValues;

  const ReportTotals<std::vector<AreaValues>> totals = WorkOutTotals<std::vector<AreaValues>>(
      store, options,
      [&](const ODStore& from, size_t j, SumScratch& scratch) {
        return VisitFlows(from.Decimals > 0, [&](auto flow) {
          return AreaTotals<decltype(flow)>(from, j, names, starts, scratch);
        });
      });
  const std::vector<AreaValues> noBase(areas.size(), AreaValues{0, 0, 0, 0, 0});
  const std::vector<AreaValues>& base = totals.Base.empty() ? noBase : totals.Base;

  WriteReportBlocks(store, totals.Selected, options.Compare, result, [&](std::string& text, CompareBlock block) {
    for (size_t i = 0; i < totals.Selected.size(); ++i) {
      if (i > 0) text += kCrLf;
      AppendCell(text, options.NameColumn ? std::string_view(store.DataSets[totals.Selected[i]].Name) : std::string_view());
      for (size_t k = 0; k < kInOutValueCaptions.size(); ++k) {
        if (ticked[k]) AppendCell(text, kInOutValueCaptions[k]);
      }
      EndLine(text);
      AreaValues sum{0, 0, 0, 0, 0}, baseSum{0, 0, 0, 0, 0};
      for (size_t a = 0; a < areas.size(); ++a) {
        AppendCell(text, areas[a].Text);
        for (size_t k = 0; k < ticked.size(); ++k) {
          if (ticked[k]) AppendCompareCell(text, store.Decimals, block, totals.Values[i][a][k], base[a][k]);
          sum[k] += totals.Values[i][a][k];
          baseSum[k] += base[a][k];
        }
        EndLine(text);
      }
      if (!summed) continue;
      AppendCell(text, aggregation_texts::kTotal);
      for (size_t k = 0; k < ticked.size(); ++k) {
        if (!ticked[k]) continue;
        if (k < kSummedAreaValues) {
          AppendCompareCell(text, store.Decimals, block, sum[k], baseSum[k]);
        } else {
          text += kTab;
        }
      }
      EndLine(text);
    }
  });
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

  WriteLineReport(store, options, options.ODValues, std::exchange(text, {}),
                  [&](const ODStore& from, size_t j, SumScratch& scratch) {
                    return VisitFlows(from.Decimals > 0,
                                      [&](auto flow) { return ODTotals<decltype(flow)>(from, j, selection, scratch); });
                  },
                  result);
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

  if (options.EachArea) {
    WriteAreaReport(store, groups, lists, options, result);
    result.Ok = true;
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

  WriteLineReport(
      store, options, options.InOutValues, std::exchange(text, {}),
      [&](const ODStore& from, size_t j, SumScratch& scratch) {
        return VisitFlows(from.Decimals > 0,
                          [&](auto flow) { return InOutTotals<decltype(flow)>(from, j, selection, scratch); });
      },
      result);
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
