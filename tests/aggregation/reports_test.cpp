/*
 * Checks the flow reports SumODFlows and SumInOutFlows in three ways. Small stores with texts
 * worked out by hand fix the layout, the order of lines, the warnings and sums beyond 32 bits. A
 * generated store of 40 zones is compared with ReferenceLine, which adds up the figures cell by
 * cell. Last, a child process with little memory left runs reports through MakeReport. Outside the
 * memory test, ticks start from Lists and options from AllDataSets, and each test then sets the
 * values it needs.
 */
#include "aggregation/reports.h"

#include <gtest/gtest.h>

#include "../memory_limit.h"
#include "aggregation/aggregation_texts.h"
#include "aggregation/report_request.h"
#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using corvane::testing::StoreOf;
using corvane::testing::Ticked;

// H1 over A, B, C: A→B 5, A→C 2, B→A 3, C→A 1.
const char* const kODFile = "H1,A,B,C\r\nA,0,5,2\r\nB,3,0,0\r\nC,1,0,0\r\n";
// H1 over A, B, C, D with own-zone movements 10, 20, 30, 40.
const char* const kInOutFile =
    "H1,A,B,C,D,,自地区内\r\n"
    "A,0,4,5,0,,10\r\n"
    "B,6,0,0,3,,20\r\n"
    "C,2,0,0,7,,30\r\n"
    "D,0,1,8,0,,40\r\n";

// The zone lists hold each row name once, in order of first appearance over all data sets. That
// order, not the order in origins or dests, decides how the names follow one another in the
// labels.
SelectionLists Lists(const ODStore& store, const Names& origins, const Names& dests) {
  Names zones;
  for (int32_t k = 0; k < store.RowTotal(); ++k) {
    const std::string& z = store.RowNames[static_cast<size_t>(k)];
    if (std::find(zones.begin(), zones.end(), z) == zones.end()) zones.push_back(z);
  }
  SelectionLists lists;
  lists.OriginZones = Ticked(zones, origins);
  lists.DestZones = Ticked(zones, dests);
  return lists;
}

// Selects every data set but leaves the value switches at their defaults, so a test sets those it
// checks before making the report.
ReportOptions AllDataSets(const ODStore& store, bool nameColumn) {
  ReportOptions options;
  options.NameColumn = nameColumn;
  options.SelectedDataSets.assign(static_cast<size_t>(store.DataSetCount()), true);
  return options;
}

struct ODCase {
  const char* name;
  Names origins, dests;
  bool nameColumn;
  // The printed columns in this order: origin to destination, destination to origin, net.
  std::array<bool, 3> values;
  std::string text;
};

// From A to B and C go 5 + 2 = 7, back come 3 + 1 = 4, and the net is 4 - 7 = -3, so movement
// towards the origins is positive. Exchanging the sides exchanges the first two figures and turns
// the sign.
const ODCase kODCases[] = {
    {"name column and all values", {"A"}, {"B", "C"}, true, {true, true, true},
     "\tA→B:C\tB:C→A\t純移動：A→B:C\r\nH1\t7\t4\t-3\r\n"},
    {"name column, no value: empty heading line", {"A"}, {"B", "C"}, true, {false, false, false}, "\r\nH1\r\n"},
    {"no name column, net alone", {"A"}, {"B", "C"}, false, {false, false, true}, "純移動：A→B:C\r\n-3\r\n"},
    {"no name column, both directions", {"A"}, {"B", "C"}, false, {true, true, false},
     "A→B:C\tB:C→A\r\n7\t4\r\n"},
    {"net is destination→origin minus origin→destination", {"B", "C"}, {"A"}, true, {true, true, true},
     "\tB:C→A\tA→B:C\t純移動：B:C→A\r\nH1\t4\t7\t3\r\n"},
    {"zone on both sides adds its diagonal 0", {"A"}, {"A", "B"}, false, {true, true, false},
     "A→A:B\tA:B→A\r\n5\t3\r\n"},
};

TEST(ReportsTest, ODFlowsLayouts) {
  const ODStore store = StoreOf(kODFile);
  for (const ODCase& c : kODCases) {
    SCOPED_TRACE(c.name);
    ReportOptions options = AllDataSets(store, c.nameColumn);
    options.ODValues = c.values;
    const ReportResult r = SumODFlows(store, GroupTable(), Lists(store, c.origins, c.dests), options);
    EXPECT_TRUE(r.Ok) << r.Warning;
    EXPECT_EQ(r.Text, c.text);
    EXPECT_EQ(r.Warning, "");
  }
}

