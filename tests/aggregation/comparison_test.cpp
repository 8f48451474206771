// Reports against a base: every number of the plain report set against
// the same report of the base data set alone, block by block.
#include "aggregation/comparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>

#include "aggregation/list_contents.h"
#include "aggregation/od_table.h"
#include "aggregation/report_request.h"
#include "aggregation/reports.h"
#include "core/notices/notices.h"
#include "test_stores.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using corvane::testing::GroupsOf;
using corvane::testing::StoreOf;
using corvane::testing::Ticked;

// A ratio has three decimals, rounded half to even: 3/2000 = 0.0015 gives 0.002, and 5/2000 =
// 0.0025 also gives 0.002. A zero base gives "－", even for 0/0, and a negative ratio that rounds
// to zero loses its sign, as -1/2000 does. The kMax rows need every digit of a 64-bit value, so
// neither a double nor a plain 64-bit value * 1000 would pass them.
TEST(ComparisonTest, RatioText) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t value, base;
    const char* text;
  } cases[] = {
      {5, 4, "1.250"},       {1, 3, "0.333"},       {2, 3, "0.667"},       {-1, 3, "-0.333"},
      {1, -3, "-0.333"},     {-2, -4, "0.500"},     {0, 5, "0.000"},       {5, 0, "－"},
      {0, 0, "－"},          {1, 2000, "0.000"},    {3, 2000, "0.002"},    {5, 2000, "0.002"},
      {-1, 2000, "0.000"},   {-3, 2000, "-0.002"},  {7, 7, "1.000"},       {kMax, 1, "9223372036854775807.000"},
      {kMax, 3, "3074457345618258602.333"},       {kMax, kMax, "1.000"}, {-kMax, 2, "-4611686018427387903.500"},
      {0, -5, "0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.base));
    EXPECT_EQ(RatioText(c.value, c.base), c.text);
  }
}

// Y20 and Y40 over A-C, Z0 all zeros over A-B; the second file's B20 has
// B, C and D (no A).
const char* const kODFile =
    "Y20,A,B,C,,自地区内\r\n"
    "A,0,10,20,,5\r\n"
    "B,30,0,40,,6\r\n"
    "C,50,60,0,,7\r\n"
    "\r\n"
    "Y40,A,B,C,,自地区内\r\n"
    "A,0,15,20,,9\r\n"
    "B,33,0,44,,6\r\n"
    "C,40,66,0,,8\r\n"
    "\r\n"
    "Z0,A,B\r\n"
    "A,0,0\r\n"
    "B,0,0\r\n";
const char* const kOtherFile =
    "B20,B,C,D\r\n"
    "B,0,7,1\r\n"
    "C,9,0,2\r\n"
    "D,3,4,0\r\n";
// Zone B belongs to both groups, so the groups overlap: N is A and B, S is B, C and D. D is not a
// zone of kODFile and comes in only through B20.
const char* const kGroupFile = "zone,N,S\r\nA,1,\r\nB,1,1\r\nC,,1\r\nD,,1\r\n";

// A separator at the very end leaves an empty last part: "a\r\nb\r\n" split by "\r\n" gives "a",
// "b" and "". Expected counts on that when it works out the number of heading lines. `by` must not
// be empty, or the loop would never move forward.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + by.size();
  }
}

// The whole cell has to be a number: reading must also reach the end, so "15" passes while "Y40",
// "1.500" and "－" do not. A zone or data set named with digits alone would pass for a value, so
// the test data keeps a letter in every name.
bool IsInteger(const std::string& cell, int64_t& value) {
  if (cell.empty()) return false;
  std::istringstream in(cell);
  return (in >> value) && in.eof();
}

