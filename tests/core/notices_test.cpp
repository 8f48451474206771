// What a read says beside its result: the notices of an accepted file, and
// the details and hints of a rejected one. Each row is the smallest file
// that shows one kind or one hint; the lines are the planner's exact text.
#include "core/notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/group_table.h"
#include "core/od_reader.h"

namespace corvane {
namespace {

using Lines = std::vector<std::string>;

Lines NoticeTexts(const std::vector<Notice>& notices) {
  Lines lines;
  for (const Notice& notice : notices) lines.push_back(NoticeLine(notice));
  return lines;
}

struct NoticeCase {
  const char* name;
  std::string od;
  const char* groups;  // null: no group file
  Lines lines;
};

const NoticeCase kNotices[] = {
    {"text-cell: every cell off the diagonal is text",
     "R2,千代田区,港区,中央区,新宿区\r\n"
     "千代田区,0,x,-,abc\r\n港区,x,0,x,x\r\n中央区,x,x,0,１２\r\n新宿区,x,x,x,0\r\n",
     nullptr,
     {"「R2」: 数値でないセル 12 個を 0 として読みました（「千代田区」の行・「港区」の列「x」ほか）"}},
    {"text-cell in an own-zone column names its heading",
     "R2,Z1,,自地区内\r\nZ1,0,,x\r\n", nullptr,
     {"「R2」: 数値でないセル 1 個を 0 として読みました（「Z1」の行・「自地区内」の列「x」）"}},
    {"partial-number: a number followed by text, a quoted comma that groups nothing",
     "A,Z1,Z2,Z3\r\nZ1,0,12abc,5 人\r\nZ2,\"1,23\",0,0\r\nZ3,0,0,0\r\n", nullptr,
     {"「A」: 数値のあとに文字が続くセル 3 個を、先頭の数値として読みました（「Z1」の行・「Z2」の列「12abc」ほか）"}},
    {"rounded: the count and how far rounding moved the total",
     "A,Z1,Z2\r\nZ1,2.5,3.5\r\nZ2,1.25,0\r\n", nullptr,
     {"「A」: 小数のあるセル 3 個を整数に丸めました（丸めによる合計の増減 -0.25）"}},
    {"digit-group commas in quotes are a clean number",
     "A,Z1,Z2\r\nZ1,0,\"17,384\"\r\nZ2,\"1,234,567\",0\r\n", nullptr, {}},
    {"total-like-zone: a 合計 row and column, and a padded Total",
     "A,Z1,合計,\" Total\"\r\nZ1,1,1,1\r\n合計,1,1,1\r\n\" Total\",1,1,1\r\n", nullptr,
     {"「A」: 地区「合計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区「 Total」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります",
      "「A」: 地区名「［空白］Total」の前後に空白があります。空白のない「Total」とは一致しません"}},
    {"empty-data-set: a title line above the table",
     "令和2年 OD表\r\n\r\nA,Z1\r\nZ1,5\r\n", nullptr,
     {"「令和2年 OD表」: データ行がありません。集計表ではすべて 0 の行になります（表の上の題名の行かもしれません）"}},
    {"padded-name: a full-width space kept at the end",
     "A,Z1,港区　\r\nZ1,0,1\r\n港区　,1,0\r\n", nullptr,
     {"「A」: 地区名「港区［全角空白］」の前後に空白があります。空白のない「港区」とは一致しません"}},
    {"duplicate-zone: a name twice down and across",
     "A,Z1,Z2,Z1\r\nZ1,0,1,2\r\nZ2,1,0,1\r\nZ1,2,1,0\r\n", nullptr,
     {"「A」: 地区名「Z1」が縦に 2 回あります。集計には最初のものを使います"}},
    {"replaced-bytes: a Windows-31J lead byte without its second byte",
     "A,Z\x81\r\nZ\x81,1\r\n", nullptr,
     {"OD行列ファイル: 読めないバイト 2 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（1 行目、2 行目）"}},
    {"replaced-bytes in the group file",
     "A,Z1\r\nZ1,0\r\n", "zone,G\r\nZ1,1\r\nZ\x81,\r\n",
     {"グループ定義ファイル: 読めないバイト 1 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（3 行目）"}},
    {"group-zone-missing: suggestions by NFKC and white space, by one edit, none when two are one edit away",
     "A,世田谷区,中央区,ＡＢＣ,Z1,Z2\r\n世田谷区,0,0,0,0,0\r\n中央区,0,0,0,0,0\r\nＡＢＣ,0,0,0,0,0\r\n"
     "Z1,0,0,0,0,0\r\nZ2,0,0,0,0,0\r\n",
     "地区,西部\r\n世田ヶ谷区,1\r\n中央区　,1\r\nABC,1\r\nZ3,1\r\nZ1,1\r\n",
     {"グループ「西部」の「世田ヶ谷区」は OD行列ファイルのどのデータセットにもありません（「世田谷区」のことでしょうか）",
      "グループ「西部」の「中央区［全角空白］」は OD行列ファイルのどのデータセットにもありません（「中央区」のことでしょうか）",
      "グループ「西部」の「ABC」は OD行列ファイルのどのデータセットにもありません（「ＡＢＣ」のことでしょうか）",
      "グループ「西部」の「Z3」は OD行列ファイルのどのデータセットにもありません"}},
    {"group-no-zone: a group from another file, and a group without members",
     "A,Z1\r\nZ1,0\r\n", "地区,北部,南部,\r\nZ1,,1\r\nY9,1,1\r\n",
     {"グループ「北部」の地区は、どれも OD行列ファイルにありません",
      "グループ「北部」の「Y9」は OD行列ファイルのどのデータセットにもありません",
      "グループ「南部」の「Y9」は OD行列ファイルのどのデータセットにもありません",
      "グループ「」の地区は、どれも OD行列ファイルにありません"}},
};

TEST(NoticesTest, EachKindOnItsFixture) {
  for (const NoticeCase& c : kNotices) {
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
  }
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisibleName(c.name), c.shown);
  }
}

