// Micro-benchmarks of the reading and report code. Each checks its answer
// once before it is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "aggregation/list_contents.h"
#include "aggregation/od_table.h"
#include "aggregation/reports.h"
#include "aggregation/selection.h"
#include "bench_files.h"
#include "core/formats/group_reader.h"
#include "core/formats/od_reader.h"
#include "core/platform/parallel.h"
#include "core/store/group_table.h"
#include "core/text/cell_number.h"
#include "core/text/split_fields.h"

namespace corvane::bench {
namespace {

// Times field splitting, number parsing, file reading, list building and the reports on generated
// data. Each benchmark prepares its input, aborts the whole program through one shared check if
// the answer is wrong, and only then enters its timed loop. The report benchmarks share one
// read-only set-up, built on first use; the OD table benchmarks add a second set-up that borrows
// the first one's store. Table totals are checked against a separate, plain recomputation from the
// store and the group memberships.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark answer wrong: " << what << "\n";
    std::abort();
  }
}

// A typical data line: a zone name and 3,000 small counts, in UTF-8.
std::string TypicalLine() {
  std::string line = ZoneName(7);
  // Every fourth value is 12, starting with the first, which gives 750 twelves and 2,250 zeros.
  // With the name in front that makes 3,001 fields, field 1 being "12", as the split check
  // expects.
  for (int i = 0; i < 3000; ++i) line += i % 4 == 0 ? ",12" : ",0";
  return line;
}

void BM_SplitFieldViews(benchmark::State& state) {
  const std::string line = TypicalLine();
  // The views point into the line's characters, so the line has to outlive them and stay
  // unchanged.
  std::vector<std::string_view> fields;
  Require(SplitFieldViews(line, fields) == 3001 && fields[1] == "12", "split");
  for (auto _ : state) benchmark::DoNotOptimize(SplitFieldViews(line, fields));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SplitFieldViews);

void BM_ParseCellNumber(benchmark::State& state) {
  const std::vector<std::string> cells = {"0", "7", "12", "345", "123456789", " 4 ", "2.5", "1e3", "-17", "12abc"};
  // Paired by index with the cells above: " 4 " reads as 4 despite its spaces, "2.5" as 2, "1e3"
  // as 1000, and "12abc" as its leading 12.
  const int32_t expected[] = {0, 7, 12, 345, 123456789, 4, 2, 1000, -17, 12};
  for (size_t i = 0; i < cells.size(); ++i) Require(ParseCellNumber(cells[i]).Value == expected[i], "number");
  for (auto _ : state) {
    for (const std::string& cell : cells) benchmark::DoNotOptimize(ParseCellNumber(cell));
  }
  // One iteration parses all ten cells, so the reported rate is per cell, not per pass.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
}
BENCHMARK(BM_ParseCellNumber);

