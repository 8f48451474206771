/*
 * Chooses for each data set whether its cells are kept dense or sparse, and rebuilds the store's
 * cell arrays to match. SettleStoreForms counts non-zero cells, weighs them against the memory
 * budget and hands one flag per data set to SetStoreForms, which picks the value type and runs
 * SetFormsOf. Names and own-zone flows do not depend on the form and stay untouched.
 */
#include "od_store.h"

namespace corvane {
namespace {

template <typename Flow>
void SetFormsOf(ODStore& store, const std::vector<bool>& sparse) {
  // Built beside the store, which is still being read, so an allocation that fails on the way
  // leaves the store as it was.
  ValueArray<Flow> flows;
  std::vector<SparseRows> sets;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    const DataSetInfo& d = store.DataSets[j];
    const bool toSparse = j < sparse.size() && sparse[j];
    const auto rowCount = static_cast<size_t>(d.RowCount);
    if (!toSparse) {
      const size_t start = flows.size();
      // Zero-filled because a sparse source visits only its kept cells. The row pointer below is
      // taken after this call, since growing may move the block.
      flows.resize(start + static_cast<size_t>(d.CellCount), Flow{0});
      for (int32_t r = 0; r < d.RowCount; ++r) {
        Flow* row = flows.data() + start + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount);
        ForEachInRow<Flow>(store, d, r, [&](int32_t c, Flow value) { row[c] = value; });
      }
      continue;
    }
    SparseRows& rows = sets.emplace_back();
    rows.RowStarts.reserve(rowCount + 1);
    // Rows that keep 2, 0 and 1 cells give the starts 0, 2, 2, 3.
    rows.RowStarts.push_back(0);
    auto& values = ValuesOf<Flow>(rows);
    for (int32_t r = 0; r < d.RowCount; ++r) {
      ForEachInRow<Flow>(store, d, r, [&](int32_t c, Flow value) {
        if (value == 0 || c == r) return;
        rows.Columns.push_back(c);
        values.push_back(value);
      });
      rows.RowStarts.push_back(static_cast<int64_t>(rows.Columns.size()));
    }
  }
  // Positions last: ForEachInRow above read the old ones.
  int64_t flowStart = 0;
  // Counts in the order the sets were appended above. Flags {false, true, false} over 9, 16 and 4
  // cells give FlowStart 0, 9, 9 and Sparse -1, 0, -1.
  int32_t setIndex = 0;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    DataSetInfo& d = store.DataSets[j];
    d.FlowStart = flowStart;
    if (j < sparse.size() && sparse[j]) {
      d.Sparse = setIndex++;
    } else {
      d.Sparse = -1;
      flowStart += d.CellCount;
    }
  }
  FlowsOf<Flow>(store) = std::move(flows);
  store.SparseSets = std::move(sets);
}

}  // namespace

void SetStoreForms(ODStore& store, const std::vector<bool>& sparse) {
  VisitFlows(store.Decimals > 0, [&](auto flow) { SetFormsOf<decltype(flow)>(store, sparse); });
}

void SettleStoreForms(ODStore& store, uint64_t budget) {
  std::vector<bool> sparse(store.DataSets.size(), false);
  std::vector<uint64_t> nonZeros(store.DataSets.size(), 0);
  VisitFlows(store.Decimals > 0, [&](auto flow) {
    using Flow = decltype(flow);
    for (size_t j = 0; j < store.DataSets.size(); ++j) {
      const DataSetInfo& d = store.DataSets[j];
      const auto cells = static_cast<uint64_t>(d.CellCount);
      if (d.Sparse >= 0) {
        nonZeros[j] = KeptCells(store, d);
      } else {
        // Counted a block at a time, up to where sparse no longer pays.
        const std::span<const Flow> values = StoredValues<Flow>(store, d);
        constexpr size_t kBlock = 4096;
        uint64_t count = 0;
        // With 10000 cells, counting stops after the first block that brings the count to 2500. A
        // count cut short belongs to a data set that stays dense, and is not used below.
        for (size_t start = 0; start < values.size() && SparsePays(count, cells); start += kBlock) {
          const size_t end = std::min(values.size(), start + kBlock);
          for (size_t k = start; k < end; ++k) count += values[k] != 0;
        }
        nonZeros[j] = count;
      }
      sparse[j] = SparsePays(nonZeros[j], cells);
    }
  });
  // A sparse data set is made dense only while the store stays within the
  // budget, the data sets in their order.
  const bool decimals = store.Decimals > 0;
  const auto rows = static_cast<uint64_t>(store.RowTotal());
  const auto cols = static_cast<uint64_t>(store.ColTotal());
  uint64_t denseCells = 0;
  uint64_t keptCells = 0;
  size_t sparseSets = 0;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    const DataSetInfo& d = store.DataSets[j];
    // Starts from the smaller choice: every data set that is sparse now or will become so counts
    // as sparse.
    if (sparse[j] || d.Sparse >= 0) {
      keptCells += nonZeros[j];
      ++sparseSets;
    } else {
      denseCells += static_cast<uint64_t>(d.CellCount);
    }
  }
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    const DataSetInfo& d = store.DataSets[j];
    if (sparse[j] || d.Sparse < 0) continue;
    const uint64_t dense = denseCells + static_cast<uint64_t>(d.CellCount);
    const uint64_t kept = keptCells - nonZeros[j];
    // This data set is still in sparseSets, so more than 1 means another stays sparse. In whole
    // numbers, 3000 kept cells of 10000 take 24000 bytes, the dense block 40000.
    if (MixedStoreBytes(rows, cols, dense, sparseSets > 1, kept, decimals) > budget) {
      sparse[j] = true;
      continue;
    }
    denseCells = dense;
    keptCells = kept;
    --sparseSets;
  }
  bool change = false;
  // SetStoreForms copies every data set, even those whose form stays, so it runs only when one
  // differs.
  for (size_t j = 0; j < store.DataSets.size(); ++j) change = change || sparse[j] != (store.DataSets[j].Sparse >= 0);
  if (change) SetStoreForms(store, sparse);
}

}  // namespace corvane
