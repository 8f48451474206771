// What every read must leave behind, checked by the fuzz targets, and the
// OD matrix reading written once more as plainly as possible (one pass, one
// line at a time) so that the reader's faster passes can be compared with it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/formats/od_reader.h"
#include "core/messages/messages.h"
#include "core/store/group_table.h"
#include "core/text/cell_number.h"
#include "core/text/decimal_text.h"
#include "core/text/line_reader.h"
#include "core/text/split_fields.h"
#include "fuzz_check.h"

namespace corvane::fuzz {

inline bool EndsInCrLf(const std::string& text) {
  return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

// The decimals mode a fuzzed byte asks for: 1 … 6 for half of its values,
// else 0 (whole numbers).
inline int DecimalsOf(unsigned char byte) {
  const int n = byte % (2 * kMaxDecimals);
  return n <= kMaxDecimals ? n : 0;
}

// Row r, column c of a data set, in millionths in the decimals mode.
inline int64_t CellOf(const ODStore& store, const DataSetInfo& d, int32_t r, int32_t c) {
  return store.Decimals > 0 ? store.CellOf<int64_t>(d, r, c) : store.Cell(d, r, c);
}
inline int64_t IntraOf(const ODStore& store, const DataSetInfo& d, int32_t r) {
  const size_t at = static_cast<size_t>(d.RowNameStart + r);
  return store.Decimals > 0 ? store.MicroIntraFlows[at] : store.IntraFlows[at];
}

// A value of the store as a report writes it: a whole number, or
// millionths rounded once to the store's decimals.
inline std::string ValueText(const ODStore& store, int64_t value) {
  return store.Decimals > 0 ? DecimalText(value, store.Decimals) : std::to_string(value);
}

// The layout invariants of the store after any read, and those of a read
// that gave true.
inline void CheckODStore(const ODStore& store, const ReadResult& outcome) {
  int64_t flows = 0, rows = 0, cols = 0;
  const bool decimals = store.Decimals > 0;
  size_t sparseSets = 0;
  for (const DataSetInfo& d : store.DataSets) {
    FUZZ_CHECK(d.RowCount >= 0 && d.ColCount >= 0);
    FUZZ_CHECK(static_cast<int64_t>(d.CellCount) == static_cast<int64_t>(d.RowCount) * d.ColCount);
    FUZZ_CHECK(d.FlowStart == flows && d.RowNameStart == rows && d.ColNameStart == cols);
    if (d.Sparse < 0) {
      flows += d.CellCount;
    } else {
      // Sparse rows: one start per row and one at the end, each row's
      // columns ascending inside the data set, none on the diagonal, no 0.
      FUZZ_CHECK(static_cast<size_t>(d.Sparse) == sparseSets++ && sparseSets <= store.SparseSets.size());
      const SparseRows& kept = store.SparseSets[static_cast<size_t>(d.Sparse)];
      FUZZ_CHECK(kept.RowStarts.size() == static_cast<size_t>(d.RowCount) + 1 && kept.RowStarts.front() == 0);
      FUZZ_CHECK(static_cast<size_t>(kept.RowStarts.back()) == kept.Columns.size());
      FUZZ_CHECK((decimals ? kept.MicroValues.size() : kept.Values.size()) == kept.Columns.size());
      FUZZ_CHECK((decimals ? kept.Values.size() : kept.MicroValues.size()) == 0);
      for (int32_t r = 0; r < d.RowCount; ++r) {
        const auto begin = static_cast<size_t>(kept.RowStarts[static_cast<size_t>(r)]);
        const auto end = static_cast<size_t>(kept.RowStarts[static_cast<size_t>(r) + 1]);
        FUZZ_CHECK(begin <= end);
        for (size_t k = begin; k < end; ++k) {
          const int32_t c = kept.Columns[k];
          FUZZ_CHECK(c >= 0 && c < d.ColCount && c != r && (k == begin || kept.Columns[k - 1] < c));
          FUZZ_CHECK((decimals ? kept.MicroValues[k] : kept.Values[k]) != 0);
        }
      }
    }
    rows += d.RowCount;
    cols += d.ColCount;
  }
  FUZZ_CHECK(sparseSets == store.SparseSets.size());
  FUZZ_CHECK(store.FlowTotal() == flows && store.RowTotal() == rows && store.ColTotal() == cols);
  // One mode's arrays hold the values, the other's stay empty.
  FUZZ_CHECK(store.Decimals >= 0 && store.Decimals <= kMaxDecimals);
  FUZZ_CHECK(store.Flows.size() == static_cast<size_t>(decimals ? 0 : flows));
  FUZZ_CHECK(store.IntraFlows.size() == static_cast<size_t>(decimals ? 0 : rows));
  FUZZ_CHECK(store.MicroFlows.size() == static_cast<size_t>(decimals ? flows : 0));
  FUZZ_CHECK(store.MicroIntraFlows.size() == static_cast<size_t>(decimals ? rows : 0));
  FUZZ_CHECK(store.RowNames.size() == static_cast<size_t>(rows));
  FUZZ_CHECK(store.ColNames.size() == static_cast<size_t>(cols));

  // A rejection says why; a read that could not be finished (a source that
  // got shorter, a stop) leaves the wording to the caller that knows the path.
  FUZZ_CHECK((outcome.Status == ReadStatus::Rejected) != outcome.Message.empty());
  FUZZ_CHECK(outcome.Message.empty() || EndsInCrLf(outcome.Message));
  if (!outcome.Ok()) return;
  for (const DataSetInfo& d : store.DataSets) {
    FUZZ_CHECK(d.RowCount == d.ColCount);
    for (int32_t j = 0; j < d.RowCount; ++j) {
      FUZZ_CHECK(store.RowNames[static_cast<size_t>(d.RowNameStart + j)] ==
                 store.ColNames[static_cast<size_t>(d.ColNameStart + j)]);
      FUZZ_CHECK(CellOf(store, d, j, j) == 0);
    }
  }
}

inline void CheckGroupTable(const GroupTable& table, const ReadResult& outcome) {
  FUZZ_CHECK(outcome.Ok() && outcome.Message.empty());
  FUZZ_CHECK(table.MemberFlags.size() == static_cast<size_t>(table.GroupCount()));
  for (const std::vector<bool>& members : table.MemberFlags) {
    FUZZ_CHECK(members.size() == static_cast<size_t>(table.GroupZoneCount()));
  }
}

// The OD matrix file read line by line, one line after another, with this
// program's choices for the cases the layout alone does not settle: a file
// without lines, a header that is the last line or holds the name alone,
// more than 101 data sets, numbers outside 32 bits. `decimals` 1 … 6 keeps
// each cell's value in millionths, as the decimals mode does.
struct PlainRead {
  ODStore Store;
  std::string Message;
};

template <typename Flow>
void ReadODPlainlyAs(const ByteSource& source, PlainRead& result) {
  ODStore& store = result.Store;
  auto& flows = FlowsOf<Flow>(store);
  std::vector<Flow>& intraFlows = IntraFlowsOf<Flow>(store);
  const TextFormat format = DetectTextFormat(source);
  LineReader reader(source, format);
  std::vector<std::string> f;
  std::string_view line;
  std::string rangeText;
  bool more = reader.Next(line);
  while (more) {
    SplitFields(line, f);
    more = reader.Next(line);
    if (f[0].empty()) continue;  // a separator
    DataSetInfo d;
    d.Name = f[0];
    d.FlowStart = store.FlowTotal();
    d.RowNameStart = store.RowTotal();
    d.ColNameStart = store.ColTotal();
    size_t n = f.size();
    while (n > 0 && f[n - 1].empty()) --n;
    size_t k = 1;
    if (n >= 2 && f[n - 2].empty()) {
      k = 3;
      d.HasIntraColumn = true;
    }
    const size_t cols = n > k ? n - k : 0;
    for (size_t i = 1; i <= cols; ++i) store.ColNames.push_back(f[i]);
    int32_t rowCount = 0;
    while (more) {
      const int32_t m = SplitFields(line, f);
      more = reader.Next(line);
      if (f[0].empty()) break;  // the separator that ends the data set
      store.RowNames.push_back(f[0]);
      bool inRange = true;
      Flow intra = 0;
      if (d.HasIntraColumn) {
        const CellNumber v = ParseCellAs<Flow>(f[static_cast<size_t>(m - 1)]);
        intra = StoredValue<Flow>(v);
        inRange = v.InRange;
      }
      intraFlows.push_back(intra);
      for (size_t j = 1; j <= cols; ++j) {
        Flow value = 0;
        if (j < static_cast<size_t>(m)) {
          const CellNumber v = ParseCellAs<Flow>(f[j]);
          value = StoredValue<Flow>(v);
          inRange = inRange && v.InRange;
        }
        flows.push_back(value);
      }
      if (!inRange) rangeText += "「" + d.Name + "」の「" + store.RowNames.back() + "」の行に範囲外の数値があります。\r\n";
      ++rowCount;
    }
    d.RowCount = rowCount;
    d.ColCount = static_cast<int32_t>(cols);
    d.CellCount = d.RowCount * d.ColCount;
    store.DataSets.push_back(d);
  }

  std::string problems;
  for (const DataSetInfo& d : store.DataSets) {
    if (d.RowCount != d.ColCount) problems += "「" + d.Name + "」で縦と横の地域数が異なっています。\r\n";
    for (int32_t j = 0; j < std::min(d.RowCount, d.ColCount); ++j) {
      if (store.ColNames[static_cast<size_t>(d.ColNameStart + j)] != store.RowNames[static_cast<size_t>(d.RowNameStart + j)]) {
        problems += "「" + d.Name + "」で縦と横の地域名がずれています。\r\n";
      }
    }
  }
  result.Message = rangeText + problems;
  if (result.Message.empty()) {
    for (const DataSetInfo& d : store.DataSets) {
      for (int32_t j = 0; j < d.RowCount; ++j) {
        const size_t c = static_cast<size_t>(d.FlowStart + j * d.ColCount + j);
        if (!d.HasIntraColumn) intraFlows[static_cast<size_t>(d.RowNameStart + j)] = flows[c];
        flows[c] = 0;
      }
    }
    // Millionths: a data set whose values' sizes add up past what its sums
    // keep exact is refused, and nothing is kept.
    if constexpr (sizeof(Flow) == sizeof(int64_t)) {
      for (const DataSetInfo& d : store.DataSets) {
        int64_t total = 0;  // a fuzzed file's few cells of under 2^52 each stay far inside 63 bits
        for (int64_t k = 0; k < d.CellCount; ++k) total += std::abs(flows[static_cast<size_t>(d.FlowStart + k)]);
        for (int32_t j = 0; j < d.RowCount; ++j) total += std::abs(intraFlows[static_cast<size_t>(d.RowNameStart + j)]);
        if (total > kMaxDataSetMicros) {
          result.Message = messages::DataSetSumsTooLarge(d.Name);
          store = ODStore();
          return;
        }
      }
    }
  }
}

inline PlainRead ReadODPlainly(const ByteSource& source, int decimals = 0) {
  PlainRead result;
  result.Store.Decimals = decimals;
  VisitFlows(decimals > 0, [&](auto kept) { ReadODPlainlyAs<decltype(kept)>(source, result); });
  return result;
}

// Two checked stores hold the same data sets, names and values, whatever
// form each keeps its data sets in.
inline void CheckSameCells(const ODStore& a, const ODStore& b) {
  FUZZ_CHECK(a.DataSets.size() == b.DataSets.size() && a.Decimals == b.Decimals);
  FUZZ_CHECK(a.RowNames == b.RowNames && a.ColNames == b.ColNames && a.RowLabels == b.RowLabels);
  FUZZ_CHECK(a.IntraFlows == b.IntraFlows && a.MicroIntraFlows == b.MicroIntraFlows);
  for (size_t d = 0; d < a.DataSets.size(); ++d) {
    const DataSetInfo& x = a.DataSets[d];
    const DataSetInfo& y = b.DataSets[d];
    FUZZ_CHECK(x.Name == y.Name && x.RowCount == y.RowCount && x.ColCount == y.ColCount);
    for (int32_t r = 0; r < x.RowCount; ++r) {
      for (int32_t c = 0; c < x.ColCount; ++c) FUZZ_CHECK(CellOf(a, x, r, c) == CellOf(b, y, r, c));
    }
  }
}

inline void CheckSameStore(const ODStore& a, const ODStore& b) {
  FUZZ_CHECK(a.DataSetCount() == b.DataSetCount());
  FUZZ_CHECK(a.DataSets.size() == b.DataSets.size());
  for (size_t d = 0; d < a.DataSets.size(); ++d) {
    const DataSetInfo& x = a.DataSets[d];
    const DataSetInfo& y = b.DataSets[d];
    FUZZ_CHECK(x.Name == y.Name && x.HasIntraColumn == y.HasIntraColumn);
    FUZZ_CHECK(x.CellCount == y.CellCount && x.RowCount == y.RowCount && x.ColCount == y.ColCount);
    FUZZ_CHECK(x.FlowStart == y.FlowStart && x.RowNameStart == y.RowNameStart && x.ColNameStart == y.ColNameStart);
    FUZZ_CHECK(x.Sparse == y.Sparse);
  }
  FUZZ_CHECK(a.Decimals == b.Decimals);
  FUZZ_CHECK(a.SparseSets.size() == b.SparseSets.size());
  for (size_t k = 0; k < a.SparseSets.size(); ++k) {
    const SparseRows& x = a.SparseSets[k];
    const SparseRows& y = b.SparseSets[k];
    FUZZ_CHECK(x.RowStarts == y.RowStarts && x.Columns == y.Columns && x.Values == y.Values && x.MicroValues == y.MicroValues);
  }
  FUZZ_CHECK(a.Flows == b.Flows);
  FUZZ_CHECK(a.IntraFlows == b.IntraFlows);
  FUZZ_CHECK(a.MicroFlows == b.MicroFlows);
  FUZZ_CHECK(a.MicroIntraFlows == b.MicroIntraFlows);
  FUZZ_CHECK(a.RowNames == b.RowNames);
  FUZZ_CHECK(a.ColNames == b.ColNames);
  FUZZ_CHECK(a.FlowTotal() == b.FlowTotal() && a.RowTotal() == b.RowTotal() && a.ColTotal() == b.ColTotal());
}

}  // namespace corvane::fuzz