// The reader on a file in memory: 1,000 zones × 10 data sets (21 MB).
void BM_ReadODSource(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count, and
  // once more for each Arg. The static keeps the file from being generated again each time.
  static const std::string bytes = MakeODFile({1000, 10, true, true, true, 2});
  MemoryByteSource source(bytes);
  ReadOptions options;
  options.Threads = static_cast<int>(state.range(0));
  ODStore store;
  // This first read is outside the timed loop. The timed reads then go into the same store, which
  // is already filled.
  Require(ReadODSource(source, store, options).Ok() && store.DataSetCount() == 10 && store.FlowTotal() == 10'000'000, "read");
  for (auto _ : state) benchmark::DoNotOptimize(ReadODSource(source, store, options));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
// Real time is used because CPU time of the calling thread alone would miss work done on other
// threads. The 0 is handed to the reader as it stands, not turned into a thread count by Threads()
// below.
BENCHMARK(BM_ReadODSource)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Callers pass temporary bytes and the source is local, so nothing in the returned store may refer
// to either. A failed read aborts, so a caller gets a store only after a successful read.
ODStore ReadStore(const std::string& bytes) {
  MemoryByteSource source(bytes);
  ODStore store;
  Require(ReadODSource(source, store).Ok(), "store");
  return store;
}

GroupTable ReadGroups(int32_t zones, int32_t groups) {
  const std::string bytes = MakeGroupFile(zones, groups);
  MemoryByteSource source(bytes);
  GroupTable table;
  Require(ReadGroupDefSource(source, table).Ok(), "groups");
  return table;
}

// The five lists' contents after reading 10,000 zones.
void BM_BuildListContents(benchmark::State& state) {
  // Both statics are built on the first call, before the loop, so neither generating nor reading
  // is part of the measured time.
  static const ODStore store = ReadStore(MakeODFile({10000, 1, true, true, false, 5}));
  static const GroupTable groups = ReadGroups(10000, 50);
  Require(BuildListContents(store, groups).ZoneNames.size() == 10000, "lists");
  for (auto _ : state) benchmark::DoNotOptimize(BuildListContents(store, groups));
}
BENCHMARK(BM_BuildListContents)->Unit(benchmark::kMillisecond);

// 1,000 origins and 1,000 destinations ticked on 3,000 zones × 10 data sets.
struct ReportSetUp {
  // Members are initialised in the order declared, so the store and the groups are already read
  // when the constructor body builds the lists from them.
  ODStore Store = ReadStore(MakeODFile({3000, 10, true, true, false, 3}));
  GroupTable Groups = ReadGroups(3000, 20);
  SelectionLists Lists;
  ReportOptions Options;
  ReportSetUp() {
    const ListContents contents = BuildListContents(Store, Groups);
    // Ticked runs parallel to Texts, one flag for each entry. It must have its full size before
    // the loops below set flags by index.
    for (ListSnapshot* list : {&Lists.OriginZones, &Lists.DestZones}) {
      list->Texts = contents.ZoneNames;
      list->Ticked.assign(contents.ZoneNames.size(), false);
    }
    for (ListSnapshot* list : {&Lists.OriginGroups, &Lists.DestGroups}) {
      list->Texts = contents.GroupNames;
      list->Ticked.assign(contents.GroupNames.size(), false);
    }
    // Origins are zones 0 to 999 and destinations 1000 to 1999, so no zone is ticked on both
    // sides.
    for (size_t i = 0; i < 1000; ++i) Lists.OriginZones.Ticked[i] = true;
    for (size_t i = 1000; i < 2000; ++i) Lists.DestZones.Ticked[i] = true;
    Options.ODValues = {true, true, true};
    Options.InOutValues = {true, true, true, true, true};
    Options.SelectedDataSets.assign(static_cast<size_t>(Store.DataSetCount()), true);
    Options.Threads = DefaultThreadCount();
  }
};

const ReportSetUp& SetUp() {
  // Built on the first call and kept until the program ends, so references to it stay valid. It is
  // const because several benchmarks share it; those needing other options change a copy.
  static const ReportSetUp setUp;
  return setUp;
}

void BM_ResolveSelection(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(ResolveSelection(s.Lists, s.Groups).OriginCount() == 1000, "selection");
  for (auto _ : state) benchmark::DoNotOptimize(ResolveSelection(s.Lists, s.Groups));
}
BENCHMARK(BM_ResolveSelection)->Unit(benchmark::kMillisecond);

void BM_SumODFlows(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(SumODFlows(s.Store, s.Groups, s.Lists, s.Options).Ok, "od report");
  for (auto _ : state) benchmark::DoNotOptimize(SumODFlows(s.Store, s.Groups, s.Lists, s.Options));
}
BENCHMARK(BM_SumODFlows)->Unit(benchmark::kMillisecond);

// The same against the first data set: one more data set's sums.
void BM_SumODFlowsCompared(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  ReportOptions options = s.Options;
  // The base is the very store being reported on, so no second file has to be read.
  options.Compare.Base = &s.Store;
  const ReportResult r = SumODFlows(s.Store, s.Groups, s.Lists, options);
  // Start and Size cut the first block out of the text. It must match the plain report character
  // for character, which shows that comparing leaves the report's own figures unchanged.
  Require(r.Ok && r.Blocks.size() == 3 && r.Text.substr(r.Blocks[0].Start, r.Blocks[0].Size) ==
                                              SumODFlows(s.Store, s.Groups, s.Lists, s.Options).Text,
          "compared od report");
  for (auto _ : state) benchmark::DoNotOptimize(SumODFlows(s.Store, s.Groups, s.Lists, options));
}
BENCHMARK(BM_SumODFlowsCompared)->Unit(benchmark::kMillisecond);

void BM_SumInOutFlows(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  Require(SumInOutFlows(s.Store, s.Groups, s.Lists, s.Options).Ok, "in-out report");
  for (auto _ : state) benchmark::DoNotOptimize(SumInOutFlows(s.Store, s.Groups, s.Lists, s.Options));
}
BENCHMARK(BM_SumInOutFlows)->Unit(benchmark::kMillisecond);

// Each of the 1,000 ticked origins an area: one pass over each matrix for
// the row and column sums, and the areas' own rows.
void BM_SumInOutFlowsEachArea(benchmark::State& state) {
  const ReportSetUp& s = SetUp();
  ReportOptions options = s.Options;
  options.EachArea = true;
  const ReportResult r = SumInOutFlows(s.Store, s.Groups, s.Lists, options);
  // Every table: the heading, 1,000 area lines and the 計 line.
  Require(r.Ok && static_cast<size_t>(std::count(r.Text.begin(), r.Text.end(), '\n')) ==
                      s.Store.DataSets.size() * 1003 - 1,
          "each-area report");
  for (auto _ : state) benchmark::DoNotOptimize(SumInOutFlows(s.Store, s.Groups, s.Lists, options));
}
BENCHMARK(BM_SumInOutFlowsEachArea)->Unit(benchmark::kMillisecond);

// The OD table on 3,000 zones × 10 data sets, all ten data sets selected,
// on Arg threads (0: one per core).
int Threads(const benchmark::State& state) {
  return state.range(0) > 0 ? static_cast<int>(state.range(0)) : DefaultThreadCount();
}

struct ODTableSetUp {
  // A reference avoids holding the large store twice. It relies on SetUp() returning an object
  // that lives as long as the program.
  const ODStore& Store = SetUp().Store;
  GroupTable Groups = ReadGroups(3000, 100);
  SelectionLists GroupLists;  // all 100 groups on both sides
  SelectionLists ZoneLists;   // all 3,000 zones on both sides
  ReportOptions Options;
  ODTableSetUp() {
    const ListContents contents = BuildListContents(Store, Groups);
    const ListSnapshot noZone{contents.ZoneNames, std::vector<bool>(contents.ZoneNames.size(), false)};
    const ListSnapshot everyZone{contents.ZoneNames, std::vector<bool>(contents.ZoneNames.size(), true)};
    const ListSnapshot noGroup{contents.GroupNames, std::vector<bool>(contents.GroupNames.size(), false)};
    const ListSnapshot everyGroup{contents.GroupNames, std::vector<bool>(contents.GroupNames.size(), true)};
    // The braces fill the members by position, zones then groups for each side, so reordering the
    // members of SelectionLists would silently change what is ticked.
    GroupLists = {noZone, everyGroup, noZone, everyGroup};
    ZoneLists = {everyZone, noGroup, everyZone, noGroup};
    Options.SelectedDataSets.assign(static_cast<size_t>(Store.DataSetCount()), true);
  }
};

const ODTableSetUp& TableSetUp() {
  static const ODTableSetUp setUp;
  return setUp;
}

// What the grand totals of all tables add up to when every zone stands in
// m(z) >= 1 rows and as many columns (m(z) groups): each flow counts
// m(origin) × m(destination) times, each own-zone flow m(z)² times.
int64_t ExpectedGrandTotals(const ODStore& store, const GroupTable& groups) {
  // Counted by name because the group table numbers its zones separately from the store's rows.
  std::unordered_map<std::string, int64_t> memberships;
  for (int32_t g = 0; g < groups.GroupCount(); ++g) {
    for (int32_t z = 0; z < groups.GroupZoneCount(); ++z) {
      if (groups.Member(g, z)) ++memberships[groups.GroupZoneNames[static_cast<size_t>(z)]];
    }
  }
  int64_t total = 0;
  for (const DataSetInfo& d : store.DataSets) {
    std::vector<int64_t> m(static_cast<size_t>(d.RowCount));
    for (int32_t r = 0; r < d.RowCount; ++r) {
      // An empty group table stands for the zone tables, where each zone is its own single row and
      // column. Otherwise a zone found in no group would get 0 and drop out of the total.
      m[static_cast<size_t>(r)] = groups.GroupCount() == 0 ? 1 : memberships[store.RowNames[static_cast<size_t>(d.RowNameStart + r)]];
    }
    for (int32_t r = 0; r < d.RowCount; ++r) {
      const int64_t mr = m[static_cast<size_t>(r)];
      total += store.IntraFlows[static_cast<size_t>(d.RowNameStart + r)] * mr * mr;
      // The row multiplicities serve for the columns too, so this needs columns in the same zone
      // order as the rows and no more of them. A flow of 5 from a zone in two groups to a zone in
      // one adds 5 × 2 × 1 = 10.
      for (int32_t c = 0; c < d.ColCount; ++c) total += store.Cell(d, r, c) * mr * m[static_cast<size_t>(c)];
    }
  }
  return total;
}

// The sum of the last cells of the tables' 計 lines.
int64_t GrandTotals(const std::string& text) {
  int64_t total = 0;
  for (size_t line = 0; line < text.size();) {
    const size_t end = text.find("\r\n", line);
    // The 4 is a byte count: 計 takes three bytes in UTF-8 and the tab one. The search runs
    // backwards from the line's end to its last tab, and stoll stops at the carriage return, so
    // "計\t3\t4\t7\r\n" adds 7. Each line, the last included, must end in "\r\n".
    if (text.compare(line, 4, "計\t") == 0) total += std::stoll(text.substr(text.rfind('\t', end) + 1));
    line = end + 2;
  }
  return total;
}

void BM_SumODTableGroups(benchmark::State& state) {
  const ODTableSetUp& s = TableSetUp();
  ReportOptions options = s.Options;
  // Replaces the thread count from the set-up with this run's Arg, so the checked call and the
  // timed calls use the same number.
  options.Threads = Threads(state);
  const ODTableSwitches switches{true, true};
  const ReportResult r = SumODTable(s.Store, s.Groups, s.GroupLists, options, switches);
  Require(r.Ok && r.Notice == aggregation_texts::kOverlapNotice, "group table");
  // Group 0 also holds every tenth zone, so the tables overlap; every zone
  // is in a group, so 「その他」 stays empty.
  Require(GrandTotals(r.Text) == ExpectedGrandTotals(s.Store, s.Groups), "group table totals");
  for (auto _ : state) benchmark::DoNotOptimize(SumODTable(s.Store, s.Groups, s.GroupLists, options, switches));
}
BENCHMARK(BM_SumODTableGroups)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SumODTableZones(benchmark::State& state) {
  const ODTableSetUp& s = TableSetUp();
  ReportOptions options = s.Options;
  options.Threads = Threads(state);
  const ReportResult r = SumODTable(s.Store, s.Groups, s.ZoneLists, options, ODTableSwitches());
  // The empty GroupTable makes the expected total count every zone once, so it is simply all flows
  // plus all own-zone flows.
  Require(r.Ok && r.Notice.empty() && GrandTotals(r.Text) == ExpectedGrandTotals(s.Store, GroupTable()),
          "zone table");
  for (auto _ : state) benchmark::DoNotOptimize(SumODTable(s.Store, s.Groups, s.ZoneLists, options, ODTableSwitches()));
}
BENCHMARK(BM_SumODTableZones)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The OD tables against the first data set, all three blocks: the base's
// table once more, and every table written three times.
void BM_SumODTableCompared(benchmark::State& state, bool zones) {
  const ODTableSetUp& s = TableSetUp();
  ReportOptions options = s.Options;
  options.Threads = Threads(state);
  options.Compare.Base = &s.Store;
  const SelectionLists& lists = zones ? s.ZoneLists : s.GroupLists;
  const ODTableSwitches switches{true, !zones};
  const ReportResult r = SumODTable(s.Store, s.Groups, lists, options, switches);
  Require(r.Ok && r.Blocks.size() == 3 &&
              GrandTotals(r.Text.substr(r.Blocks[0].Start, r.Blocks[0].Size)) ==
                  ExpectedGrandTotals(s.Store, zones ? GroupTable() : s.Groups),
          "compared table");
  for (auto _ : state) benchmark::DoNotOptimize(SumODTable(s.Store, s.Groups, lists, options, switches));
}
// BENCHMARK registers a function that takes only the state and reports it under that name, so
// these wrappers fix the flag and give each case its own label.
void BM_SumODTableGroupsCompared(benchmark::State& state) { BM_SumODTableCompared(state, false); }
void BM_SumODTableZonesCompared(benchmark::State& state) { BM_SumODTableCompared(state, true); }
BENCHMARK(BM_SumODTableGroupsCompared)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SumODTableZonesCompared)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvane::bench

// Supplies main, which reads the library's command-line flags and runs the benchmarks registered
// above during static initialisation.
BENCHMARK_MAIN();