// One plain line against the base's line, as block b shows it: numbers
// become differences or ratios, every other cell stays.
std::string CompareLine(const std::string& line, const std::string& base, size_t b) {
  const std::vector<std::string> cells = Split(line, "\t"), against = Split(base, "\t");
  std::string out;
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) out += "\t";
    int64_t v = 0, w = 0;
    // The base cell is looked up only once the plain cell has proved to be a number. A base line
    // that is too short then throws from at() and fails the test instead of reading past the end.
    if (!IsInteger(cells[c], v) || !IsInteger(against.at(c), w)) {
      out += cells[c];
    } else if (b == 1) {
      out += std::to_string(v - w);
    } else if (b == 2) {
      if (w == 0) {
        out += "－";
      } else {
        // Three decimals, half to even, in long division by hand.
        const bool negative = (v < 0) != (w < 0);
        // Works on sizes alone, with the sign kept apart, so that / and % do not depend on how
        // negative numbers divide. Multiplying by 1000 first makes q the ratio in thousandths: 33
        // against 30 is 33000 / 30 = 1100, written 1.100. The test's values are small enough for
        // the product to fit.
        const int64_t n = std::abs(v) * 1000, d = std::abs(w);
        int64_t q = n / d;
        const int64_t r = n % d;
        // Rounds up past the half, and at exactly the half only when q is odd. For 3/2000, q is 1
        // and r is 1000, so q becomes 2; for 5/2000, q is already 2 and stays.
        if (2 * r > d || (2 * r == d && q % 2 == 1)) ++q;
        char text[64];
        // The sign is tested after rounding, so a small negative ratio that ends as q = 0 is
        // written 0.000 and not -0.000.
        std::snprintf(text, sizeof text, "%s%lld.%03lld", negative && q != 0 ? "-" : "", static_cast<long long>(q / 1000),
                      static_cast<long long>(q % 1000));
        out += text;
      }
    } else {
      out += cells[c];
    }
  }
  return out;
}

// OD and InOut write heading lines and then one line per data set; EachArea and Table write whole
// tables parted by blank lines. Expected picks its way of pairing lines by this difference. InOut
// and EachArea both run SumInOutFlows and differ only in the EachArea option.
enum class Kind { OD, InOut, EachArea, Table };

// The plain text of `kind` on `store`'s data sets as `selected`.
ReportResult Plain(Kind kind, const ODStore& store, const GroupTable& groups, const SelectionLists& lists,
                   ReportOptions options, const std::vector<bool>& selected) {
  options.SelectedDataSets = selected;
  // `options` is a copy, so dropping the comparison here leaves the caller's own settings alone.
  // It has to go, since this text is the uncompared input from which Expected builds its answer.
  options.Compare = Comparison();
  options.EachArea = kind == Kind::EachArea;
  switch (kind) {
    case Kind::OD: return SumODFlows(store, groups, lists, options);
    case Kind::Table: return SumODTable(store, groups, lists, options, ODTableSwitches{true, true});
    default: return SumInOutFlows(store, groups, lists, options);
  }
}

// What a compared report must be: each shown block's title, then the plain
// report with every number set against the base's report.
std::string Expected(Kind kind, const std::string& plain, const std::string& base, const Comparison& compare,
                     const std::string& reported) {
  // The index b means the same here, in Show and in CompareLine: 0 the values, 1 the differences,
  // 2 the ratios. Blocks that are not shown leave no trace, so the blank line goes in only when
  // some text already stands before the block.
  std::string text;
  const char* titles[] = {"値", "差（", "比（"};
  for (size_t b = 0; b < 3; ++b) {
    if (!compare.Show[b]) continue;
    if (!text.empty()) text += "\r\n";
    text += titles[b];
    if (b == 1) text += reported + " − 基準 " + compare.BaseName() + "）";
    if (b == 2) text += reported + " ÷ 基準 " + compare.BaseName() + "）";
    text += "\r\n";
    if (kind == Kind::OD || kind == Kind::InOut) {
      // Heading lines stand as they are; every data line against the
      // base's one data line.
      const std::vector<std::string> lines = Split(plain, "\r\n"), baseLines = Split(base, "\r\n");
      // The base report covers one data set, so its parts are the heading lines, one data line and
      // the empty part after the last line break. Three parts thus mean one heading, and
      // baseLines[headings] is the data line.
      const size_t headings = baseLines.size() - 2;
      for (size_t i = 0; i + 1 < lines.size(); ++i) {
        text += (i < headings ? lines[i] : CompareLine(lines[i], baseLines[headings], b)) + "\r\n";
      }
    } else {
      // Table by table, line by line against the base's one table.
      const std::vector<std::string> tables = Split(plain, "\r\n\r\n");
      const std::vector<std::string> baseLines = Split(base, "\r\n");
      for (size_t t = 0; t < tables.size(); ++t) {
        if (t > 0) text += "\r\n";
        const std::vector<std::string> lines = Split(tables[t], "\r\n");
        for (size_t i = 0; i < lines.size(); ++i) {
          if (lines[i].empty()) continue;
          // The first line of a table stays as it is. Every other line meets the base line of the
          // same index, which works only because both reports use the same lists and so have the
          // same rows in the same order.
          text += (i == 0 ? lines[i] : CompareLine(lines[i], baseLines.at(i), b)) + "\r\n";
        }
      }
    }
  }
  return text;
}

