#include "reports.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

constexpr char kTab = '\t';
constexpr std::string_view kCrLf = "\r\n";

// Removes the TAB after the line's last cell and ends the line. Only called
// on lines that have at least one cell, so the character removed is a TAB.
void EndLine(std::string& text) {
  text.pop_back();
  text += kCrLf;
}

void AppendCell(std::string& text, std::string_view cell) {
  text += cell;
  text += kTab;
}

void AppendCell(std::string& text, int64_t value) { AppendCell(text, std::to_string(value)); }

bool AnyTicked(const auto& boxes) { return std::find(boxes.begin(), boxes.end(), true) != boxes.end(); }

size_t DataSetLimit(const ODStore& store) {
  return std::min(static_cast<size_t>(std::max(store.DataSetCount, 0)), store.DataSets.size());
}

bool IsSelected(const ReportOptions& options, size_t j) {
  return j < options.SelectedDataSets.size() && options.SelectedDataSets[j];
}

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

// True when the data set's blocks lie inside the store's arrays.
bool BlocksFit(const ODStore& store, const DataSetInfo& info) {
  if (info.FlowStart < 0 || info.RowNameStart < 0 || info.RowCount < 0 || info.ColCount < 0) return false;
  const uint64_t cells = static_cast<uint64_t>(info.RowCount) * static_cast<uint64_t>(info.ColCount);
  return static_cast<uint64_t>(info.FlowStart) + cells <= store.Flows.size() &&
         static_cast<uint64_t>(info.RowNameStart) + static_cast<uint64_t>(info.RowCount) <= store.IntraFlows.size();
}

const char* const kNoValueWarning = "集計値を選択してください。";

}  // namespace

ReportResult SumODFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                        const ReportOptions& options) {
  ReportResult result;
  const Selection selection = ResolveSelection(lists, groups);
  if (selection.OriginCount == 0 || selection.DestCount == 0) {
    result.Warning = "発地・着地を指定してください。";
    return result;
  }
  // Without the name column and without a value a line has no cell, and
  // ending it would cut into the line before it.
  if (!options.NameColumn && !AnyTicked(options.ODValues)) {
    result.Warning = kNoValueWarning;
    return result;
  }

  std::string& text = result.Text;
  if (options.NameColumn) text += kTab;
  const std::string& o = selection.OriginLabel;
  const std::string& d = selection.DestLabel;
  if (options.ODValues[0]) AppendCell(text, o + "→" + d);
  if (options.ODValues[1]) AppendCell(text, d + "→" + o);
  if (options.ODValues[2]) AppendCell(text, "純移動：" + o + "→" + d);
  EndLine(text);

  const size_t limit = DataSetLimit(store);
  for (size_t j = 0; j < limit; ++j) {
    if (!IsSelected(options, j)) continue;
    const DataSetInfo& info = store.DataSets[j];
    if (options.NameColumn) AppendCell(text, info.Name);
    // 64-bit sums: the totals may leave the 32-bit range, never wrap.
    int64_t originToDest = 0;
    int64_t destToOrigin = 0;
    if (BlocksFit(store, info)) {
      const std::vector<size_t> origins = UsablePositions(store, j, selection.OriginNames, selection.OriginCount);
      const std::vector<size_t> dests = UsablePositions(store, j, selection.DestNames, selection.DestCount);
      const int32_t* flows = store.Flows.data() + info.FlowStart;
      const size_t cols = static_cast<size_t>(info.ColCount);
      for (size_t r : origins) {
        for (size_t c : dests) {
          originToDest += flows[r * cols + c];
          destToOrigin += flows[c * cols + r];
        }
      }
    }
    const int64_t values[3] = {originToDest, destToOrigin, destToOrigin - originToDest};
    for (size_t k = 0; k < 3; ++k) {
      if (options.ODValues[k]) AppendCell(text, values[k]);
    }
    EndLine(text);
  }
  result.Ok = true;
  return result;
}

ReportResult SumInOutFlows(const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                           const ReportOptions& options) {
  ReportResult result;
  const Selection selection = ResolveSelection(lists, groups);
  if (selection.OriginCount == 0) {
    result.Warning = "発地を指定してください。";
    return result;
  }
  if (!options.NameColumn && !AnyTicked(options.InOutValues)) {
    result.Warning = kNoValueWarning;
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

  std::vector<char> inSelection;
  std::vector<size_t> area;
  const size_t limit = DataSetLimit(store);
  for (size_t j = 0; j < limit; ++j) {
    if (!IsSelected(options, j)) continue;
    const DataSetInfo& info = store.DataSets[j];
    if (options.NameColumn) AppendCell(text, info.Name);
    int64_t totals[5] = {0, 0, 0, 0, 0};
    if (BlocksFit(store, info)) {
      const std::vector<size_t> origins = UsablePositions(store, j, selection.OriginNames, selection.OriginCount);
      const size_t rows = static_cast<size_t>(info.RowCount);
      const size_t cols = static_cast<size_t>(info.ColCount);
      // One flag per zone position, made afresh for each data set.
      inSelection.assign(std::max(rows, cols), 0);
      for (size_t o : origins) inSelection[o] = 1;
      area.clear();
      for (size_t p = 0; p < rows; ++p) {
        if (inSelection[p]) area.push_back(p);
      }
      const int32_t* flows = store.Flows.data() + info.FlowStart;
      // Inflow: from every row outside the area into each origin. Walked row
      // by row so that memory is read in order.
      for (size_t r = 0; r < rows; ++r) {
        if (inSelection[r]) continue;
        const int32_t* row = flows + r * cols;
        for (size_t o : origins) totals[0] += row[o];
      }
      for (size_t o : origins) {
        const int32_t* row = flows + o * cols;
        for (size_t c = 0; c < cols; ++c) {
          if (!inSelection[c]) totals[1] += row[c];  // outflow
        }
        for (size_t c : area) totals[4] += row[c];  // within the area; the diagonal adds 0
        totals[3] += store.IntraFlows[static_cast<size_t>(info.RowNameStart) + o];
      }
      totals[2] = totals[0] - totals[1];
    }
    for (size_t k = 0; k < kInOutValueCaptions.size(); ++k) {
      if (options.InOutValues[k]) AppendCell(text, totals[k]);
    }
    EndLine(text);
  }
  result.Ok = true;
  return result;
}

}  // namespace corvane
