// What a read says beside its result: the notices of an accepted file, and
// the details and hints of a rejected one. Each row is the smallest file
// that shows one kind or one hint; the lines are the planner's exact text.
#include "core/notices/notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/group_reader.h"
#include "core/formats/od_reader.h"
#include "core/store/group_table.h"
#include "notice_fixtures.h"

namespace corvane {
namespace {

using fixtures::kFailures;
using fixtures::kNotices;
using fixtures::Lines;

Lines NoticeTexts(const std::vector<Notice>& notices) {
  Lines lines;
  for (const Notice& notice : notices) lines.push_back(NoticeLine(notice));
  return lines;
}


TEST(NoticesTest, EachKindOnItsFixture) {
  for (const fixtures::NoticeCase& c : kNotices) {
    SCOPED_TRACE(c.name);
    MemoryByteSource odSource(c.od);
    ODStore store;
    ReadResult read = ReadODSource(odSource, store);
    ASSERT_TRUE(read.Ok()) << read.Message;
    std::vector<Notice> notices = read.Notices;
    if (c.groups != nullptr) {
      MemoryByteSource groupSource(c.groups);
      GroupTable groups;
      const ReadResult groupRead = ReadGroupDefSource(groupSource, groups);
      ASSERT_TRUE(groupRead.Ok());
      notices.insert(notices.end(), groupRead.Notices.begin(), groupRead.Notices.end());
      const std::vector<Notice> more = CheckGroupZones(store, groups);
      notices.insert(notices.end(), more.begin(), more.end());
    }
    EXPECT_EQ(NoticeTexts(notices), c.lines);
    // Read in pieces on several threads, the file gives the same notices.
    ODStore split;
    ReadOptions pieces;
    pieces.Threads = 3;
    pieces.ChunkBytes = 7;
    const ReadResult splitRead = ReadODSource(odSource, split, pieces);
    EXPECT_EQ(NoticeTexts(splitRead.Notices), NoticeTexts(read.Notices));
  }
}

// Enough names that some share a place in the duplicate search: every name
// of the first half comes again in the second, so each is told once, in
// order, and no two different names are taken for one.
TEST(NoticesTest, EveryRepeatedNameAmongMany) {
  constexpr int kNames = 300;
  std::string header = "A";
  for (int pass = 0; pass < 2; ++pass) {
    for (int z = 0; z < kNames; ++z) header += ",Z" + std::to_string(z);
  }
  std::string row;
  for (int c = 0; c < 2 * kNames; ++c) row += ",0";
  std::string od = header + "\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    for (int z = 0; z < kNames; ++z) od += "Z" + std::to_string(z) + row + "\r\n";
  }
  MemoryByteSource source(od);
  ODStore store;
  const ReadResult read = ReadODSource(source, store);
  ASSERT_TRUE(read.Ok()) << read.Message;
  Lines expected;
  for (int z = 0; z < kNames; ++z) {
    expected.push_back("「A」: 地区名「Z" + std::to_string(z) + "」が縦に 2 回あります。集計には最初のものを使います");
  }
  EXPECT_EQ(NoticeTexts(read.Notices), expected);
}

TEST(NoticesTest, CleanFilesGiveNone) {
  for (const char* file : {"od_cp932_crlf.csv", "od_utf8_bom.csv", "od_utf8_lf.csv", "window_od.csv"}) {
    SCOPED_TRACE(file);
    ODStore store;
    const ReadResult read = ReadODFile(std::string(CORVANE_TEST_DATA_DIR) + "/" + file, store);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(NoticeTexts(read.Notices), Lines());
  }
  ODStore store;
  GroupTable groups;
  ASSERT_TRUE(ReadODFile(std::string(CORVANE_SAMPLES_DIR) + "/od_sample.csv", store).Ok());
  ASSERT_TRUE(ReadGroupDefFile(std::string(CORVANE_SAMPLES_DIR) + "/groups_sample.csv", groups).Ok());
  EXPECT_EQ(NoticeTexts(CheckGroupZones(store, groups)), Lines());
}

TEST(NoticesTest, PlacesAndCountsBehindTheLine) {
  // Seven text cells: the first five places are kept, in file order, and
  // the own-zone cell counts like any other.
  MemoryByteSource source("A,Z1,Z2,Z3,,自地区内\r\nZ1,a,b,c,,d\r\nZ2,e,f,g,,h\r\nZ3,0,0,0,,0\r\n");
  ODStore store;
  ReadOptions split;
  split.Threads = 3;
  split.ChunkBytes = 7;  // the places come together in file order all the same
  const ReadResult read = ReadODSource(source, store, split);
  ASSERT_EQ(read.Notices.size(), 1u);
  const Notice& notice = read.Notices[0];
  EXPECT_EQ(NoticeKindId(notice.Kind), "text-cell");
  EXPECT_EQ(notice.Count, 8);
  std::vector<std::string> places;
  for (const NoticePlace& p : notice.Places) places.push_back(p.Row + "/" + p.Column + "/" + p.Text);
  EXPECT_EQ(places, (std::vector<std::string>{"Z1/Z1/a", "Z1/Z2/b", "Z1/Z3/c", "Z1/自地区内/d", "Z2/Z1/e"}));
  EXPECT_EQ(notice.Row, "Z1");
  EXPECT_EQ(notice.Column, "Z1");
  EXPECT_EQ(notice.Text, "a");
}

TEST(NoticesTest, SummaryShowsTenThenTheRest) {
  std::vector<Notice> notices(12);
  for (size_t i = 0; i < notices.size(); ++i) {
    notices[i].Kind = NoticeKind::EmptyDataSet;
    notices[i].DataSet = "D" + std::to_string(i);
  }
  const std::string summary = NoticeSummary(notices);
  EXPECT_NE(summary.find("「D9」"), std::string::npos);
  EXPECT_EQ(summary.find("「D10」"), std::string::npos);
  const std::string rest = "\r\nほか 2 件\r\n";
  ASSERT_GT(summary.size(), rest.size());
  EXPECT_EQ(summary.substr(summary.size() - rest.size()), rest);
  EXPECT_EQ(NoticeLines(notices).find("ほか"), std::string::npos);  // every line, no summary
}

// A file that changed while it was read can leave invalid UTF-8 in names;
// the line shown and printed is valid all the same.
TEST(NoticesTest, LineOfInvalidNameIsValidUtf8) {
  Notice notice;
  notice.Kind = NoticeKind::EmptyDataSet;
  notice.DataSet = "A\xFF";
  EXPECT_EQ(NoticeLine(notice).substr(0, 10), "「A\xEF\xBF\xBD」");
}

TEST(NoticesTest, VisibleNameShowsWhatCannotBeSeen) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"港区", "港区"},
      {"港区\u3000", "港区［全角空白］"},
      {" 港 区 ", "［空白］港 区［空白］"},  // a space inside shows as a gap
      {"港\t区", "港［タブ］区"},
      {"港\u200B区", "港［U+200B］区"},
      {"\u00A0港区", "［U+00A0］港区"},
      {"\u0085港区", "［U+0085］港区"},
      // bytes that are no UTF-8 show as U+FFFD, not as the code point
      // they would stand for (a C1 control, an overlong space)
      {"\x85港区", "\uFFFD港区"},
      {"\xE0\x80\xA0港区", "\uFFFD\uFFFD\uFFFD港区"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisibleName(c.name), c.shown);
  }
}

