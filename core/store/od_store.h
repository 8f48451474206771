// The loaded OD matrix file: named matrices of movement counts over flat
// shared arrays, one block per data set, in file order.
//
// Row r, column c of data set d is Flows[CellIndex(d, r, c)], that is
// Flows[d.FlowStart + r * d.ColCount + c]; the name of row r is
// RowNames[d.RowNameStart + r] and its own-zone flow
// IntraFlows[d.RowNameStart + r]; the name of column c is
// ColNames[d.ColNameStart + c]. Blocks are contiguous: each data set starts
// where the one before it ends, so the arrays' sizes (the totals) are the
// sums over the data sets.
//
// After a read that passed the checks every data set is square, its row
// names equal its column names position by position, and every diagonal
// cell is 0, its value moved to IntraFlows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

struct DataSetInfo {
  std::string Name;
  int32_t CellCount = 0;  // always RowCount * ColCount
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  int32_t FlowStart = 0;
  int32_t ColNameStart = 0;
  int32_t RowNameStart = 0;
  // The header ended in an empty cell and an own-zone heading: its data
  // lines give their own-zone flows in their last cell, not on the diagonal.
  bool HasIntraColumn = false;
};

// The store's sizes and positions are int32_t. Whether a store of `rows`
// row names, `cols` column names and `cells` cells in all keeps within them.
inline bool FitsStore(uint64_t rows, uint64_t cols, uint64_t cells) {
  constexpr uint64_t kMax = INT32_MAX;
  return rows <= kMax && cols <= kMax && cells <= kMax;
}

// The same for `dataSets` data sets, each square over the same `zones`
// zones, computed without overflow.
inline bool FitsSquareStore(uint64_t zones, uint64_t dataSets) {
  constexpr uint64_t kMax = INT32_MAX;
  if (zones == 0) return dataSets <= kMax;
  return zones <= kMax / zones && dataSets <= kMax / (zones * zones);
}

// About what a store of `rows` row names, `cols` column names and `cells`
// cells in all takes in memory: its flows and own-zone flows, and the
// names (their text aside, which the file itself bounds). A store that
// keeps decimals holds each value in 64 bits, twice the 32 of whole numbers.
inline uint64_t StoreBytes(uint64_t rows, uint64_t cols, uint64_t cells, bool decimals = false) {
  const uint64_t value = decimals ? sizeof(int64_t) : sizeof(int32_t);
  return cells * value + rows * value + (rows + cols) * sizeof(std::string);
}

// The position in Flows of row r, column c of data set d.
inline size_t CellIndex(const DataSetInfo& d, int32_t r, int32_t c) {
  return static_cast<size_t>(d.FlowStart) + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount) + static_cast<size_t>(c);
}

struct ODStore {
  // Whole numbers, as cells are read by default.
  std::vector<int32_t> Flows;
  std::vector<int32_t> IntraFlows;  // indexed like RowNames
  // The decimals mode: 1 … 6, the decimals that what is written of the store
  // shows. Its values are then kept exactly, in millionths, in MicroFlows
  // and MicroIntraFlows (laid out as Flows and IntraFlows, which stay
  // empty); 0: the whole numbers above, and these stay empty.
  int Decimals = 0;
  std::vector<int64_t> MicroFlows;
  std::vector<int64_t> MicroIntraFlows;
  std::vector<std::string> ColNames;
  std::vector<std::string> RowNames;
  // Empty, or the label of each RowNames entry: the name that a long
  // table's name column gives a zone whose code is its name ("" where
  // none was given).
  std::vector<std::string> RowLabels;
  std::vector<DataSetInfo> DataSets;

  // The counts are the arrays' sizes; every read keeps them within int32_t.
  int32_t DataSetCount() const { return static_cast<int32_t>(DataSets.size()); }
  int32_t FlowTotal() const { return static_cast<int32_t>(Decimals > 0 ? MicroFlows.size() : Flows.size()); }
  size_t IntraTotal() const { return Decimals > 0 ? MicroIntraFlows.size() : IntraFlows.size(); }
  int32_t RowTotal() const { return static_cast<int32_t>(RowNames.size()); }
  int32_t ColTotal() const { return static_cast<int32_t>(ColNames.size()); }

  // Row r, column c of a data set.
  int32_t Cell(const DataSetInfo& d, int32_t r, int32_t c) const { return Flows[CellIndex(d, r, c)]; }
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

// Calls visit(Flow{}) with the type the store's values are kept in.
template <typename Visit>
decltype(auto) VisitFlows(bool decimals, Visit&& visit) {
  if (decimals) return visit(int64_t{});
  return visit(int32_t{});
}

}  // namespace corvane
