// Micro-benchmarks of the reading and report code. Each checks its answer
// once before it is timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "aggregation/list_contents.h"
#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "bench_files.h"
#include "core/cell_number.h"
#include "core/group_table.h"
#include "core/od_reader.h"
#include "core/split_fields.h"

namespace corvane::bench {
namespace {

void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark answer wrong: " << what << "\n";
    std::abort();
  }
}

// A typical data line: a zone name and 3,000 small counts, in UTF-8.
std::string TypicalLine() {
  std::string line = ZoneName(7);
  for (int i = 0; i < 3000; ++i) line += i % 4 == 0 ? ",12" : ",0";
  return line;
}

void BM_SplitFieldViews(benchmark::State& state) {
  const std::string line = TypicalLine();
  std::vector<std::string_view> fields;
  Require(SplitFieldViews(line, fields) == 3001 && fields[1] == "12", "split");
  for (auto _ : state) benchmark::DoNotOptimize(SplitFieldViews(line, fields));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SplitFieldViews);

void BM_ParseCellNumber(benchmark::State& state) {
  const std::vector<std::string> cells = {"0", "7", "12", "345", "123456789", " 4 ", "2.5", "1e3", "-17", "12abc"};
  const int32_t expected[] = {0, 7, 12, 345, 123456789, 4, 2, 1000, -17, 12};
  for (size_t i = 0; i < cells.size(); ++i) Require(ParseCellNumber(cells[i]).Value == expected[i], "number");
  for (auto _ : state) {
    for (const std::string& cell : cells) benchmark::DoNotOptimize(ParseCellNumber(cell));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
}
BENCHMARK(BM_ParseCellNumber);

// The reader on a file in memory: 1,000 zones × 10 data sets (21 MB).
void BM_ReadODSource(benchmark::State& state) {
  static const std::string bytes = MakeODFile({1000, 10, true, true, true, 2});
  MemoryByteSource source(bytes);
  ReadOptions options;
  options.Threads = static_cast<int>(state.range(0));
  ODStore store;
  Require(ReadODSource(source, store, options).Ok && store.DataSetCount == 10 && store.FlowTotal == 10'000'000, "read");
  for (auto _ : state) benchmark::DoNotOptimize(ReadODSource(source, store, options));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadODSource)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

ODStore ReadStore(const std::string& bytes) {
  MemoryByteSource source(bytes);
  ODStore store;
  Require(ReadODSource(source, store).Ok, "store");
  return store;
}

GroupTable ReadGroups(int32_t zones, int32_t groups) {
  const std::string bytes = MakeGroupFile(zones, groups);
  MemoryByteSource source(bytes);
  GroupTable table;
  Require(ReadGroupDefSource(source, table).Ok, "groups");
  return table;
}

// The five lists' contents after reading 10,000 zones.
void BM_BuildListContents(benchmark::State& state) {
  static const ODStore store = ReadStore(MakeODFile({10000, 1, true, true, false, 5}));
  static const GroupTable groups = ReadGroups(10000, 50);
  Require(BuildListContents(store, groups).ZoneNames.size() == 10000, "lists");
  for (auto _ : state) benchmark::DoNotOptimize(BuildListContents(store, groups));
}
BENCHMARK(BM_BuildListContents)->Unit(benchmark::kMillisecond);

// 1,000 origins and 1,000 destinations ticked on 3,000 zones × 10 data sets.
struct ReportSetUp {
  ODStore Store = ReadStore(MakeODFile({3000, 10, true, true, false, 3}));
  GroupTable Groups = ReadGroups(3000, 20);
  SelectionLists Lists;
  ReportOptions Options;
  ReportSetUp() {
    const ListContents contents = BuildListContents(Store, Groups);
    for (ListSnapshot* list : {&Lists.OriginZones, &Lists.DestZones}) {
      list->Texts = contents.ZoneNames;
      list->Ticked.assign(contents.ZoneNames.size(), false);
    }
    for (ListSnapshot* list : {&Lists.OriginGroups, &Lists.DestGroups}) {
      list->Texts = contents.GroupNames;
      list->Ticked.assign(contents.GroupNames.size(), false);
    }
    for (size_t i = 0; i < 1000; ++i) Lists.OriginZones.Ticked[i] = true;
    for (size_t i = 1000; i < 2000; ++i) Lists.DestZones.Ticked[i] = true;
    Options.ODValues = {true, true, true};
    Options.InOutValues = {true, true, true, true, true};
    Options.SelectedDataSets.assign(static_cast<size_t>(Store.DataSetCount), true);
  }
};

const ReportSetUp& SetUp() {
  static const ReportSetUp setUp;
  return setUp;
}

void BM_ResolveSelection(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(ResolveSelection(s.Lists, s.Groups).OriginCount == 1000, "selection");
  for (auto _ : state) benchmark::DoNotOptimize(ResolveSelection(s.Lists, s.Groups));
}
BENCHMARK(BM_ResolveSelection)->Unit(benchmark::kMillisecond);

void BM_SumODFlows(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(SumODFlows(s.Store, s.Groups, s.Lists, s.Options).Ok, "od report");
  for (auto _ : state) benchmark::DoNotOptimize(SumODFlows(s.Store, s.Groups, s.Lists, s.Options));
}
BENCHMARK(BM_SumODFlows)->Unit(benchmark::kMillisecond);

void BM_SumInOutFlows(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(SumInOutFlows(s.Store, s.Groups, s.Lists, s.Options).Ok, "in-out report");
  for (auto _ : state) benchmark::DoNotOptimize(SumInOutFlows(s.Store, s.Groups, s.Lists, s.Options));
}
BENCHMARK(BM_SumInOutFlows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::bench

BENCHMARK_MAIN();