TEST(NoticesTest, TotalWordsWithTheirSpacesBracketsAndUnits) {
  const struct {
    const char* text;
    bool total;
  } cases[] = {
      {"合計", true},          {"合　計", true},        {"TOTAL", true},       {"（市計）", true},
      {"【区計】", true},      {"東京都計", true},      {"県内計", true},
      // a unit or a note in brackets after the word
      {"合計（人）", true},    {"総数(人)", true},      {"計 (千人)", true},   {"Total (trips)", true},
      {"（市計）（人）", true}, {"区部計【千人】", true},
      {"合計人", false},       {"千代田区", false},     {"計画地区", false},   {"市(人)", false},
      {"(人)", false},         {"設計(A)", false},      {"subtotal", false},
      // the Latin words in brackets and spaces; codes and marks without a letter
      {"(sum)", true},         {" Sum ", true},         {"53390259", false},   {"(123)", false},
      {"@[", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsTotalWord(c.text), c.total);
  }
}

// Bytes that are no UTF-8 (a file that changed while it was read) are no
// characters: a lone 0xA0 is no no-break space, an overlong form of a space
// no space, so neither pads a name.
TEST(NoticesTest, InvalidBytesDoNotPadAName) {
  for (const std::string name : {"\xA0港", "\xE0\x80\xA0港", "港\xE0\x80\xA0", "港\xC0\xA0"}) {
    SCOPED_TRACE(name);
    ODStore store;
    store.RowNames = store.ColNames = {name, "x"};
    DataSetInfo d;
    d.Name = "A";
    d.RowCount = d.ColCount = 2;
    d.CellCount = 4;
    store.DataSets = {d};
    store.Flows.assign(4, 0);
    store.IntraFlows.assign(2, 0);
    std::vector<Notice> notices;
    AppendNameNotices(store, 0, notices);
    EXPECT_TRUE(notices.empty()) << NoticeLines(notices);
  }
}

