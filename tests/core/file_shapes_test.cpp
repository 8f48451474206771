// Files in the shapes planners keep them: one small fixture per shape, with
// the totals it must give (worked out by hand in the comments) and the
// notices it must raise, read the way the window and the command line read.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/formats/group_reader.h"
#include "core/formats/od_formats.h"
#include "core/notices/notices.h"
#include "core/store/group_table.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

using Lines = std::vector<std::string>;

// The text as UTF-16 with its byte-order mark; the text is UTF-8.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::u32string points;
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, i);
    points += c.Code;
    i += c.Length;
  }
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (char32_t c : points) {
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

Lines NoticeTexts(const std::vector<Notice>& notices) {
  Lines lines;
  for (const Notice& notice : notices) lines.push_back(NoticeLine(notice));
  return lines;
}

ReadResult ReadOD(const std::string& bytes, ODStore& store, ODFormat format = ODFormat::Auto) {
  MemoryByteSource source(bytes);
  ODInputChoice choice;
  choice.Format = format;
  return ReadODSourceAs(source, "", store, choice);
}

// Every flow of every data set with the own-zone flows: what reports of
// all zones to all zones give, added up.
int64_t Total(const ODStore& store) {
  return std::accumulate(store.Flows.begin(), store.Flows.end(), int64_t{0}) +
         std::accumulate(store.IntraFlows.begin(), store.IntraFlows.end(), int64_t{0});
}

// Matrix files: the total and the notices.
struct MatrixCase {
  const char* name;
  std::string bytes;
  int64_t total;
  Lines notices;
};

const std::string kPlain = "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n";  // 1 + 2 + 3 + 4 = 10
const std::string kTabs = "A\tZ1\tZ2\r\nZ1\t1\t2\r\nZ2\t3\t4\r\n";

const MatrixCase kMatrices[] = {
    {"comma-separated, for the others to match", kPlain, 10, {}},
    {"TAB-separated", kTabs, 10, {}},
    // 1,000 is one cell: 1000 + 2 + 3 + 4
    {"TAB-separated with a digit group and a title line", "表1\r\n\r\nA\tZ1\tZ2\r\nZ1\t1,000\t2\r\nZ2\t3\t4\r\n",
     1009, {"「表1」: データ行がありません。集計表ではすべて 0 の行になります（表の上の題名の行かもしれません）"}},
    {"UTF-16LE, TAB-separated (Excel's Unicode text)", Utf16("A\t千代田区\t港区\r\n千代田区\t1\t2\r\n港区\t3\t4\r\n", false), 10,
     {}},
    {"UTF-16BE, comma-separated", Utf16(kPlain, true), 10, {}},
    // (−2) + (−3) off the diagonal, 12 + 0 in the own-zone column = 7
    {"number forms and a suppressed cell", "A,Z1,Z2,,自地区内\r\nZ1,1,▲2,,１２\r\nZ2,△３,X,,0\r\n", 7,
     {"「A」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 3 個を数として読みました（「Z1」の行・「Z2」の列「▲2」ほか）",
      "「A」: 秘匿などの記号（X、*、…）だけのセル 1 個を 0 として読みました（「Z2」の行・「Z2」の列「X」）"}},
    // Windows-31J: １２ and ▲５ and … : 12 + (−5) + 0 + 4 = 11
    {"number forms in Windows-31J", "A,Z1,Z2\r\nZ1,\x82\x50\x82\x51,\x81\xA3\x82\x54\r\nZ2,\x81\x63,4\r\n", 11,
     {"「A」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 2 個を数として読みました（「Z1」の行・「Z1」の列「１２」ほか）",
      "「A」: 秘匿などの記号（X、*、…）だけのセル 1 個を 0 として読みました（「Z2」の行・「Z1」の列「…」）"}},
    // 2 + 3, the dashes 0
    {"dashes for zero", "A,Z1,Z2\r\nZ1,-,2\r\nZ2,3,ー\r\n\r\nB,Z1,Z2\r\nZ1,－,0\r\nZ2,0,0\r\n", 5,
     {"「A」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 2 個を数として読みました（「Z1」の行・「Z1」の列「-」ほか）",
      "「B」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 1 個を数として読みました（「Z1」の行・「Z1」の列「－」）"}},
    // A total with its unit is no zone of its own.
    {"total words with a unit", "A,Z1,計 (千人)\r\nZ1,1,1\r\n計 (千人),1,0\r\n", 3,
     {"「A」: 地区「計 (千人)」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります"}},
    // 2 + 3 off the diagonal, 5 + 7 in the own-zone column = 17
    {"an own-zone column headed 備考", "A,Z1,Z2,,備考\r\nZ1,0,2,,5\r\nZ2,3,0,,7\r\n", 17,
     {"「A」: 「備考」の列を自地区内移動数の列として読みました"}},
    {"an own-zone column headed 内々", "A,Z1,Z2,,内々\r\nZ1,0,2,,5\r\nZ2,3,0,,7\r\n", 17, {}},
    {"an own-zone column headed Intrazonal trips", "A,Z1,Z2,,Intrazonal trips\r\nZ1,0,2,,5\r\nZ2,3,0,,7\r\n", 17, {}},
    {"zones with a code prefix", "A,:0241,:0242\r\n:0241,1,2\r\n:0242,3,4\r\n", 10,
     {"地区名 2 個がすべて「:0241」のようにコードを含む形です。名前はそのまま読みました（縦持ちの表なら --zone-key code でコードを地区にできます）"}},
    {"zones of a code and a name", "A,13101_千代田区,13102_中央区\r\n13101_千代田区,1,2\r\n13102_中央区,3,4\r\n", 10,
     {"地区名 2 個がすべて「13101_千代田区」のようにコードを含む形です。名前はそのまま読みました（縦持ちの表なら --zone-key code でコードを地区にできます）"}},
    {"codes alone are clean", "A,0241,0242\r\n0241,1,2\r\n0242,3,4\r\n", 10, {}},
    // Four zones where two were meant: 1 + 2 + 3 + 4 all the same.
    {"zones with and without leading zeros",
     "A,01101,1101,13101,13101.0\r\n01101,0,1,0,0\r\n1101,2,0,0,0\r\n13101,0,0,0,3\r\n13101.0,0,0,4,0\r\n", 10,
     {"地区「01101」と「1101」は、先頭の 0・末尾の .0・全角と半角・前後の空白だけが違います。同じ地区なら、どちらかの書き方にそろえてください",
      "地区「13101」と「13101.0」は、先頭の 0・末尾の .0・全角と半角・前後の空白だけが違います。同じ地区なら、どちらかの書き方にそろえてください"}},
    // 10 in A, 4 in B
    {"zones apart by width alone, in a later data set", kPlain + "\r\nB,Ｚ1,Z2\r\nＺ1,1,1\r\nZ2,1,1\r\n", 14,
     {"地区「Z1」と「Ｚ1」は、先頭の 0・末尾の .0・全角と半角・前後の空白だけが違います。同じ地区なら、どちらかの書き方にそろえてください"}},
};

TEST(FileShapesTest, MatrixFilesGiveTheirTotalsAndNotices) {
  for (const MatrixCase& c : kMatrices) {
    SCOPED_TRACE(c.name);
    ODStore store;
    const ReadResult read = ReadOD(c.bytes, store);
    ASSERT_TRUE(read.Ok()) << read.MessageWithDetails();
    EXPECT_EQ(Total(store), c.total);
    EXPECT_EQ(NoticeTexts(read.Notices), c.notices);
  }
}

TEST(FileShapesTest, LongTablesInUtf16) {
  // a→b 5, b→a 7, a→a 1: 13.
  const std::string text = "発地,着地,人数\r\na,b,5\r\nb,a,7\r\na,a,1\r\n";
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "BE" : "LE");
    ODStore store;
    const ReadResult read = ReadOD(Utf16(text, bigEndian), store, ODFormat::Long);
    ASSERT_TRUE(read.Ok()) << read.MessageWithDetails();
    EXPECT_EQ(store.DataSets.at(0).Name, "人数");
    EXPECT_EQ(Total(store), 13);
    EXPECT_EQ(NoticeTexts(read.Notices), Lines{});
  }
}