struct FailureCase {
  const char* name;
  std::string od;
  std::string details;
  bool longTable;
};

std::string Utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

const FailureCase kFailures[] = {
    {"counts differ: both counts and the names on one side only",
     "P,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n",
     "「P」: 縦 3 地区、横 2 地区。縦だけにある地区: 「Z3」。横だけにある地区: なし\r\n", false},
    {"names out of step: the first position and the invisible difference",
     "Q,港区,Z2\r\n港区　,0,1\r\nZ2,1,0\r\n",
     "「Q」: 1 番目の地区名が違います。縦「港区［全角空白］」、横「港区」\r\n", false},
    // The names read from UTF-16 bytes mean nothing: the hint alone.
    {"UTF-16 hint", Utf16le("A,Z1\r\nZ1,0\r\n"),
     "UTF-16 のテキストです。CSV（UTF-8 または Shift_JIS）で保存し直してください。\r\n", false},
    {"TAB-separated hint", "A\tZ1\tZ2\r\nZ1\t0\t1\r\nZ2\t1\t0\r\n",
     "「A\tZ1\tZ2」: 縦 2 地区、横 0 地区。縦だけにある地区: 「Z1［タブ］0［タブ］1」、「Z2［タブ］1［タブ］0」。横だけにある地区: なし\r\n"
     "タブ区切りのテキストのようです。カンマ区切りの CSV で保存し直してください。\r\n", false},
    {"empty corner cell hint", ",Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\n",
     "「Z1」: 縦 1 地区、横 2 地区。縦だけにある地区: 「Z2」。横だけにある地区: 「0」、「1」\r\n"
     "「Z1」: 1 番目の地区名が違います。縦「Z2」、横「0」\r\n"
     "先頭のセル（データセット名）が空です。\r\n", false},
    {"long table hint",
     "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ2,Z1,4\r\nZ2,Z2,6\r\n",
     "「origin」: 縦 4 地区、横 2 地区。縦だけにある地区: 「Z1」、「Z2」。横だけにある地区: 「destination」、「trips」\r\n"
     "「origin」: 1 番目の地区名が違います。縦「Z1」、横「destination」\r\n"
     "縦持ち（発地,着地,値）の表のようです。縦持ちの表として読み込めます。\r\n", true},
};

TEST(NoticesTest, FailedReadSaysWhatToFix) {
  for (const FailureCase& c : kFailures) {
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

}  // namespace
}  // namespace corvane
