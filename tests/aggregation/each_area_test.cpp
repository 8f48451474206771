// 流出入 with one line per area, against the definition written out over
// zone names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "aggregation/aggregation_texts.h"
#include "aggregation/list_contents.h"
#include "aggregation/reports.h"
#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using corvane::testing::GroupsOf;
using corvane::testing::StoreOf;
using corvane::testing::Ticked;

// P over A-D with own-zone flows; Q lacks D and adds E.
const char* const kODFile =
    "P,A,B,C,D,,自地区内\r\n"
    "A,0,1,2,3,,10\r\n"
    "B,4,0,5,6,,20\r\n"
    "C,7,8,0,9,,30\r\n"
    "D,11,12,13,0,,40\r\n"
    "\r\n"
    "Q,A,B,C,E,,自地区内\r\n"
    "A,0,100,200,1,,1000\r\n"
    "B,300,0,400,2,,2000\r\n"
    "C,500,600,0,3,,3000\r\n"
    "E,4,5,6,0,,4000\r\n";

// North and South are disjoint; Mid overlaps both; Far holds D and X
// (no data set has X).
const char* const kGroupFile =
    "zone,North,South,Mid,Far\r\n"
    "A,1,,1,\r\n"
    "B,1,,,\r\n"
    "C,,1,1,\r\n"
    "D,,,,1\r\n"
    "X,,,,1\r\n";
// The same membership as kGroupFile, restated by name so the expected text does not depend on the
// group reader. The two must be changed together, and a ticked group missing here makes at()
// throw.
const std::map<std::string, Names> kMembers = {
    {"North", {"A", "B"}}, {"South", {"C"}}, {"Mid", {"A", "C"}}, {"Far", {"D", "X"}}};

// One area's five values by their definitions, over the zones of the area
// that data set j has.
std::array<int64_t, 5> Defined(const ODStore& store, size_t j, const Names& area) {
  // Row positions also serve as column positions below, so each data set must be square with its
  // zones in the same order both ways. Worked for North (A, B) in P: inflow 7+8+11+12 = 38,
  // outflow 2+3+5+6 = 16, net 22, own-zone 10+20 = 30, inside 1+4 = 5.
  const DataSetInfo& d = store.DataSets[j];
  const Names zones(store.RowNames.begin() + d.RowNameStart, store.RowNames.begin() + d.RowNameStart + d.RowCount);
  const std::set<std::string> in(area.begin(), area.end());
  std::array<int64_t, 5> v{0, 0, 0, 0, 0};
  for (int32_t o = 0; o < d.RowCount; ++o) {
    // An area's zone that this data set lacks is never met here, so it adds nothing; an area with
    // no zone in the data set yields five zeros.
    if (in.count(zones[static_cast<size_t>(o)]) == 0) continue;
    for (int32_t r = 0; r < d.RowCount; ++r) {
      const bool inside = in.count(zones[static_cast<size_t>(r)]) != 0;
      // Cell takes the row (origin) first: r to o is inflow, and the swapped call below it is
      // outflow.
      if (!inside) v[0] += store.Cell(d, r, o);
      if (!inside) v[1] += store.Cell(d, o, r);
      if (inside) v[4] += store.Cell(d, o, r);
    }
    // Own-zone flows come from their own array, outside the inner loop so that each member counts
    // once. The matrix diagonals in kODFile are 0, so the inside sum holds just flows between
    // different zones.
    v[3] += store.IntraFlows[static_cast<size_t>(d.RowNameStart + o)];
  }
  v[2] = v[0] - v[1];
  return v;
}

// One selection to report. dataSets may be shorter than the file's list, and a data set past its
// end counts as not selected.
struct AreaCase {
  const char* name;
  Names zones, groups;
  bool nameColumn;
  std::array<bool, 5> values;
  std::vector<bool> dataSets;
};

const AreaCase kAreaCases[] = {
    {"zones and disjoint groups, all values", {"D"}, {"North", "South"}, true, {true, true, true, true, true},
     {true, true}},
    {"overlapping groups: no 計 line", {}, {"North", "Mid"}, true, {true, true, true, true, true}, {true, true}},
    {"a zone inside a ticked group overlaps it", {"A"}, {"North"}, true, {true, false, true, false, false}, {true}},
    {"missing zones add nothing", {"E"}, {"Far"}, true, {true, true, true, true, true}, {true, true}},
    {"no name column", {"A", "B"}, {}, false, {false, true, false, true, false}, {false, true}},
    {"only values without a sum: no 計 line", {"A", "C"}, {}, true, {false, false, false, true, true}, {true}},
};

