/*
 * Compares the text of SumODTable with the same tables worked out a second time, slowly and by
 * zone name, then fixes small tables byte for byte and the warning for a side without a tick. For
 * each case EntriesOf turns the ticked lists into labelled zone lists, DefinedTables makes the
 * expected text from them, and Overlap foretells the notice. kGroupFile and kMembers describe the
 * same groups separately, so a change to one needs the same change in the other.
 */
#include "aggregation/od_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "aggregation/list_contents.h"
#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using corvane::testing::GroupsOf;
using corvane::testing::StoreOf;
using corvane::testing::Ticked;

// P over A-D with own-zone flows; Q lacks D; R lacks A and adds E; S holds
// flows whose sums leave the 32-bit range.
const char* const kODFile =
    "P,A,B,C,D,,自地区内\r\n"
    "A,0,1,2,3,,10\r\n"
    "B,4,0,5,6,,20\r\n"
    "C,7,8,0,9,,30\r\n"
    "D,11,12,13,0,,40\r\n"
    "\r\n"
    "Q,A,B,C,,自地区内\r\n"
    "A,0,100,200,,1000\r\n"
    "B,300,0,400,,2000\r\n"
    "C,500,600,0,,3000\r\n"
    "\r\n"
    "R,B,C,D,E,,自地区内\r\n"
    "B,0,1,0,2,,5\r\n"
    "C,3,0,4,0,,6\r\n"
    "D,0,5,0,6,,7\r\n"
    "E,7,0,8,0,,8\r\n"
    "\r\n"
    "S,A,B,,自地区内\r\n"
    "A,0,2000000000,,2000000000\r\n"
    "B,2000000000,0,,2000000000\r\n";

// G1 and G2 share B; G3 holds D and X, which no data set has; Empty has no
// member; B stands twice in G2's member lines.
const char* const kGroupFile =
    "zone,G1,G2,G3,Empty\r\n"
    "A,1,,,\r\n"
    "B,1,1,,\r\n"
    "C,,1,,\r\n"
    "B,,1,,\r\n"
    "D,,,1,\r\n"
    "X,,,1,\r\n";

// The groups' members, written out by hand.
const std::map<std::string, Names> kMembers = {
    {"G1", {"A", "B"}}, {"G2", {"B", "C"}}, {"G3", {"D", "X"}}, {"Empty", {}}};

// One row or column of the table: a ticked zone stands for itself, a ticked group for its members.
// Zones may be empty or hold names that a data set lacks.
struct Entry {
  std::string Label;
  Names Zones;
};

// The table by its definition, cell by cell over zone names: the entries'
// zones found by name, every pair of a row zone and a column zone that the
// data set has adding its flow, every zone in both adding its own-zone flow.
std::string DefinedTables(const ODStore& store, const std::vector<Entry>& rowEntries,
                          const std::vector<Entry>& columnEntries, const ReportOptions& options,
                          const ODTableSwitches& switches) {
  std::string text;
  for (size_t j = 0; j < store.DataSets.size(); ++j) {
    // A selection list shorter than the store leaves the later data sets out; the size is tested
    // before the element is read.
    if (j >= options.SelectedDataSets.size() || !options.SelectedDataSets[j]) continue;
    const DataSetInfo& d = store.DataSets[j];
    const Names zones(store.RowNames.begin() + d.RowNameStart, store.RowNames.begin() + d.RowNameStart + d.RowCount);
    // Gives the first match, or d.RowCount for a zone the data set lacks, which cell() tests for.
    // It serves rows and columns alike, so it relies on both having the same zone order.
    auto position = [&](const std::string& zone) {
      return static_cast<int32_t>(std::find(zones.begin(), zones.end(), zone) - zones.begin());
    };
    // Copied afresh for each data set, because the zones left over differ: with A and G3 as rows,
    // the added row holds B and C for P but B, C and E for R.
    std::vector<Entry> rows = rowEntries, columns = columnEntries;
    if (switches.Others) {
      for (std::vector<Entry>* side : {&rows, &columns}) {
        Entry others{"その他", {}};
        for (const std::string& zone : zones) {
          bool inEntry = false;
          for (const Entry& e : *side) inEntry = inEntry || std::count(e.Zones.begin(), e.Zones.end(), zone) > 0;
          if (!inEntry) others.Zones.push_back(zone);
        }
        // Added even when no zone is left over, which gives a row or column of zeros.
        side->push_back(others);
      }
    }
    auto cell = [&](const Entry& row, const Entry& column) {
      int64_t sum = 0;
      for (const std::string& r : row.Zones) {
        for (const std::string& c : column.Zones) {
          const int32_t pr = position(r), pc = position(c);
          if (pr == d.RowCount || pc == d.RowCount) continue;
          sum += store.Cell(d, pr, pc);
          // Cell() holds 0 on the diagonal, so the own-zone flow counts once. In S, row G2 and
          // column G1 meet as B→A 2000000000 plus B's own 2000000000, which needs the 64-bit sum.
          if (r == c && switches.OwnZoneFlows) sum += store.IntraFlows[static_cast<size_t>(d.RowNameStart + pr)];
        }
      }
      return sum;
    };
    if (!text.empty()) text += "\r\n";
    text += options.NameColumn ? d.Name : "";
    for (const Entry& c : columns) text += "\t" + c.Label;
    text += "\t計\r\n";
    // The extra last element gathers the row totals and becomes the corner figure.
    std::vector<int64_t> columnTotals(columns.size() + 1, 0);
    for (const Entry& r : rows) {
      text += r.Label;
      int64_t rowTotal = 0;
      for (size_t k = 0; k < columns.size(); ++k) {
        const int64_t v = cell(r, columns[k]);
        text += "\t" + std::to_string(v);
        // Totals add up the printed cells, not distinct zones, so a zone in two rows counts twice
        // in the column totals.
        rowTotal += v;
        columnTotals[k] += v;
      }
      columnTotals.back() += rowTotal;
      text += "\t" + std::to_string(rowTotal) + "\r\n";
    }
    text += "計";
    for (int64_t total : columnTotals) text += "\t" + std::to_string(total);
    text += "\r\n";
  }
  return text;
}