TEST(NoticesTest, FailedReadSaysWhatToFix) {
  for (const fixtures::FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.od);
    ODStore store;
    const ReadResult read = ReadODSource(source, store);
    ASSERT_EQ(read.Status, ReadStatus::Rejected);
    EXPECT_EQ(read.Details, c.details);
    EXPECT_EQ(read.LooksLikeLongTable, c.longTable);
    EXPECT_TRUE(read.Notices.empty());
    // The message lines stay as they were and come first.
    EXPECT_EQ(read.MessageWithDetails(), read.Message + "\r\n" + c.details);
  }
}

// On screen: the OD file's notices first, and a group's missing members in
// one line when there are several, save those with a suggestion.
TEST(NoticesTest, ForReadingGroupsMissingMembersAndPutsTheODFileFirst) {
  const auto missing = [](const char* group, const char* member, const char* suggestion = nullptr) {
    Notice notice;
    notice.Kind = NoticeKind::GroupZoneMissing;
    notice.File = NoticeFile::Groups;
    notice.Group = group;
    notice.Text = member;
    if (suggestion != nullptr) notice.Suggestion = suggestion;
    return notice;
  };
  Notice empty;
  empty.Kind = NoticeKind::EmptyDataSet;
  empty.DataSet = "R2";
  std::vector<Notice> notices = {missing("G1", "a"), missing("G2", "x"), missing("G1", "b"), missing("G1", "c", "C"),
                                 missing("G1", "d"), missing("G1", "e"), empty};
  std::string lines;
  for (const Notice& notice : NoticesForReading(notices)) lines += NoticeLine(notice) + "\n";
  EXPECT_EQ(lines, NoticeLine(empty) + "\n" +
                       "グループ「G1」の 4 地区が OD 行列ファイルにありません（「a」「b」「d」ほか）\n" +
                       NoticeLine(missing("G2", "x")) + "\n" + NoticeLine(missing("G1", "c", "C")) + "\n");
  // Exactly as many as are named: no ほか.
  notices = {missing("G1", "a"), missing("G1", "b")};
  ASSERT_EQ(NoticesForReading(notices).size(), 1u);
  EXPECT_EQ(NoticeLine(NoticesForReading(notices)[0]), "グループ「G1」の 2 地区が OD 行列ファイルにありません（「a」「b」）");
}

}  // namespace
}  // namespace corvane
