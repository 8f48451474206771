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
#include "aggregation/comparison.h"
#include "aggregation/reports.h"
#include "core/store/od_store.h"
#include "core/text/decimal_text.h"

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
  // Most cells of a large table are single digits, zeros above all.
  if (static_cast<uint64_t>(value) < 10) {
    out[0] = static_cast<char>('0' + value);
    out[1] = kTab;
    return out + 2;
  }
  out = std::to_chars(out, out + kMaxNumberCell - 1, value).ptr;
  *out = kTab;
  return out + 1;
}

inline void AppendCell(std::string& text, int64_t value) {
  char cell[kMaxNumberCell];
  text.append(cell, WriteCell(cell, value));
}

// The most characters WriteValueCell writes.
inline constexpr size_t kMaxValueCell = kMaxDecimalText + 1;

// Writes a total in its store's unit as a cell: with `decimals` 0 a whole
// number as WriteCell writes it, else millionths rounded to that many
// decimals (half to even) and shown with all of them. `out` has room for
// kMaxValueCell characters.
inline char* WriteValueCell(char* out, int64_t value, int decimals) {
  if (decimals == 0) return WriteCell(out, value);
  out = WriteDecimal(out, value, decimals);
  *out = kTab;
  return out + 1;
}

inline void AppendValueCell(std::string& text, int64_t value, int decimals) {
  char cell[kMaxValueCell];
  text.append(cell, WriteValueCell(cell, value, decimals));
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
  const bool cellsFit =
      info.Sparse < 0 ? static_cast<uint64_t>(info.FlowStart) + cells <= static_cast<uint64_t>(store.FlowTotal())
                      : static_cast<size_t>(info.Sparse) < store.SparseSets.size() &&
                            store.SparseSets[static_cast<size_t>(info.Sparse)].RowStarts.size() ==
                                static_cast<size_t>(info.RowCount) + 1;
  return cellsFit && static_cast<uint64_t>(info.RowNameStart) + static_cast<uint64_t>(info.RowCount) <= store.IntraTotal();
}

// Appends `value` against `base` as a cell of `block`, both in the unit of
// a store of `decimals`.
inline void AppendCompareCell(std::string& text, int decimals, CompareBlock block, int64_t value, int64_t base) {
  char cell[kMaxCompareCell];
  text.append(cell, WriteCompareCell(cell, block, value, base, decimals));
}

// Writes a report's body into result.Text: once, with its plain values,
// when there is no comparison; else once per shown block, each under its
// title line, one empty line between blocks, noting the blocks and the
// compare-zones notices of the `reported` data sets in the result.
// `body(text, block)` appends the body with the numbers of `block`.
template <typename Body>
void WriteReportBlocks(const ODStore& store, const std::vector<size_t>& reported, const Comparison& compare,
                       ReportResult& result, Body body) {
  std::string& text = result.Text;
  if (!compare.On()) {
    body(text, CompareBlock::Value);
    return;
  }
  std::string names;
  for (size_t j : reported) {
    if (!names.empty()) names += aggregation_texts::kReportedJoin;
    names += store.DataSets[j].Name;
  }
  const std::string base = compare.BaseName();
  for (size_t b = 0; b < kCompareBlocks; ++b) {
    if (!compare.Show[b]) continue;
    if (!result.Blocks.empty()) text += kCrLf;
    const auto block = static_cast<CompareBlock>(b);
    ReportBlock& written = result.Blocks.emplace_back();
    written.Title = CompareBlockTitle(block, names, base);
    AppendCell(text, written.Title);
    EndLine(text);
    written.Start = text.size();
    body(text, block);
    written.Size = text.size() - written.Start;
  }
  result.Notices = CompareZoneNotices(store, reported, compare);
}

// True when the comparison names a data set its store has; a report then
// works out the base once, as one more task beside the data sets'.
inline bool BaseFits(const Comparison& compare) {
  return compare.On() && compare.DataSet < compare.Base->DataSets.size();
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