// The expected text is built from two uncompared reports by the helpers above, not by the
// comparison code under test. The ticked lists mix zones with groups, and all value kinds are
// switched on, so that each sort of column is compared.
TEST(ComparisonTest, EveryReportAgainstItsBase) {
  const ODStore store = StoreOf(kODFile);
  const ODStore other = StoreOf(kOtherFile);
  const GroupTable groups = GroupsOf(kGroupFile);
  const ListContents contents = BuildListContents(store, groups);
  SelectionLists lists;
  lists.OriginZones = Ticked(contents.ZoneNames, {"A"});
  lists.OriginGroups = Ticked(contents.GroupNames, {"S"});
  lists.DestZones = Ticked(contents.ZoneNames, {"B", "C"});
  lists.DestGroups = Ticked(contents.GroupNames, {"N"});
  ReportOptions options;
  options.ODValues = {true, true, true};
  options.InOutValues = {true, true, true, true, true};

  // `baseDataSet` is an index into the base's own store, while `selected` has one flag for each of
  // the three data sets of kODFile. With B20 as the base, zone A has no row there and counts as 0.
  const struct {
    const char* name;
    const ODStore* base;
    size_t baseDataSet;
    std::vector<bool> selected;
    std::array<bool, 3> show;
    bool nameColumn;
  } cases[] = {
      {"the earlier year of the same file", &store, 0, {false, true, false}, {true, true, true}, true},
      {"a base with other zones", &other, 0, {true, true, false}, {true, true, true}, true},
      {"a base of zeros: no ratio", &store, 2, {true, true, false}, {true, true, true}, true},
      {"the base among the reported, differences and ratios only", &store, 0, {true, true, true}, {false, true, true},
       false},
      {"ratios only", &other, 0, {false, true, false}, {false, false, true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    options.NameColumn = c.nameColumn;
    Comparison compare;
    compare.Base = c.base;
    compare.DataSet = c.baseDataSet;
    compare.Show = c.show;
    std::string reported;
    // The titles join the reported names with colons: {true, true, false} gives "Y20:Y40".
    for (size_t j = 0; j < c.selected.size(); ++j) {
      if (c.selected[j]) reported += (reported.empty() ? "" : ":") + store.DataSets[j].Name;
    }
    // Sized by the base's store, which may hold another number of data sets than the reported one:
    // kOtherFile has one, kODFile three.
    std::vector<bool> baseOnly(c.base->DataSets.size(), false);
    baseOnly[c.baseDataSet] = true;
    for (Kind kind : {Kind::OD, Kind::InOut, Kind::EachArea, Kind::Table}) {
      SCOPED_TRACE(static_cast<int>(kind));
      const std::string plain = Plain(kind, store, groups, lists, options, c.selected).Text;
      const std::string base = Plain(kind, *c.base, groups, lists, options, baseOnly).Text;
      ReportOptions compared = options;
      compared.SelectedDataSets = c.selected;
      compared.Compare = compare;
      compared.EachArea = kind == Kind::EachArea;
      for (int threads : {1, 3}) {
        compared.Threads = threads;
        const ReportResult r = kind == Kind::OD      ? SumODFlows(store, groups, lists, compared)
                               : kind == Kind::Table ? SumODTable(store, groups, lists, compared, ODTableSwitches{true, true})
                                                     : SumInOutFlows(store, groups, lists, compared);
        ASSERT_TRUE(r.Ok) << r.Warning;
        EXPECT_EQ(r.Text, Expected(kind, plain, base, compare, reported));
        // The blocks name their titles and lines.
        ASSERT_EQ(r.Blocks.size(), static_cast<size_t>(std::count(c.show.begin(), c.show.end(), true)));
        for (const ReportBlock& block : r.Blocks) {
          // Start is the offset just after the title line, so the title and its two-byte line
          // break lie right before it. Start + Size includes the line break of the block's last
          // line, but not the blank line before the next title.
          EXPECT_EQ(r.Text.substr(block.Start - block.Title.size() - 2, block.Title.size() + 2), block.Title + "\r\n");
          EXPECT_EQ(r.Text.substr(block.Start + block.Size - 2, 2), "\r\n");
        }
      }
    }
  }
}

// A table of hundreds of rows is written in runs of rows on the threads
// and put together again: every thread count gives the same text, the
// rows at the runs' edges and 「その他」 (the last row) included.
TEST(ComparisonTest, LargeTableInRunsOfRows) {
  constexpr int kZones = 300;
  std::string file;
  // The second character of the name, '2' or '4', enters the cell formula, so the two data sets
  // differ in every cell off the diagonal. From z0 to z1, for example, Y20 has (13 + 50) % 11 = 8
  // and Y40 has (13 + 52) % 11 = 10.
  for (const char* name : {"Y20", "Y40"}) {
    file += name;
    for (int z = 0; z < kZones; ++z) file += ",z" + std::to_string(z);
    file += "\r\n";
    for (int r = 0; r < kZones; ++r) {
      file += "z" + std::to_string(r);
      // Mostly zeros and single digits, now and then a larger number.
      for (int c = 0; c < kZones; ++c) file += "," + std::to_string((r * 7 + c * 13 + name[1]) % 11 * ((r + c) % 5 == 0 ? 997 : 1) % 13);
      file += "\r\n";
    }
    // The empty line ends the data set; without it the next header would be read as one more row.
    file += "\r\n";
  }
  const ODStore store = StoreOf(file);
  ASSERT_EQ(store.DataSets.size(), 2u);
  const ListContents contents = BuildListContents(store, GroupTable());
  std::vector<std::string> origins, dests;
  // Leaves gaps in both lists, so the table's rows and columns are not simply the store's: 267 of
  // the 300 zones are origins and 225 are destinations. The zones left out give 「その他」 something to
  // hold.
  for (int z = 0; z < kZones; ++z) {
    if (z % 9 != 4) origins.push_back("z" + std::to_string(z));
    if (z % 4 != 1) dests.push_back("z" + std::to_string(z));
  }
  SelectionLists lists;
  lists.OriginZones = Ticked(contents.ZoneNames, origins);
  lists.DestZones = Ticked(contents.ZoneNames, dests);
  ReportOptions options;
  options.NameColumn = true;
  const std::string plain = Plain(Kind::Table, store, GroupTable(), lists, options, {false, true}).Text;
  const std::string base = Plain(Kind::Table, store, GroupTable(), lists, options, {true, false}).Text;
  options.SelectedDataSets = {false, true};
  options.Compare.Base = &store;
  options.Compare.DataSet = 0;
  // Built once, outside the thread loop, from the same Comparison that the reports get, so the
  // shown blocks agree even though Show keeps its default.
  const std::string expected = Expected(Kind::Table, plain, base, options.Compare, "Y40");
  for (int threads : {1, 2, 5, 16}) {
    SCOPED_TRACE(threads);
    options.Threads = threads;
    const ReportResult r = SumODTable(store, GroupTable(), lists, options, ODTableSwitches{true, true});
    ASSERT_TRUE(r.Ok) << r.Warning;
    EXPECT_EQ(r.Text, expected);
  }
}

// The whole text is spelled out here, so a mistake shared by the Expected helper and the reports
// would still show up. Show is left alone, and all three blocks are expected.
TEST(ComparisonTest, ByteForByte) {
  const ODStore store = StoreOf(kODFile);
  const ListContents contents = BuildListContents(store, GroupTable());
  SelectionLists lists;
  lists.OriginZones = Ticked(contents.ZoneNames, {"A"});
  lists.DestZones = Ticked(contents.ZoneNames, {"B"});
  ReportOptions options;
  options.ODValues = {true, true, true};
  options.SelectedDataSets = {false, true, true};
  options.Compare.Base = &store;
  options.Compare.DataSet = 0;
  // The net column is B→A less A→B, and is compared as a number of its own. Y40 has 33 - 15 = 18
  // against Y20's 30 - 10 = 20, which gives -2 and 0.900. Z0's ratios are 0.000 and not "－",
  // because it is the value that is zero, not the base.
  EXPECT_EQ(SumODFlows(store, GroupTable(), lists, options).Text,
            "値\r\n"
            "\tA→B\tB→A\t純移動：A→B\r\n"
            "Y40\t15\t33\t18\r\n"
            "Z0\t0\t0\t0\r\n"
            "\r\n"
            "差（Y40:Z0 − 基準 Y20）\r\n"
            "\tA→B\tB→A\t純移動：A→B\r\n"
            "Y40\t5\t3\t-2\r\n"
            "Z0\t-10\t-30\t-20\r\n"
            "\r\n"
            "比（Y40:Z0 ÷ 基準 Y20）\r\n"
            "\tA→B\tB→A\t純移動：A→B\r\n"
            "Y40\t1.500\t1.100\t0.900\r\n"
            "Z0\t0.000\t0.000\t0.000\r\n");
}

TEST(ComparisonTest, ZonesOnOneSideOnlyAreNoticed) {
  const ODStore store = StoreOf(kODFile);
  const ODStore other = StoreOf(kOtherFile);
  Comparison compare;
  compare.Base = &other;
  // One notice per reported data set, in the order of the indices. Y20 (A, B, C) and B20 (B, C, D)
  // differ in A and D; Z0 has only A and B, so C joins them.
  const std::vector<Notice> notices = CompareZoneNotices(store, {0, 2}, compare);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].Kind, NoticeKind::CompareZones);
  EXPECT_EQ(notices[0].Count, 2);
  EXPECT_EQ(notices[0].Zones, (Names{"A", "D"}));
  EXPECT_EQ(NoticeLine(notices[0]), "「Y20」と比較の基準「B20」: 片方にしかない地区 2 個は、ないほうで 0 として数えます（「A」「D」）");
  EXPECT_EQ(notices[1].Zones, (Names{"A", "C", "D"}));
  // The same zones give none; more than ten are counted and ten named.
  compare.Base = &store;
  EXPECT_TRUE(CompareZoneNotices(store, {0, 1}, compare).empty());
  std::string wide = "W";
  // Twelve zones with names that Y20 lacks. Each row is its name and twelve commas, that is,
  // twelve empty cells. Against Y20's A, B and C, no zone is shared, so the count is 12 + 3 = 15.
  for (int z = 0; z < 12; ++z) wide += ",z" + std::to_string(z);
  wide += "\r\n";
  for (int z = 0; z < 12; ++z) wide += "z" + std::to_string(z) + std::string(12, ',') + "\r\n";
  const ODStore wideStore = StoreOf(wide);
  const std::vector<Notice> many = CompareZoneNotices(wideStore, {0}, compare);
  ASSERT_EQ(many.size(), 1u);
  EXPECT_EQ(many[0].Count, 15);
  EXPECT_EQ(many[0].Zones.size(), 10u);
  EXPECT_NE(NoticeLine(many[0]).find("」ほか）"), std::string::npos);
}

// MakeReport has to hand on the zone notices whichever report is asked for. Only Y20 is selected,
// so each method gives one notice, with the same zones A and D that CompareZoneNotices finds when
// called directly.
TEST(ComparisonTest, TheRequestGivesTheNotices) {
  const ODStore store = StoreOf(kODFile);
  const ODStore other = StoreOf(kOtherFile);
  ReportRequest request;
  request.ODFileLoaded = true;
  const ListContents contents = BuildListContents(store, GroupTable());
  request.Lists.OriginZones = Ticked(contents.ZoneNames, {"A"});
  request.Lists.DestZones = Ticked(contents.ZoneNames, {"B"});
  request.Options.SelectedDataSets = {true, false, false};
  request.Options.Compare.Base = &other;
  for (ReportMethod method : {ReportMethod::OD, ReportMethod::InOut, ReportMethod::ODTable}) {
    request.Method = method;
    const ReportResult r = MakeReport(store, GroupTable(), request);
    ASSERT_TRUE(r.Ok) << r.Warning;
    ASSERT_EQ(r.Notices.size(), 1u);
    EXPECT_EQ(r.Notices[0].Zones, (Names{"A", "D"}));
  }
}

}  // namespace
}  // namespace corvane
