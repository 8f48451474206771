// The loaded OD matrix file: named matrices of movement counts over flat
// shared arrays, one block per data set, in file order.
//
// A data set is kept in one of two forms. Dense: row r, column c is
// Flows[CellIndex(d, r, c)], that is Flows[d.FlowStart + r * d.ColCount + c].
// Sparse (d.Sparse >= 0): only its non-zero cells are kept, row by row, in
// SparseSets[d.Sparse] (see SparseRows); what reads cells goes through
// Cell, ForEachInRow, CopyRow or StoredValues, which serve both forms, or
// keeps a fast path of its own for each. The name of row r is
// RowNames[d.RowNameStart + r] and its own-zone flow
// IntraFlows[d.RowNameStart + r]; the name of column c is
// ColNames[d.ColNameStart + c]. Blocks are contiguous: each data set starts
// where the one before it ends, so the arrays' sizes (the totals) are the
// sums over the data sets; a sparse data set has no block in Flows (its
// FlowStart is where the next dense block starts).
//
// After a read that passed the checks every data set is square, its row
// names equal its column names position by position, and every diagonal
// cell is 0, its value moved to IntraFlows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/platform/value_array.h"

namespace corvane {

struct DataSetInfo {
  std::string Name;
  int64_t CellCount = 0;  // always RowCount * ColCount
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  int64_t FlowStart = 0;
  int32_t ColNameStart = 0;
  int32_t RowNameStart = 0;
  // The header ended in an empty cell and an own-zone heading: its data
  // lines give their own-zone flows in their last cell, not on the diagonal.
  bool HasIntraColumn = false;
  // -1: the data set is a dense block of Flows; else its cells are
  // SparseSets[Sparse].
  int32_t Sparse = -1;
};

// A data set kept by its non-zero cells, in rows: row r's cells are
// [RowStarts[r], RowStarts[r + 1]) of Columns and of Values (whole
// numbers) or MicroValues (the decimals mode), columns ascending, each
// once, none on the diagonal (those are the own-zone flows) and none 0.
struct SparseRows {
  std::vector<int64_t> RowStarts;  // RowCount + 1 entries
  std::vector<int32_t> Columns;
  std::vector<int32_t> Values;
  std::vector<int64_t> MicroValues;
};

// A data set is kept sparse when fewer than this share of its cells are
// non-zero: at a quarter, its kept cells (a column and a value each) take
// half the dense block's memory, and a pass over them reads no more than a
// pass over the block.
inline bool SparsePays(uint64_t nonZeros, uint64_t cells) { return nonZeros < cells / 4; }

// The store's name positions are int32_t, its cell positions 64-bit.
// Whether a store of `rows` row names and `cols` column names keeps within
// them; what bounds its cells is the memory they take.
inline bool FitsStore(uint64_t rows, uint64_t cols) {
  constexpr uint64_t kMax = INT32_MAX;
  return rows <= kMax && cols <= kMax;
}

// The same for `dataSets` data sets, each square over the same `zones`
// zones, computed without overflow.
inline bool FitsSquareStore(uint64_t zones, uint64_t dataSets) {
  constexpr uint64_t kMax = INT32_MAX;
  return zones <= kMax && (zones == 0 || dataSets <= kMax / zones);
}

// About what a store of `rows` row names, `cols` column names and `cells`
// cells in all takes in memory: its flows and own-zone flows, and the
// names (their text aside, which the file itself bounds). A store that
// keeps decimals holds each value in 64 bits, twice the 32 of whole numbers.
inline uint64_t StoreBytes(uint64_t rows, uint64_t cols, uint64_t cells, bool decimals = false) {
  const uint64_t value = decimals ? sizeof(int64_t) : sizeof(int32_t);
  return cells * value + rows * value + (rows + cols) * sizeof(std::string);
}

// The same when the cells are kept sparse: `nonZeros` kept cells, a column
// and a value each, and a row start for each of the `rows` rows.
inline uint64_t SparseStoreBytes(uint64_t rows, uint64_t cols, uint64_t nonZeros, bool decimals = false) {
  const uint64_t value = decimals ? sizeof(int64_t) : sizeof(int32_t);
  return nonZeros * (value + sizeof(int32_t)) + rows * (value + sizeof(int64_t)) + (rows + cols) * sizeof(std::string);
}

// The same for a store of both forms: `denseCells` cells in dense blocks
// and, when `anySparse`, `nonZeros` kept cells in sparse data sets (with
// none sparse it is the dense store's StoreBytes).
inline uint64_t MixedStoreBytes(uint64_t rows, uint64_t cols, uint64_t denseCells, bool anySparse, uint64_t nonZeros,
                                bool decimals = false) {
  if (!anySparse) return StoreBytes(rows, cols, denseCells, decimals);
  const uint64_t value = decimals ? sizeof(int64_t) : sizeof(int32_t);
  return denseCells * value + SparseStoreBytes(rows, cols, nonZeros, decimals);
}

// The position in Flows of row r, column c of data set d.
inline size_t CellIndex(const DataSetInfo& d, int32_t r, int32_t c) {
  return static_cast<size_t>(d.FlowStart) + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount) + static_cast<size_t>(c);
}