struct InOutCase {
  const char* name;
  Names origins;
  bool nameColumn;
  // The printed columns in this order: inflow, outflow, net, own-zone movement, movement within
  // the chosen area.
  std::array<bool, 5> values;
  std::string text;
};

// For A and B the inflow is C→A 2 + D→B 1 = 3, the outflow A→C 5 + B→D 3 = 8, and within the area
// A→B 4 + B→A 6 = 10. Own-zone movement, 10 + 20 = 30, is a figure of its own and not part of that
// 10. Without the name column, the label stands on a line before the headings.
const InOutCase kInOutCases[] = {
    {"name column and all values", {"A", "B"}, true, {true, true, true, true, true},
     "A:B\t流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\nH1\t3\t8\t-5\t30\t10\r\n"},
    {"no name column, inflow and outflow", {"A", "B"}, false, {true, true, false, false, false},
     "A:B\t\r\n流入数\t流出数\r\n3\t8\r\n"},
    {"name column, no value: the label alone", {"A", "B"}, true, {false, false, false, false, false},
     "A:B\r\nH1\r\n"},
    {"no name column, within the area alone", {"A", "B"}, false, {false, false, false, false, true},
     "A:B\t\r\n選択地域内移動数\r\n10\r\n"},
    {"net is inflow minus outflow", {"C"}, true, {true, true, true, false, false},
     "C\t流入数\t流出数\t純移動数（流入－流出）\r\nH1\t13\t9\t4\r\n"},
    {"every zone an origin: all movement is within the area", {"A", "B", "C", "D"}, false,
     {true, true, true, true, true},
     "A:B:C:D\t\r\n流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\n0\t0\t0\t100\t36\r\n"},
};

TEST(ReportsTest, InOutFlowsLayouts) {
  const ODStore store = StoreOf(kInOutFile);
  for (const InOutCase& c : kInOutCases) {
    SCOPED_TRACE(c.name);
    ReportOptions options = AllDataSets(store, c.nameColumn);
    options.InOutValues = c.values;
    // No destination is ticked here, which this report accepts while SumODFlows answers it with a
    // warning.
    const ReportResult r = SumInOutFlows(store, GroupTable(), Lists(store, c.origins, {}), options);
    EXPECT_TRUE(r.Ok) << r.Warning;
    EXPECT_EQ(r.Text, c.text);
    // Destinations play no part in this report.
    const ReportResult withDests = SumInOutFlows(store, GroupTable(), Lists(store, c.origins, {"C", "D"}), options);
    EXPECT_EQ(withDests.Text, c.text);
  }
}

TEST(ReportsTest, DataLinesFollowStoreOrderAndSkipMissingZones) {
  // P lacks B; Q is not selected; R lacks A, so it has no origin at all.
  // The zone lists, and so the labels, run A, C, B.
  const ODStore store = StoreOf(
      "P,A,C\r\nA,0,2\r\nC,1,0\r\n\r\n"
      "Q,A,B\r\nA,0,9\r\nB,9,0\r\n\r\n"
      "R,B,C\r\nB,0,6\r\nC,4,0\r\n");
  ReportOptions options = AllDataSets(store, true);
  options.SelectedDataSets = {true, false, true};
  options.ODValues = {true, true, false};
  // P has A and C, so it counts A→C 2 and C→A 1. R lacks the only origin and still keeps its line,
  // with zeros.
  const ReportResult od = SumODFlows(store, GroupTable(), Lists(store, {"A"}, {"B", "C"}), options);
  EXPECT_EQ(od.Text, "\tA→C:B\tC:B→A\r\nP\t2\t1\r\nR\t0\t0\r\n");

  options.InOutValues = {true, true, false, false, true};
  // P has only A of the two origins and R only B, so neither has movement within the area. For R
  // that leaves C→B 4 as inflow and B→C 6 as outflow.
  const ReportResult inOut = SumInOutFlows(store, GroupTable(), Lists(store, {"A", "B"}, {}), options);
  EXPECT_EQ(inOut.Text, "A:B\t流入数\t流出数\t選択地域内移動数\r\nP\t1\t2\t0\r\nR\t4\t6\t0\r\n");

  // A selection list shorter than the store leaves the rest unselected.
  options.SelectedDataSets = {false, true};
  EXPECT_EQ(SumODFlows(store, GroupTable(), Lists(store, {"A"}, {"B"}), options).Text, "\tA→B\tB→A\r\nQ\t9\t9\r\n");
}