// True when a zone stands twice within one side, found as equal neighbours after sorting: B ticked
// beside G1 gives A, B, B. The same zone as a row and as a column is no overlap, since the caller
// asks for each side separately.
bool Overlap(const std::vector<Entry>& entries) {
  Names all;
  for (const Entry& e : entries) all.insert(all.end(), e.Zones.begin(), e.Zones.end());
  std::sort(all.begin(), all.end());
  return std::adjacent_find(all.begin(), all.end()) != all.end();
}

// Ticked zones in zone-list order, then ticked groups in group-list order.
std::vector<Entry> EntriesOf(const ListSnapshot& zones, const ListSnapshot& groups) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < zones.Texts.size(); ++i) {
    if (zones.Ticked[i]) entries.push_back({zones.Texts[i], {zones.Texts[i]}});
  }
  for (size_t i = 0; i < groups.Texts.size(); ++i) {
    // Members come from kMembers and not from the GroupTable given to the report, so a misread
    // group shows as a difference. at() throws for a group that the map lacks.
    if (groups.Ticked[i]) entries.push_back({groups.Texts[i], kMembers.at(groups.Texts[i])});
  }
  return entries;
}

// One choice of ticks and switches. The expected text is worked out by DefinedTables, so a new
// case needs only its inputs.
struct TableCase {
  const char* name;
  Names originZones, originGroups, destZones, destGroups;
  bool nameColumn, ownZone, others;
  std::vector<bool> dataSets;
};

const TableCase kTableCases[] = {
    {"zone rows and columns", {"A", "C"}, {}, {"B", "C", "D"}, {}, true, true, false, {true, true, true, true}},
    {"zone rows and columns, own-zone flows off", {"A", "C"}, {}, {"A", "C", "D"}, {}, true, false, false,
     {true, true, true, true}},
    {"group rows overlapping in B", {}, {"G1", "G2"}, {"A", "B", "C", "D"}, {}, true, true, false,
     {true, true, true, true}},
    {"overlapping group columns, zone and group rows", {"D"}, {"G2"}, {}, {"G1", "G2"}, true, true, false,
     {true, true, true, true}},
    {"missing zones: D, E and X add nothing where absent", {"D", "E"}, {"G3"}, {"A", "E"}, {"G3"}, true, true, false,
     {true, true, true, true}},
    {"a group without members is a row of zeros", {"A"}, {"Empty"}, {"A", "B"}, {"Empty"}, true, true, false,
     {true, true, true, true}},
    {"others row and column cover the rest", {"A"}, {"G3"}, {"B"}, {}, true, true, true, {true, true, true, true}},
    {"others, own-zone flows off", {"A"}, {"G3"}, {"B"}, {}, true, false, true, {true, true, true, true}},
    {"others beside overlapping groups", {}, {"G1", "G2"}, {}, {"G2"}, true, true, true, {true, true, true, true}},
    {"every zone ticked: others are empty", {"A", "B", "C", "D", "E"}, {}, {"A", "B", "C", "D", "E"}, {}, true, true,
     true, {true, true, true, true}},
    {"no name column", {"B"}, {"G1"}, {"C"}, {"G2"}, false, true, false, {true, true, true, true}},
    {"some data sets selected, in store order", {"A", "B"}, {}, {"B", "D"}, {}, true, true, true,
     {false, true, false, true}},
    {"a selection list shorter than the store", {"A"}, {}, {"B"}, {}, true, true, false, {false, false, true}},
};