struct ODStore {
  // Whole numbers, as cells are read by default.
  ValueArray<int32_t> Flows;
  std::vector<int32_t> IntraFlows;  // indexed like RowNames
  // The decimals mode: 1 … 6, the decimals that what is written of the store
  // shows. Its values are then kept exactly, in millionths, in MicroFlows
  // and MicroIntraFlows (laid out as Flows and IntraFlows, which stay
  // empty); 0: the whole numbers above, and these stay empty.
  int Decimals = 0;
  ValueArray<int64_t> MicroFlows;
  std::vector<int64_t> MicroIntraFlows;
  std::vector<std::string> ColNames;
  std::vector<std::string> RowNames;
  // Empty, or the label of each RowNames entry: the name that a long
  // table's name column gives a zone whose code is its name ("" where
  // none was given).
  std::vector<std::string> RowLabels;
  std::vector<DataSetInfo> DataSets;
  // The data sets kept sparse, each named by its DataSetInfo::Sparse.
  std::vector<SparseRows> SparseSets;

  // The counts are the arrays' sizes; every read keeps the names' within
  // int32_t.
  int32_t DataSetCount() const { return static_cast<int32_t>(DataSets.size()); }
  int64_t FlowTotal() const { return static_cast<int64_t>(Decimals > 0 ? MicroFlows.size() : Flows.size()); }
  size_t IntraTotal() const { return Decimals > 0 ? MicroIntraFlows.size() : IntraFlows.size(); }
  int32_t RowTotal() const { return static_cast<int32_t>(RowNames.size()); }
  int32_t ColTotal() const { return static_cast<int32_t>(ColNames.size()); }

  // Row r, column c of a data set, in either form; a sparse one finds the
  // cell among its row's in a binary search.
  template <typename Flow>
  Flow CellOf(const DataSetInfo& d, int32_t r, int32_t c) const;
  int32_t Cell(const DataSetInfo& d, int32_t r, int32_t c) const { return CellOf<int32_t>(d, r, c); }
};

// The flows and own-zone flows of a store as `Flow`: int32_t for whole
// numbers, int64_t for millionths. Code that reads either is a template on
// `Flow`, called through VisitFlows.
// `Store` is ODStore or const ODStore.
template <typename Flow, typename Store>
auto& FlowsOf(Store& store) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return store.MicroFlows;
  } else {
    return store.Flows;
  }
}
template <typename Flow, typename Store>
auto& IntraFlowsOf(Store& store) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return store.MicroIntraFlows;
  } else {
    return store.IntraFlows;
  }
}

template <typename Flow, typename Rows>
auto& ValuesOf(Rows& rows) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return rows.MicroValues;
  } else {
    return rows.Values;
  }
}