// Each cell fits 32 bits, but A's two outgoing flows already add up to 4000000000, and the net is
// -4000000000 - 4000000000 = -8000000000.
TEST(ReportsTest, SumsBeyondThirtyTwoBitsAreExact) {
  const ODStore store = StoreOf(
      "Big,A,B,C\r\n"
      "A,0,2000000000,2000000000\r\n"
      "B,-2000000000,0,0\r\n"
      "C,-2000000000,0,0\r\n");
  ReportOptions options = AllDataSets(store, false);
  options.ODValues = {true, true, true};
  EXPECT_EQ(SumODFlows(store, GroupTable(), Lists(store, {"A"}, {"B", "C"}), options).Text,
            "A→B:C\tB:C→A\t純移動：A→B:C\r\n4000000000\t-4000000000\t-8000000000\r\n");
  options.InOutValues = {true, true, true, false, false};
  EXPECT_EQ(SumInOutFlows(store, GroupTable(), Lists(store, {"A"}, {}), options).Text,
            "A\t\r\n流入数\t流出数\t純移動数（流入－流出）\r\n-4000000000\t4000000000\t-8000000000\r\n");
}

TEST(ReportsTest, Warnings) {
  const ODStore store = StoreOf(kODFile);
  struct Case {
    const char* name;
    bool inOut;
    Names origins, dests;
    bool nameColumn;
    bool anyValue;
    std::string warning;
  } cases[] = {
      {"no origin", false, {}, {"B"}, true, true, "発地・着地を指定してください。"},
      {"no destination", false, {"A"}, {}, true, true, "発地・着地を指定してください。"},
      {"no origin, inflow-outflow", true, {}, {"B"}, true, true, "発地を指定してください。"},
      // The missing-origin warning comes before the one about values.
      {"no origin and no cell", false, {}, {}, false, false, "発地・着地を指定してください。"},
      {"no origin and no cell, inflow-outflow", true, {}, {}, false, false, "発地を指定してください。"},
      // Without the name column and a value, ending a line would cut into the one before.
      {"no cell on any line", false, {"A"}, {"B"}, false, false, "集計値を選択してください。"},
      {"no cell on any line, inflow-outflow", true, {"A"}, {}, false, false, "集計値を選択してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options = AllDataSets(store, c.nameColumn);
    // At most the first value is switched on. The warning about values needs the name column off
    // as well, since with names a report without values is allowed, as the layout cases show.
    options.ODValues = {c.anyValue, false, false};
    options.InOutValues = {c.anyValue, false, false, false, false};
    const SelectionLists lists = Lists(store, c.origins, c.dests);
    const ReportResult r = c.inOut ? SumInOutFlows(store, GroupTable(), lists, options)
                                   : SumODFlows(store, GroupTable(), lists, options);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Warning, c.warning);
    EXPECT_EQ(r.Text, "");
  }
}

