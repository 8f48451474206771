#include "core/formats/group_reader.h"
#include "core/store/group_table.h"
#include "core/store/notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using Members = std::vector<std::vector<int32_t>>;  // per group, the member zone positions

// members is indexed by group first, and its numbers are positions in zones, ascending because
// Contents walks the zones in order. The defaulted comparison covers all three vectors, so names
// in another order fail a test too.
struct Table {
  Names groups;
  Names zones;
  Members members;
  bool operator==(const Table&) const = default;
};

// gtest prints both tables through this operator when a comparison fails. The brackets keep an
// empty name visible as [].
std::ostream& operator<<(std::ostream& os, const Table& t) {
  os << "groups:";
  for (const auto& g : t.groups) os << " [" << g << "]";
  os << " zones:";
  for (const auto& z : t.zones) os << " [" << z << "]";
  os << " members:";
  for (const auto& m : t.members) {
    os << " {";
    for (int32_t z : m) os << " " << z;
    os << " }";
  }
  return os;
}

// The table as plain values.
Table Contents(const GroupTable& table) {
  Table t{table.GroupNames, table.GroupZoneNames, {}};
  for (int32_t g = 0; g < table.GroupCount(); ++g) {
    // The list is added before any zone is looked at, so a group without members still has one:
    // the header "h,A,B" alone gives {{}, {}}, not {}.
    t.members.emplace_back();
    for (int32_t z = 0; z < table.GroupZoneCount(); ++z) {
      if (table.Member(g, z)) t.members.back().push_back(z);
    }
  }
  return t;
}

// The checks are EXPECT, since ASSERT returns without a value and does not compile in a function
// that returns a Table. After a failed read the caller's comparison still runs.
Table Read(const std::string& text) {
  GroupTable table;
  MemoryByteSource source(text);
  const ReadResult outcome = ReadGroupDefSource(source, table);
  EXPECT_TRUE(outcome.Ok());
  EXPECT_EQ(outcome.Message, "");
  return Contents(table);
}

struct ReadCase {
  const char* name;
  std::string text;
  Table table;
};

// In the first case Z3,0,1,1 puts Z3 (position 2) into both groups: "0" is a non-empty field like
// any other, and the last 1 has no group above it. With Z1 in North and Z2 in South this gives {0,
// 2} and {1, 2}.
const ReadCase kCases[] = {
    {"any non-empty field is membership, extra fields ignored",
     "any text,North,South\r\nZ1,1,\r\nZ2,,x\r\nZ3,0,1,1\r\n",
     {{"North", "South"}, {"Z1", "Z2", "Z3"}, {{0, 2}, {1, 2}}}},
    {"last line without a line end counts", "h,G\r\nZ1,1", {{"G"}, {"Z1"}, {{0}}}},
    {"empty lines before, between and after are skipped", "\r\n\r\nh,G\r\n\r\nZ1,1\r\n\r\nZ2,1\r\n\r\n",
     {{"G"}, {"Z1", "Z2"}, {{0, 1}}}},
    {"LF-only file", "h,G\n\nZ1,1\nZ2,\n", {{"G"}, {"Z1", "Z2"}, {{0}}}},
    {"only empty lines", "\r\n\r\n\r\n", {}},
    {"zero-byte file", "", {}},
    {"header only: groups without members", "h,A,B\r\n", {{"A", "B"}, {}, {{}, {}}}},
    {"spaces-only line is a zone with an empty name", "h,G\r\n   \r\nZ1,1\r\n", {{"G"}, {"", "Z1"}, {{1}}}},
    {"commas-only line is a zone with an empty name", "h,G,H\r\n,,,\r\n", {{"G", "H"}, {""}, {{}, {}}}},
    {"commas-only header gives groups with empty names", ",,\r\nZ1,1,1\r\n", {{"", ""}, {"Z1"}, {{0}, {0}}}},
    {"header ending in a comma adds an empty-named group", "h,A,\r\nZ1,,1\r\n", {{"A", ""}, {"Z1"}, {{}, {0}}}},
    {"spaces-only membership field is empty", "h,G\r\nZ1,   \r\n", {{"G"}, {"Z1"}, {{}}}},
    {"quoted single space is membership", "h,G\r\nZ1,\" \"\r\n", {{"G"}, {"Z1"}, {{0}}}},
    {"shorter member line leaves later groups out", "h,A,B,C\r\nZ1,1\r\n", {{"A", "B", "C"}, {"Z1"}, {{0}, {}, {}}}},
    {"unclosed quote in field 0 is still a zone", "h,G\r\n\"Z1,1\r\nZ2,1\r\n", {{"G"}, {"", "Z2"}, {{1}}}},
    {"repeated zone names are kept", "h,G\r\nZ1,1\r\nZ1,1\r\n", {{"G"}, {"Z1", "Z1"}, {{0, 1}}}},
    {"header of one field gives no group, member lines are zones", "zones\r\nZ1,1\r\nZ2\r\n", {{}, {"Z1", "Z2"}, {}}},
    {"UTF-8 byte-order mark is skipped", "\xEF\xBB\xBFh,北部\r\n中央区,1\r\n", {{"北部"}, {"中央区"}, {{0}}}},
};

TEST(GroupTableTest, ReadsGroupsZonesAndMemberships) {
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text), c.table) << "text: " << c.text;
  }
}