template <typename Flow>
Flow ODStore::CellOf(const DataSetInfo& d, int32_t r, int32_t c) const {
  if (d.Sparse < 0) return FlowsOf<Flow>(*this)[CellIndex(d, r, c)];
  const SparseRows& rows = SparseSets[static_cast<size_t>(d.Sparse)];
  const auto begin = rows.Columns.begin() + rows.RowStarts[static_cast<size_t>(r)];
  const auto end = rows.Columns.begin() + rows.RowStarts[static_cast<size_t>(r) + 1];
  const auto at = std::lower_bound(begin, end, c);
  return at != end && *at == c ? ValuesOf<Flow>(rows)[static_cast<size_t>(at - rows.Columns.begin())] : Flow{0};
}

// Calls visit(c, value) for the cells of row r that may be non-zero, in
// column order: every cell of a dense row, the kept cells of a sparse one.
template <typename Flow, typename Visit>
void ForEachInRow(const ODStore& store, const DataSetInfo& d, int32_t r, Visit&& visit) {
  if (d.Sparse < 0) {
    const Flow* row = FlowsOf<Flow>(store).data() + CellIndex(d, r, 0);
    for (int32_t c = 0; c < d.ColCount; ++c) visit(c, row[c]);
    return;
  }
  const SparseRows& rows = store.SparseSets[static_cast<size_t>(d.Sparse)];
  const int32_t* columns = rows.Columns.data();
  const Flow* values = ValuesOf<Flow>(rows).data();
  const auto end = static_cast<size_t>(rows.RowStarts[static_cast<size_t>(r) + 1]);
  for (auto k = static_cast<size_t>(rows.RowStarts[static_cast<size_t>(r)]); k < end; ++k) visit(columns[k], values[k]);
}

// Row r of a data set whole, ColCount cells: the store's own row when the
// data set is dense, else the row written out into `scratch`.
template <typename Flow>
const Flow* RowOf(const ODStore& store, const DataSetInfo& d, int32_t r, std::vector<Flow>& scratch) {
  if (d.Sparse < 0) return FlowsOf<Flow>(store).data() + CellIndex(d, r, 0);
  scratch.assign(static_cast<size_t>(d.ColCount), Flow{0});
  ForEachInRow<Flow>(store, d, r, [&](int32_t c, Flow value) { scratch[static_cast<size_t>(c)] = value; });
  return scratch.data();
}

// Every value of a data set that may be non-zero, in no particular cell
// order: for what adds up or checks the whole data set.
template <typename Flow>
std::span<const Flow> StoredValues(const ODStore& store, const DataSetInfo& d) {
  if (d.Sparse >= 0) return ValuesOf<Flow>(store.SparseSets[static_cast<size_t>(d.Sparse)]);
  return std::span<const Flow>(FlowsOf<Flow>(store).data() + d.FlowStart, static_cast<size_t>(d.CellCount));
}

// The number of cells a data set keeps: all of a dense one's, the
// non-zero ones of a sparse one.
inline size_t KeptCells(const ODStore& store, const DataSetInfo& d) {
  return d.Sparse < 0 ? static_cast<size_t>(d.CellCount) : store.SparseSets[static_cast<size_t>(d.Sparse)].Columns.size();
}

// Keeps data set d sparse where sparse[d] is true and dense elsewhere,
// with the same cells, names and own-zone flows; the dense blocks stay in
// data-set order. The store must be checked (square blocks, 0 on each
// diagonal).
void SetStoreForms(ODStore& store, const std::vector<bool>& sparse);

// Each data set in the form that pays for it (SparsePays), except that a
// sparse data set stays sparse where making it dense would take the store
// past `budget` bytes (MixedStoreBytes).
void SettleStoreForms(ODStore& store, uint64_t budget = UINT64_MAX);

// Calls visit(Flow{}) with the type the store's values are kept in.
template <typename Visit>
decltype(auto) VisitFlows(bool decimals, Visit&& visit) {
  if (decimals) return visit(int64_t{});
  return visit(int32_t{});
}

}  // namespace corvane
