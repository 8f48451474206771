#include "od_store.h"

namespace corvane {
namespace {

template <typename Flow>
void SetFormsOf(ODStore& store, const std::vector<bool>& sparse) {
  ValueArray<Flow> flows;
  std::vector<SparseRows> sets;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    const DataSetInfo& d = store.DataSets[j];
    const bool toSparse = j < sparse.size() && sparse[j];
    const auto rowCount = static_cast<size_t>(d.RowCount);
    if (!toSparse) {
      const size_t start = flows.size();
      flows.resize(start + static_cast<size_t>(d.CellCount), Flow{0});
      for (int32_t r = 0; r < d.RowCount; ++r) {
        Flow* row = flows.data() + start + static_cast<size_t>(r) * static_cast<size_t>(d.ColCount);
        ForEachInRow<Flow>(store, d, r, [&](int32_t c, Flow value) { row[c] = value; });
      }
      continue;
    }
    SparseRows& rows = sets.emplace_back();
    rows.RowStarts.reserve(rowCount + 1);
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

void SettleStoreForms(ODStore& store) {
  std::vector<bool> sparse(store.DataSets.size(), false);
  bool change = false;
  VisitFlows(store.Decimals > 0, [&](auto flow) {
    using Flow = decltype(flow);
    for (size_t j = 0; j < store.DataSets.size(); ++j) {
      const DataSetInfo& d = store.DataSets[j];
      // Counted a block at a time, up to where sparse no longer pays.
      const std::span<const Flow> values = StoredValues<Flow>(store, d);
      const auto cells = static_cast<uint64_t>(d.CellCount);
      uint64_t nonZeros = 0;
      constexpr size_t kBlock = 4096;
      for (size_t start = 0; start < values.size() && SparsePays(nonZeros, cells); start += kBlock) {
        const size_t end = std::min(values.size(), start + kBlock);
        for (size_t k = start; k < end; ++k) nonZeros += values[k] != 0;
      }
      sparse[j] = SparsePays(nonZeros, cells);
      change = change || sparse[j] != (d.Sparse >= 0);
    }
  });
  if (change) SetStoreForms(store, sparse);
}

}  // namespace corvane