// A file of many thousand member lines is read in runs of lines on
// several threads: the zones, the memberships and what the marks say are
// those of the file as a whole, wherever a run starts.
TEST(GroupTableTest, ManyLinesReadAsOne) {
  struct Case {
    const char* name;
    std::string (*mark)(int i, int g);  // zone i's cell in group g; "" for none
    bool yesNo;                         // ○ is a membership, × is none
    std::string notices;
  } const cases[] = {
      // ○ and × in every run: × is no membership, counted over the file.
      {"yes and no marks", [](int i, int g) { return std::string((i + g) % 3 == 0 ? "○" : "×"); }, true,
       "group-marks × 50000;"},
      // 1 and empty cells up to the last lines, which bring ten more
      // texts: too many to read any as "not a member".
      {"more texts in the last run alone",
       [](int i, int g) {
         return i >= 24990 && g == 0 ? "t" + std::to_string(i % 10) : std::string((i + g) % 2 == 0 ? "1" : "");
       },
       false, ""},
      // × only in the last run, after 1 everywhere: two marks, one of each
      // kind, so × is none even there.
      {"a no mark in the last run alone", [](int i, int g) { return std::string(i >= 24990 && g == 1 ? "×" : (i + g) % 2 == 0 ? "1" : ""); },
       false, "group-marks × 10;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "zone,A,B,C\r\n";
    Table want{{"A", "B", "C"}, {}, {{}, {}, {}}};
    for (int i = 0; i < 25000; ++i) {
      // Zone z7 on a second line too, far from its first.
      const std::string zone = i == 21000 ? "z7" : "z" + std::to_string(i);
      text += zone;
      want.zones.push_back(zone);
      for (int g = 0; g < 3; ++g) {
        const std::string cell = c.mark(i, g);
        text += "," + cell;
        if (!cell.empty() && cell != "×" && (!c.yesNo || cell == "○")) want.members[static_cast<size_t>(g)].push_back(i);
      }
      text += "\r\n";
    }
    GroupTable table;
    MemoryByteSource source(text);
    const ReadResult outcome = ReadGroupDefSource(source, table);
    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(Contents(table), want);
    std::string notices;
    for (const Notice& notice : outcome.Notices) {
      notices += std::string(NoticeKindId(notice.Kind)) + " " + notice.Text.value_or("") + " " +
                 std::to_string(notice.Count.value_or(0)) + ";";
    }
    EXPECT_EQ(notices, c.notices);
  }
}

TEST(GroupTableTest, KeepsEveryZoneInFileOrder) {
  // 250 member lines: zone i belongs to group 0 when i is even, to group 1 always.
  std::string text = "h,Even,All\r\n";
  Table expected{{"Even", "All"}, {}, {{}, {}}};
  for (int32_t i = 0; i < 250; ++i) {
    // Gives Z0,1,1 and then Z1,,1; the empty field keeps odd zones out of group 0, which ends with
    // 125 members against 250.
    text += "Z" + std::to_string(i) + (i % 2 == 0 ? ",1,1\r\n" : ",,1\r\n");
    expected.zones.push_back("Z" + std::to_string(i));
    if (i % 2 == 0) expected.members[0].push_back(i);
    expected.members[1].push_back(i);
  }
  EXPECT_EQ(Read(text), expected);
}

TEST(GroupTableTest, SecondReadLeavesNothingOfTheFirst) {
  GroupTable table;
  MemoryByteSource first("h,A,B\r\nZ1,1,1\r\nZ2,1,1\r\n");
  ASSERT_TRUE(ReadGroupDefSource(first, table).Ok());
  // Fewer groups, fewer zones and no membership, so a leftover of any of the three would show in
  // the comparison.
  MemoryByteSource second("h,C\r\nZ9,\r\n");
  ASSERT_TRUE(ReadGroupDefSource(second, table).Ok());
  EXPECT_EQ(Contents(table), (Table{{"C"}, {"Z9"}, {{}}}));
}

TEST(GroupTableTest, ReadsWindows31JFile) {
  GroupTable table;
  const ReadResult outcome = ReadGroupDefFile(CORVANE_TEST_DATA_DIR "/groups_cp932.csv", table);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  EXPECT_EQ(Contents(table), (Table{{"都心", "北部"}, {"中央区", "北区"}, {{0}, {1}}}));
}

TEST(GroupTableTest, FileThatCannotBeOpenedGivesMessageAndEmptyTable) {
  GroupTable table;
  // The table is filled first; otherwise the empty table expected at the end would not show that
  // the failed read cleared it.
  MemoryByteSource old("h,A\r\nZ1,1\r\n");
  ASSERT_TRUE(ReadGroupDefSource(old, table).Ok());
  const std::string path = CORVANE_TEST_DATA_DIR "/no such groups.csv";
  const ReadResult outcome = ReadGroupDefFile(path, table);
  EXPECT_FALSE(outcome.Ok());
  EXPECT_EQ(outcome.Status, ReadStatus::Unreadable);
  EXPECT_EQ(outcome.Message, "ファイルを開けません。\r\n" + path + ": ファイルまたはフォルダーが見つかりません。\r\n");
  EXPECT_EQ(Contents(table), Table{});
}

}  // namespace
}  // namespace corvane