// West stands for A, B and Nowhere, which the data set lacks, so the figures equal those of A and
// B ticked singly: 3, 8 and 10. Empty adds nothing but still shows in the label.
TEST(ReportsTest, GroupsResolveToTheirMembers) {
  const ODStore store = StoreOf(kInOutFile);
  const GroupTable groups = corvane::testing::GroupsOf("h,West,Empty\r\nA,1,\r\nB,1,\r\nNowhere,1,\r\n");
  SelectionLists lists = Lists(store, {}, {});
  lists.OriginGroups = {groups.GroupNames, {true, true}};
  ReportOptions options = AllDataSets(store, true);
  options.InOutValues = {true, true, false, false, true};
  EXPECT_EQ(SumInOutFlows(store, groups, lists, options).Text,
            "West:Empty\t流入数\t流出数\t選択地域内移動数\r\nH1\t3\t8\t10\r\n");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The figures straight from their definitions, cell by cell, for comparing
// the reports on stores too large to work out by hand.
std::string ReferenceLine(const ODStore& store, size_t j, const std::vector<int32_t>& origins,
                          const std::vector<int32_t>& dests, bool inOut) {
  const DataSetInfo& d = store.DataSets[j];
  std::string line = d.Name;
  std::vector<int32_t> o2, d2;  // the zones the data set has
  // A negative index marks a zone that the data set lacks; it has to go before the indexes are
  // used to read cells.
  std::copy_if(origins.begin(), origins.end(), std::back_inserter(o2), [](int32_t p) { return p >= 0; });
  std::copy_if(dests.begin(), dests.end(), std::back_inserter(d2), [](int32_t p) { return p >= 0; });
  if (!inOut) {
    int64_t od = 0, dO = 0;
    for (int32_t o : o2)
      for (int32_t t : d2) od += store.Cell(d, o, t), dO += store.Cell(d, t, o);
    return line + "\t" + std::to_string(od) + "\t" + std::to_string(dO) + "\t" + std::to_string(dO - od) + "\r\n";
  }
  // Marks the origins by row, to tell movement across the edge of the area from movement inside
  // it.
  std::vector<bool> in(static_cast<size_t>(d.RowCount), false);
  for (int32_t o : o2) in[static_cast<size_t>(o)] = true;
  int64_t inflow = 0, outflow = 0, own = 0, within = 0;
  for (int32_t o : o2) {
    for (int32_t r = 0; r < d.RowCount; ++r) {
      if (!in[static_cast<size_t>(r)]) inflow += store.Cell(d, r, o);
      // Movement inside the area is added from its starting zone only; adding it on the inflow
      // side too would count each cell twice.
      if (!in[static_cast<size_t>(r)]) outflow += store.Cell(d, o, r);
      else within += store.Cell(d, o, r);
    }
    own += store.IntraFlows[static_cast<size_t>(d.RowNameStart + o)];
  }
  // The order has to match the report's columns, since whole lines are compared as text.
  for (int64_t v : {inflow, outflow, inflow - outflow, own, within}) line += "\t" + std::to_string(v);
  return line + "\r\n";
}

TEST(ReportsTest, LargeSelectionsMatchTheDefinitions) {
  // 40 zones, three data sets with the zones in different orders, the last
  // lacking Z0 (it has Z39 twice, the first of them counting); small
  // selections read single cells, large ones add up whole rows.
  constexpr int kZones = 40;
  std::string text;
  uint32_t seed = 12345;
  // The fixed seed and unsigned wrap-around give the same numbers on every run, 0 to 999. With 300
  // taken off below, cells lie between -300 and 699, so negative flows are covered by the
  // comparison too.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<int>((seed >> 8) % 1000); };
  for (int set = 0; set < 3; ++set) {
    std::vector<int> order(kZones);
    // The factors 3, 7 and 11 share no divisor with 40, so each order holds every zone once; for
    // set 1 it starts 1, 8, 15. Another kZones needs factors that keep this.
    for (int z = 0; z < kZones; ++z) order[static_cast<size_t>(z)] = (z * (set * 4 + 3) + set) % kZones;
    auto name = [&](int z) { return "Z" + std::to_string(set == 2 && z == 0 ? 39 : z); };
    text += "D" + std::to_string(set);
    for (int z : order) text += "," + name(z);
    text += "\r\n";
    for (int z : order) {
      text += name(z);
      for (int c = 0; c < kZones; ++c) text += "," + std::to_string(next() - 300);
      text += "\r\n";
    }
    text += "\r\n";
  }
  const ODStore store = StoreOf(text);
  for (size_t originCount : {size_t{1}, size_t{3}, size_t{5}, size_t{17}, size_t{40}}) {
    for (size_t destCount : {size_t{1}, size_t{4}, size_t{6}, size_t{39}}) {
      SCOPED_TRACE(std::to_string(originCount) + " origins, " + std::to_string(destCount) + " destinations");
      Names origins, dests;
      // Steps of 7, and of 11 below, also reach the 40 zones without a repeat. The first origin is
      // Z0, so with one origin the last data set gives a line of zeros.
      for (size_t k = 0; k < originCount; ++k) origins.push_back("Z" + std::to_string((k * 7) % kZones));
      for (size_t k = 0; k < destCount; ++k) dests.push_back("Z" + std::to_string((k * 11 + 3) % kZones));
      const SelectionLists lists = Lists(store, origins, dests);
      std::string expectedOD, expectedInOut;
      for (size_t j = 0; j < 3; ++j) {
        const Selection selection = ResolveSelection(lists, GroupTable());
        const auto o = FindZoneIndexes(store, static_cast<int32_t>(j), selection.OriginNames, selection.OriginCount());
        const auto d = FindZoneIndexes(store, static_cast<int32_t>(j), selection.DestNames, selection.DestCount());
        expectedOD += ReferenceLine(store, j, o, d, false);
        expectedInOut += ReferenceLine(store, j, o, d, true);
      }
      // One thread, and more threads than data sets, give the same lines.
      for (int threads : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ReportOptions options = AllDataSets(store, true);
        options.ODValues = {true, true, true};
        options.InOutValues = {true, true, true, true, true};
        options.Threads = threads;
        const ReportResult od = SumODFlows(store, GroupTable(), lists, options);
        const ReportResult inOut = SumInOutFlows(store, GroupTable(), lists, options);
        // Has to end the test on a warning: with an empty text find() gives npos, npos + 2 wraps
        // to 1, and substr(1) throws.
        ASSERT_TRUE(od.Ok && inOut.Ok);
        EXPECT_EQ(od.Text.substr(od.Text.find("\r\n") + 2), expectedOD);
        EXPECT_EQ(inOut.Text.substr(inOut.Text.find("\r\n") + 2), expectedInOut);
      }
    }
  }
}

#ifndef CORVANE_NO_ADDRESS_LIMIT
// Runs every report on lists of a million long zone names with the address
// space cut to 32 MB above what the lists take, then a small report under the
// same limit, and ends the process: 0 when each large report gave the memory
// warning and no text, and the small one worked.
[[noreturn]] void ReportUnderTightLimit() {
  const ODStore store = StoreOf(kODFile);
  constexpr size_t kNames = 1000000;
  ListSnapshot huge;
  huge.Texts.reserve(kNames);
  // Each name is over 100 characters long, so the million texts take more than 100 MB and a second
  // copy cannot fit into 32 MB.
  for (size_t i = 0; i < kNames; ++i) huge.Texts.push_back(std::string(100, 'Z') + std::to_string(i));
  huge.Ticked.assign(kNames, true);
  ReportRequest request;
  request.ODFileLoaded = true;
  request.Options.SelectedDataSets = {true};
  request.Options.Threads = 4;
  request.Lists.OriginZones = std::move(huge);
  request.Lists.DestZones = Ticked({"A", "B", "C"}, {"B"});
  // Set only after the lists are built, as the limit counts from the space in use at this point.
  // Code 3 tells a limit that could not be set from a wrong report, which ends with 1.
  if (!memory_test::LimitAddressSpace(memory_test::AddressSpaceInUse() + (uint64_t{32} << 20))) ::_exit(3);
  bool clean = true;
  for (ReportMethod method : {ReportMethod::OD, ReportMethod::InOut, ReportMethod::ODTable}) {
    request.Method = method;
    const ReportResult result = MakeReport(store, GroupTable(), request);
    clean = clean && !result.Ok && result.Text.empty() && result.Warning == aggregation_texts::kOutOfMemory;
  }
  request.Method = ReportMethod::OD;
  // Replaces the large origin list, while the limit stays in force for this last report.
  request.Lists.OriginZones = Ticked({"A", "B", "C"}, {"A"});
  const ReportResult small = MakeReport(store, GroupTable(), request);
  ::_exit(clean && small.Ok && small.Text == "\tA→B\r\nH1\t5\r\n" ? 0 : 1);
}
#endif

// A report whose selection needs more memory than there is gives its
// warning instead of ending the program, and the next report works.
TEST(ReportsMemoryTest, ReportThatRunsOutOfMemoryWarns) {
#ifdef CORVANE_NO_ADDRESS_LIMIT
  // The macro's value is streamed as the reason for skipping, so it has to be defined as a text
  // and not just defined.
  GTEST_SKIP() << CORVANE_NO_ADDRESS_LIMIT;
#else
  // The function runs in a child process, so the address limit ends with that process and does not
  // reach the other tests.
  EXPECT_EXIT(ReportUnderTightLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace corvane