TEST(ODTableTest, MatchesTheDefinition) {
  const ODStore store = StoreOf(kODFile);
  const GroupTable groups = GroupsOf(kGroupFile);
  const ListContents contents = BuildListContents(store, groups);
  ASSERT_EQ(contents.ZoneNames, (Names{"A", "B", "C", "D", "E"}));
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.name);
    SelectionLists lists{Ticked(contents.ZoneNames, c.originZones), Ticked(contents.GroupNames, c.originGroups),
                         Ticked(contents.ZoneNames, c.destZones), Ticked(contents.GroupNames, c.destGroups)};
    ReportOptions options;
    options.NameColumn = c.nameColumn;
    options.SelectedDataSets = c.dataSets;
    const ODTableSwitches switches{c.ownZone, c.others};
    const std::vector<Entry> rows = EntriesOf(lists.OriginZones, lists.OriginGroups);
    const std::vector<Entry> columns = EntriesOf(lists.DestZones, lists.DestGroups);
    const std::string expected = DefinedTables(store, rows, columns, options, switches);
    // Tested before any その他 entry is added; that entry holds just the zones outside the ticked
    // ones, so it cannot overlap them.
    const bool overlap = Overlap(rows) || Overlap(columns);
    // The text must not depend on the number of threads.
    for (int threads : {1, 3}) {
      SCOPED_TRACE(threads);
      options.Threads = threads;
      const ReportResult r = SumODTable(store, groups, lists, options, switches);
      EXPECT_TRUE(r.Ok) << r.Warning;
      EXPECT_EQ(r.Text, expected);
      EXPECT_EQ(r.Notice, overlap ? "重なりのある行（列）があります。計は重なりを重ねて数えています。" : "");
    }
  }
}

// A→B 5, A→C 2, B→A 3, C→A 1; own-zone flows A 4, B 6, C 0; G = {B, C}.
const char* const kThreeZoneFile = "H1,A,B,C,,自地区内\r\nA,0,5,2,,4\r\nB,3,0,0,,6\r\nC,1,0,0,,0\r\n";
const char* const kTwoZoneGroup = "zone,G\r\nB,1\r\nC,1\r\n";

// A to G is 5 + 2 = 7, G to A is 3 + 1 = 4, and G to G is B's own 6 plus C's own 0. The corner 21
// is the 11 between zones plus the 10 within them.
TEST(ODTableTest, ThreeZonesAndAGroupByteForByte) {
  const ODStore store = StoreOf(kThreeZoneFile);
  const GroupTable groups = GroupsOf(kTwoZoneGroup);
  const Names zones = {"A", "B", "C"};
  const SelectionLists lists{Ticked(zones, {"A"}), Ticked({"G"}, {"G"}), Ticked(zones, {"A"}), Ticked({"G"}, {"G"})};
  ReportOptions options;
  options.SelectedDataSets = {true};
  const ReportResult r = SumODTable(store, groups, lists, options, ODTableSwitches());
  EXPECT_EQ(r.Text,
            "H1\tA\tG\t計\r\n"
            "A\t4\t7\t11\r\n"
            "G\t4\t6\t10\r\n"
            "計\t8\t13\t21\r\n");
  EXPECT_EQ(r.Notice, "");
}

// B is the only zone left over, so each table is the matrix itself with its totals. Without the
// name column the heading still starts with a tab, which keeps the labels above their figures. The
// empty line stands between the tables, not after the last.
TEST(ODTableTest, TablesSeparatedByAnEmptyLine) {
  const ODStore store = StoreOf("H1,A,B\r\nA,0,5\r\nB,3,0\r\n\r\nH2,A,B\r\nA,0,1\r\nB,2,0\r\n");
  const SelectionLists lists{Ticked({"A", "B"}, {"A"}), {}, Ticked({"A", "B"}, {"A"}), {}};
  ReportOptions options;
  options.NameColumn = false;
  options.SelectedDataSets = {true, true};
  // The switches go by position: own-zone flows first, その他 second.
  EXPECT_EQ(SumODTable(store, GroupTable(), lists, options, ODTableSwitches{false, true}).Text,
            "\tA\tその他\t計\r\n"
            "A\t0\t5\t5\r\n"
            "その他\t3\t0\t3\r\n"
            "計\t3\t5\t8\r\n"
            "\r\n"
            "\tA\tその他\t計\r\n"
            "A\t0\t1\t1\r\n"
            "その他\t2\t0\t2\r\n"
            "計\t2\t1\t3\r\n");
}

// The same message serves a missing origin, a missing destination and both. A data set is
// selected, so only the ticks are lacking.
TEST(ODTableTest, WarnsWhenASideHasNoTick) {
  const ODStore store = StoreOf(kThreeZoneFile);
  const GroupTable groups = GroupsOf(kTwoZoneGroup);
  const Names zones = {"A", "B", "C"};
  struct Case {
    const char* name;
    SelectionLists lists;
  } cases[] = {
      {"nothing ticked", {Ticked(zones, {}), Ticked({"G"}, {}), Ticked(zones, {}), Ticked({"G"}, {})}},
      {"no origin", {Ticked(zones, {}), Ticked({"G"}, {}), Ticked(zones, {"A"}), Ticked({"G"}, {"G"})}},
      {"no destination", {Ticked(zones, {"A"}), Ticked({"G"}, {"G"}), Ticked(zones, {}), Ticked({"G"}, {})}},
  };
  ReportOptions options;
  options.SelectedDataSets = {true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportResult r = SumODTable(store, groups, c.lists, options, ODTableSwitches());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Warning, "発地・着地を指定してください。");
    EXPECT_EQ(r.Text, "");
  }
}

}  // namespace
}  // namespace corvane
