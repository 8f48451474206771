// What every report shares: how its text is written and which data sets it
// walks. Internal to the aggregation layer.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/aggregation_texts.h"
#include "aggregation/reports.h"
#include "core/store/od_store.h"

namespace corvane {

inline constexpr char kTab = '\t';
inline constexpr std::string_view kCrLf = "\r\n";

// Removes the TAB after the line's last cell and ends the line. Only for
// lines that have at least one cell, so the character removed is a TAB.
inline void EndLine(std::string& text) {
  text.pop_back();
  text += kCrLf;
}

inline void AppendCell(std::string& text, std::string_view cell) {
  text += cell;
  text += kTab;
}

// The most characters WriteCell writes: 19 digits, a sign and the TAB.
inline constexpr size_t kMaxNumberCell = 21;

// Writes `value` as a cell, a plain decimal integer (a minus sign for
// negatives, nothing else) and its TAB, at `out`, which has room for
// kMaxNumberCell characters; gives the end of what it wrote.
inline char* WriteCell(char* out, int64_t value) {
  out = std::to_chars(out, out + kMaxNumberCell - 1, value).ptr;
  *out = kTab;
  return out + 1;
}

inline void AppendCell(std::string& text, int64_t value) {
  char cell[kMaxNumberCell];
  text.append(cell, WriteCell(cell, value));
}

// Data set j is reported; missing entries count as not selected.
inline bool IsSelected(const std::vector<bool>& selected, size_t j) { return j < selected.size() && selected[j]; }

// The selected data sets in store order.
inline std::vector<size_t> SelectedDataSets(const ODStore& store, const std::vector<bool>& selected) {
  std::vector<size_t> dataSets;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    if (IsSelected(selected, j)) dataSets.push_back(j);
  }
  return dataSets;
}

// True when the data set's blocks lie inside the store's arrays.
inline bool BlocksFit(const ODStore& store, const DataSetInfo& info) {
  if (info.FlowStart < 0 || info.RowNameStart < 0 || info.RowCount < 0 || info.ColCount < 0) return false;
  const uint64_t cells = static_cast<uint64_t>(info.RowCount) * static_cast<uint64_t>(info.ColCount);
  return static_cast<uint64_t>(info.FlowStart) + cells <= store.Flows.size() &&
         static_cast<uint64_t>(info.RowNameStart) + static_cast<uint64_t>(info.RowCount) <= store.IntraFlows.size();
}

// Runs `build` and gives its result; running out of memory on the way, on
// any thread, gives the memory warning instead. By then every allocation of
// the report has been released, so making the warning needs little.
template <typename Build>
ReportResult CatchMemoryExhaustion(Build build) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    ReportResult result;
    result.Warning = aggregation_texts::kOutOfMemory;
    return result;
  }
}

}  // namespace corvane