TEST(EachAreaTest, MatchesTheDefinition) {
  const ODStore store = StoreOf(kODFile);
  const GroupTable groups = GroupsOf(kGroupFile);
  const ListContents contents = BuildListContents(store, groups);
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    SelectionLists lists;
    lists.OriginZones = Ticked(contents.ZoneNames, c.zones);
    lists.OriginGroups = Ticked(contents.GroupNames, c.groups);
    // Areas in list order: zones, then groups.
    std::vector<std::pair<std::string, Names>> areas;
    // The order comes from the lists and not from the case, because the report's lines are
    // expected in list order whatever order the ticks are written in.
    for (const std::string& z : contents.ZoneNames) {
      if (std::count(c.zones.begin(), c.zones.end(), z)) areas.push_back({z, {z}});
    }
    for (const std::string& g : contents.GroupNames) {
      if (std::count(c.groups.begin(), c.groups.end(), g)) areas.push_back({g, kMembers.at(g)});
    }
    // The multiset keeps repeats, so a zone reached through two areas has a count above 1: North
    // and Mid both bring A. This looks at membership alone, whether or not a selected data set has
    // the zone.
    std::multiset<std::string> all;
    for (const auto& area : areas) all.insert(area.second.begin(), area.second.end());
    bool overlap = false;
    for (const std::string& z : all) overlap = overlap || all.count(z) > 1;
    // Overlapping areas would count a shared zone's flows twice, so no 計 line is expected for
    // them, nor when none of the first three values is shown.
    const bool summed = !overlap && (c.values[0] || c.values[1] || c.values[2]);

    std::string expected;
    for (size_t j = 0; j < store.DataSets.size(); ++j) {
      if (j >= c.dataSets.size() || !c.dataSets[j]) continue;
      // The block before already ended its last line, so this extra break leaves one blank line
      // between data sets and none before the first selected one.
      if (!expected.empty()) expected += "\r\n";
      // Without the name column the corner cell is empty, but the tab before the first caption
      // stays.
      expected += c.nameColumn ? store.DataSets[j].Name : "";
      for (size_t k = 0; k < 5; ++k) {
        if (c.values[k]) expected += std::string("\t") + aggregation_texts::kInOutValueCaptions[k];
      }
      expected += "\r\n";
      std::array<int64_t, 5> sum{0, 0, 0, 0, 0};
      for (const auto& [label, zones] : areas) {
        const std::array<int64_t, 5> v = Defined(store, j, zones);
        expected += label;
        for (size_t k = 0; k < 5; ++k) {
          if (c.values[k]) expected += "\t" + std::to_string(v[k]);
          sum[k] += v[k];
        }
        expected += "\r\n";
      }
      if (!summed) continue;
      expected += "計";
      for (size_t k = 0; k < 5; ++k) {
        // The last two values keep their tab in the 計 line but have an empty cell, so the columns
        // still line up.
        if (c.values[k]) expected += "\t" + (k < 3 ? std::to_string(sum[k]) : std::string());
      }
      expected += "\r\n";
    }

    ReportOptions options;
    options.EachArea = true;
    options.NameColumn = c.nameColumn;
    options.InOutValues = c.values;
    options.SelectedDataSets = c.dataSets;
    // The thread count must not change the text or the notice, so both runs are held to the same
    // expected string.
    for (int threads : {1, 3}) {
      SCOPED_TRACE(threads);
      options.Threads = threads;
      const ReportResult r = SumInOutFlows(store, groups, lists, options);
      ASSERT_TRUE(r.Ok) << r.Warning;
      EXPECT_EQ(r.Text, expected);
      EXPECT_EQ(r.Notice, overlap ? aggregation_texts::kAreasOverlapNotice : "");
    }
  }
}

// One area per line gives, line by line, what 流出入 gives for that area
// alone; the plain report is unchanged by the switch being off.
TEST(EachAreaTest, EachLineIsTheAreaReportedAlone) {
  const ODStore store = StoreOf(kODFile);
  const GroupTable groups = GroupsOf(kGroupFile);
  const ListContents contents = BuildListContents(store, groups);
  ReportOptions options;
  options.InOutValues = {true, true, true, true, true};
  options.SelectedDataSets = {true, false};
  SelectionLists lists;
  // B, South (C) and Far (D in P) share no zone, which is what lets the 計 line appear at the end.
  lists.OriginZones = Ticked(contents.ZoneNames, {"B"});
  lists.OriginGroups = Ticked(contents.GroupNames, {"South", "Far"});
  options.EachArea = true;
  const std::string each = SumInOutFlows(store, groups, lists, options).Text;
  options.EachArea = false;
  std::string lines;
  // Zones come before groups here too, matching the line order of the report being checked.
  for (const auto& [zones, groupsTicked] : std::vector<std::pair<Names, Names>>{{{"B"}, {}}, {{}, {"South"}}, {{}, {"Far"}}}) {
    SelectionLists alone;
    alone.OriginZones = Ticked(contents.ZoneNames, zones);
    alone.OriginGroups = Ticked(contents.GroupNames, groupsTicked);
    const std::string text = SumInOutFlows(store, groups, alone, options).Text;
    // 「label<TAB>captions」 then 「P<TAB>values」: the area's line is its
    // label and the values.
    const size_t values = text.find("\r\nP\t") + 4;
    // The 4 skips the line break, P and the tab, landing on the first value; this relies on P
    // being the one selected data set. The tail keeps its line break, so B gives "B", a tab, then
    // 21, 15, 6, 20, 0 and the line's end.
    lines += text.substr(0, text.find('\t')) + "\t" + text.substr(values);
  }
  // The totals are worked by hand from P: inflow 21+20+18 = 59, outflow 15+24+36 = 75, net -16.
  EXPECT_EQ(each,
            "P\t流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\n" + lines +
                "計\t59\t75\t-16\t\t\r\n");
}

}  // namespace
}  // namespace corvane
