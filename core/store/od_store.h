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
// names (their text aside, which the file itself bounds).
inline uint64_t StoreBytes(uint64_t rows, uint64_t cols, uint64_t cells) {
  return cells * sizeof(int32_t) + rows * sizeof(int32_t) + (rows + cols) * sizeof(std::string);
}

// The position in Flows of row r, column c of data set d.
inline size_t CellIndex(const DataSetInfo& d, int32_t r, int32_t c) {
  return static_cast<size_t>(d.FlowStart) + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount) + static_cast<size_t>(c);
}

struct ODStore {
  std::vector<int32_t> Flows;
  std::vector<int32_t> IntraFlows;  // indexed like RowNames
  std::vector<std::string> ColNames;
  std::vector<std::string> RowNames;
  // Empty, or the label of each RowNames entry: the name that a long
  // table's name column gives a zone whose code is its name ("" where
  // none was given).
  std::vector<std::string> RowLabels;
  std::vector<DataSetInfo> DataSets;

  // The counts are the arrays' sizes; every read keeps them within int32_t.
  int32_t DataSetCount() const { return static_cast<int32_t>(DataSets.size()); }
  int32_t FlowTotal() const { return static_cast<int32_t>(Flows.size()); }
  int32_t RowTotal() const { return static_cast<int32_t>(RowNames.size()); }
  int32_t ColTotal() const { return static_cast<int32_t>(ColNames.size()); }

  // Row r, column c of a data set.
  int32_t Cell(const DataSetInfo& d, int32_t r, int32_t c) const { return Flows[CellIndex(d, r, c)]; }
};

}  // namespace corvane