// Without --od-format, a long table is read as one once the matrix read
// fails. A table sorted by one side repeats no name of the other side for
// as many lines as there are zones, so a repeat on either side is enough;
// headings that name the origin and the destination are enough too, above
// a few lines, under a title or after R's row numbers.
TEST(FileShapesTest, AutoReadsLongTablesSortedEitherWay) {
  const std::string asLong = "OD行列ファイルとしては読めないため、縦持ちの表として読みました";
  const struct {
    const char* name;
    std::string bytes;
    int64_t total;
    Lines notices;
  } cases[] = {
      {"sorted by origin, one origin", "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ1,Z3,4\r\n", 12, {asLong}},
      {"sorted by destination", "origin,destination,trips\r\nZ1,Z1,5\r\nZ2,Z1,3\r\nZ3,Z1,4\r\nZ1,Z2,1\r\n", 13, {asLong}},
      {"code and name columns over two lines",
       "発地コード,発地名,着地コード,着地名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n13101,池田町,01101,池田町,7\r\n", 12,
       {asLong}},
      {"R's write.csv", "\"\",\"発地\",\"着地\",\"値\"\n\"1\",\"a\",\"b\",5\n\"2\",\"b\",\"a\",3\n", 8, {asLong}},
      {"title and unit lines above the heading",
       "令和2年 OD表\r\n単位：トリップ\r\n発地,着地,値\r\na,b,5\r\nb,a,3\r\na,a,1\r\n", 9,
       {asLong, "題名・注記の行や先頭のセルが空の行 2 行を読み飛ばしました（1 行目、2 行目）"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ODStore store;
    const ReadResult read = ReadOD(c.bytes, store);
    ASSERT_TRUE(read.Ok()) << read.MessageWithDetails();
    EXPECT_EQ(Total(store), c.total);
    EXPECT_EQ(NoticeTexts(read.Notices), c.notices);
    // Read as a matrix file, the same file is refused with the hint.
    ODStore matrix;
    const ReadResult refused = ReadOD(c.bytes, matrix, ODFormat::Matrix);
    EXPECT_EQ(refused.Status, ReadStatus::Rejected);
    EXPECT_TRUE(refused.LooksLikeLongTable);
  }
}

// Chosen as a long table, a file shaped as a matrix file is left unread
// for the window to ask; long tables, whatever their layout, are read.
TEST(FileShapesTest, LongTableChoiceAsksFirstOfAMatrixFile) {
  const struct {
    const char* name;
    std::string bytes;
    bool matrix;
  } cases[] = {
      {"a matrix file", "2020年,中央区,北区,東区\r\n中央区,1,2,3\r\n北区,4,5,6\r\n東区,7,8,9\r\n", true},
      {"with its own-zone column, LF, after a blank line", "\n2025年,A,B,,自地区内\nA,0,1,,5\nB,2,0,,6\n", true},
      {"TAB-separated", "H\tA\tB\r\nA\t1\t2\r\nB\t3\t4\r\n", true},
      {"names differing below the heading", "H,A,B\r\nB,1,2\r\nA,3,4\r\n", false},
      {"a long table", "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ2,Z1,4\r\n", false},
      {"a stacked long table", "dataset,origin,destination,trips\r\n2020,Z1,Z2,5\r\n2020,Z2,Z1,3\r\n", false},
      {"a matrix of one zone", "H,A\r\nA,1\r\n", false},
      {"a matrix file in UTF-16", Utf16("H,A,B\r\nA,1,2\r\nB,3,4\r\n", false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksLikeMatrixFile(MemoryByteSource(c.bytes)), c.matrix);
    ODInputChoice choice;
    choice.Format = ODFormat::Long;
    choice.AskBeforeLong = true;
    ODStore store;
    const ReadResult read = ReadODSourceAs(MemoryByteSource(c.bytes), "", store, choice);
    EXPECT_EQ(read.LooksLikeMatrixFile, c.matrix);
    if (c.matrix) {
      EXPECT_EQ(read.Status, ReadStatus::Rejected);
      EXPECT_EQ(store.DataSetCount(), 0);
    }
  }
  // Without the question (the command line), the long table is read as asked.
  ODStore store;
  const ReadResult read = ReadOD("H,A,B\r\nA,1,2\r\nB,3,4\r\n", store, ODFormat::Long);
  EXPECT_FALSE(read.LooksLikeMatrixFile);
}

// Group members name a long table's zones by their codes or their names; a
// name two zones share stands for neither, and says so.
TEST(FileShapesTest, GroupMembersByTheZonesNames) {
  ODStore store;
  ASSERT_TRUE(ReadOD("発地コード,発地名,着地コード,着地名,人数\r\n01101,池田町,01102,中央区,5\r\n"
                     "13101,池田町,01101,池田町,7\r\n",
                     store, ODFormat::Long)
                  .Ok());
  MemoryByteSource source("地区,北,南\r\n中央区,1,\r\n13101,1,\r\n池田町,,1\r\n");
  GroupTable groups;
  ASSERT_TRUE(ReadGroupDefSource(source, groups).Ok());
  EXPECT_EQ(NoticeTexts(CheckGroupZones(store, groups)),
            (Lines{"グループ「南」の地区は、どれも OD行列ファイルにありません",
                   "グループ「南」の「池田町」は 2 地区（「01101」「13101」）の名称です。どの地区か決まらないため、グループに入れませんでした。コードで書いてください"}));
}

// Group files over one OD file whose rows total Z1 6, Z2 15, Z3 24.
const std::string kGroupOD = "A,Z1,Z2,Z3\r\nZ1,1,2,3\r\nZ2,4,5,6\r\nZ3,7,8,9\r\n";

struct GroupCase {
  const char* name;
  std::string bytes;
  GroupLayout layout;
  Lines groups;
  std::vector<int64_t> totals;  // of each group's rows, by hand
  Lines notices;                // of the read and of the check against the OD file
};

const GroupCase kGroups[] = {
    // 北 = Z1: 6; 南 = Z2 + Z3: 15 + 24 = 39. Read with 0 as a member,
    // both held every zone: 45 and 45.
    {"a 0/1 table", "地区,北,南\r\nZ1,1,0\r\nZ2,0,1\r\nZ3,0,1\r\n", GroupLayout::Auto, {"北", "南"}, {6, 39},
     {"グループ定義ファイル: 「0」のセル 3 個を「所属しない」として読みました"}},
    {"a ○/× table", "地区,北,南\r\nZ1,○,×\r\nZ2,×,○\r\nZ3,×,○\r\n", GroupLayout::Auto, {"北", "南"}, {6, 39},
     {"グループ定義ファイル: 「×」のセル 3 個を「所属しない」として読みました"}},
    {"TRUE/FALSE in UTF-16LE, TAB-separated", Utf16("地区\t北\t南\r\nZ1\tTRUE\tFALSE\r\nZ2\tFALSE\tTRUE\r\nZ3\tFALSE\tTRUE\r\n", false),
     GroupLayout::Auto, {"北", "南"}, {6, 39},
     {"グループ定義ファイル: 「FALSE」のセル 3 個を「所属しない」として読みました"}},
    // 0 alone, beside no "yes" mark, stays a member: 北 = Z1 + Z3: 30.
    {"0 as the only mark", "地区,北,南\r\nZ1,0,\r\nZ2,,\r\nZ3,0,\r\n", GroupLayout::Auto, {"北", "南"}, {30, 0},
     {"グループ定義ファイル: 「0」のセル 2 個は、印が「所属する」と「所属しない」の 2 種類だけではないため、所属として読みました",
      "グループ「南」の地区は、どれも OD行列ファイルにありません"}},
    // Three marks: 0 stays a member. 北 = Z1 + Z2: 21; 南 = all: 45.
    {"0 among other marks", "地区,北,南\r\nZ1,1,x\r\nZ2,0,1\r\nZ3,,1\r\n", GroupLayout::Auto, {"北", "南"}, {21, 45},
     {"グループ定義ファイル: 「0」のセル 1 個は、印が「所属する」と「所属しない」の 2 種類だけではないため、所属として読みました",
      "グループ「南」にすべての地区が入っています"}},
    // 都心 = Z1 + Z2: 21; 郊外 = Z2 + Z3: 39 (Z2 in both).
    {"a zone → group mapping", "地区,セクター\r\nZ1,都心\r\nZ2,郊外\r\nZ3,郊外\r\nZ2,都心\r\n", GroupLayout::Auto,
     {"都心", "郊外"}, {21, 39}, {}},
    // Sector numbers are no marks, though 1 is one.
    {"a mapping to sector numbers", "zone,sector\r\nZ1,1\r\nZ2,2\r\nZ3,3\r\n", GroupLayout::Auto, {"1", "2", "3"}, {6, 15, 24},
     {}},
    {"the mapping read as a table", "地区,セクター\r\nZ1,都心\r\nZ2,郊外\r\nZ3,郊外\r\n", GroupLayout::Table, {"セクター"}, {45},
     {"グループ「セクター」にすべての地区が入っています"}},
    {"a one-mark table read as a mapping", "地区,北\r\nZ1,1\r\nZ2,\r\nZ3,1\r\n", GroupLayout::Mapping, {"1"}, {30}, {}},
    // Without the label column: 北 = Z1: 6; 南 = Z2 + Z3: 39.
    {"code and name columns", "コード,名称,北,南\r\nZ1,千代田,1,\r\nZ2,港,,1\r\nZ3,中央,,1\r\n", GroupLayout::Auto, {"北", "南"},
     {6, 39}, {"グループ定義ファイル: 「名称」の列は地区の名称として読み飛ばし、「北」「南」をグループとして読みました"}},
    {"code and name columns of a mapping", "コード,地区名,ブロック\r\nZ1,千代田,A\r\nZ2,港,B\r\nZ3,中央,B\r\n", GroupLayout::Auto,
     {"A", "B"}, {6, 39}, {"グループ定義ファイル: 「地区名」の列は地区の名称として読み飛ばし、「ブロック」をグループとして読みました"}},
    // Codes and their names alone: no group, and the notice says so.
    {"a list of codes and names", "コード,名称\r\nZ1,千代田\r\nZ2,港\r\nZ3,中央\r\n", GroupLayout::Auto, {}, {},
     {"グループ定義ファイル: 「名称」の列は地区の名称として読み飛ばしました。グループとして読む列はありません"}},
    // A member spelt without its leading zero finds the OD zone.
    {"a member without its leading zero", "地区,北\r\n1,1\r\n", GroupLayout::Auto, {"北"}, {0},
     {"グループ「北」の地区は、どれも OD行列ファイルにありません",
      "グループ「北」の「1」は OD行列ファイルのどのデータセットにもありません（「0001」のことでしょうか）"}},
};

TEST(FileShapesTest, GroupFilesGiveTheirGroupsTotalsAndNotices) {
  for (const GroupCase& c : kGroups) {
    SCOPED_TRACE(c.name);
    ODStore store;
    const bool zeroLed = std::string(c.name).find("leading zero") != std::string::npos;
    ASSERT_TRUE(ReadOD(zeroLed ? "A,0001,0002\r\n0001,1,2\r\n0002,3,4\r\n" : kGroupOD, store).Ok());
    GroupTable groups;
    MemoryByteSource source(c.bytes);
    GroupReadOptions options;
    options.Layout = c.layout;
    const ReadResult read = ReadGroupDefSource(source, groups, options);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(groups.GroupNames, c.groups);
    std::vector<int64_t> totals;
    for (int32_t g = 0; g < groups.GroupCount(); ++g) {
      int64_t total = 0;
      for (int32_t z = 0; z < groups.GroupZoneCount(); ++z) {
        if (!groups.Member(g, z)) continue;
        const std::string& zone = groups.GroupZoneNames[static_cast<size_t>(z)];
        const DataSetInfo& d = store.DataSets[0];
        for (int32_t r = 0; r < d.RowCount; ++r) {
          if (store.RowNames[static_cast<size_t>(d.RowNameStart + r)] != zone) continue;
          for (int32_t k = 0; k < d.ColCount; ++k) total += store.Flows[CellIndex(d, r, k)];
          total += store.IntraFlows[static_cast<size_t>(d.RowNameStart + r)];
        }
      }
      totals.push_back(total);
    }
    EXPECT_EQ(totals, c.totals);
    std::vector<Notice> notices = read.Notices;
    const std::vector<Notice> between = CheckGroupZones(store, groups);
    notices.insert(notices.end(), between.begin(), between.end());
    EXPECT_EQ(NoticeTexts(notices), c.notices);
  }
}

TEST(FileShapesTest, MappingKeepsEachZoneOnceInOrder) {
  GroupTable groups;
  MemoryByteSource source("地区,セクター\r\nZ2,B\r\nZ1,A\r\nZ2,A\r\nZ3,\r\n");
  ASSERT_TRUE(ReadGroupDefSource(source, groups).Ok());
  EXPECT_EQ(groups.GroupNames, (Lines{"B", "A"}));
  EXPECT_EQ(groups.GroupZoneNames, (Lines{"Z2", "Z1", "Z3"}));
  EXPECT_EQ(groups.MemberFlags, (std::vector<std::vector<bool>>{{true, false, false}, {true, true, false}}));
}

TEST(FileShapesTest, GroupLayoutNames) {
  GroupLayout layout = GroupLayout::Auto;
  EXPECT_TRUE(ParseGroupLayout("mapping", layout));
  EXPECT_EQ(layout, GroupLayout::Mapping);
  EXPECT_TRUE(ParseGroupLayout("table", layout));
  EXPECT_EQ(layout, GroupLayout::Table);
  EXPECT_TRUE(ParseGroupLayout("auto", layout));
  EXPECT_EQ(layout, GroupLayout::Auto);
  EXPECT_TRUE(ParseGroupLayout("Mapping", layout));  // as every option's value, in any case
  EXPECT_EQ(layout, GroupLayout::Mapping);
  EXPECT_FALSE(ParseGroupLayout("map", layout));
  EXPECT_EQ(layout, GroupLayout::Mapping);
}

}  // namespace
}  // namespace corvane
