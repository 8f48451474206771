#include "core/formats/long_table_reader.h"
#include "core/notices/notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/cell_number.h"
#include "core/text/split_fields.h"
#include "same_store.h"

namespace corvane {
namespace {

// Keeps the store beside the outcome, so that a test can look at the data as well as at the
// message and notices of the same read.
struct Read {
  ODStore Store;
  ReadResult Outcome;
};

// By default the layout is found from the heading and one thread reads the text; tests of
// splitting pass their own thread count and chunk size.
Read ReadLong(const std::string& text, LongLayout layout = LongLayout::Auto, int threads = 1, uint64_t chunk = 0) {
  MemoryByteSource source(text);
  Read read;
  ReadOptions options;
  options.Threads = threads;
  options.ChunkBytes = chunk;
  read.Outcome = ReadLongTableSource(source, read.Store, layout, options);
  return read;
}

Read ReadMatrix(const std::string& text) {
  MemoryByteSource source(text);
  Read read;
  read.Outcome = ReadODSource(source, read.Store);
  return read;
}

TEST(LongTableReaderTest, GivesTheStoreOfTheSameMatrixFile) {
  struct Case {
    const char* name;
    std::string longTable;
    // Auto takes a first heading such as データセット, Data Set or dataset as stacked. The two explicit
    // layouts overrule the heading: read as Columns, "dataset,o,d" makes A the origin, 1 the
    // destination and d the data set, with value 2.
    LongLayout layout;
    std::string matrix;  // the same data as an OD matrix file
  } cases[] = {
      {"value columns, codes with leading zeros",
       "origin,destination,平日,休日\r\n001,002,5,1\r\n002,001,3,0\r\n001,001,9,4\r\n",
       LongLayout::Auto, "平日,001,002\r\n001,9,5\r\n002,3,0\r\n\r\n休日,001,002\r\n001,4,1\r\n002,0,0\r\n"},
      {"stacked, named by the first heading", "データセット,発地,着地,人数\nB,x,y,2\nA,y,x,7\nB,y,y,1\n",
       LongLayout::Auto, "B,x,y\r\nx,0,2\r\ny,0,1\r\n\r\nA,x,y\r\nx,0,0\r\ny,7,0\r\n"},
      {"stacked heading in any case", "Data Set,o,d,v\nA,1,2,3\n", LongLayout::Auto, "A,1,2\r\n1,0,3\r\n2,0,0\r\n"},
      {"stacked because the option says so", "mode,o,d,v\nbus,1,2,3\n", LongLayout::Stacked,
       "bus,1,2\r\n1,0,3\r\n2,0,0\r\n"},
      {"a stacked heading read as columns when asked", "dataset,o,d\nA,1,2\n", LongLayout::Columns,
       "d,A,1\r\nA,0,2\r\n1,0,0\r\n"},
      // Zones in order of first appearance, destinations counted too.
      {"zone order", "o,d,v\n3,1,1\n2,3,1\n", LongLayout::Auto, "v,3,1,2\r\n3,0,1,0\r\n1,0,0,0\r\n2,1,0,0\r\n"},
      {"missing pairs are 0, repeated pairs are added", "o,d,v\na,b,2\nb,a,1\na,b,5\n", LongLayout::Auto,
       "v,a,b\r\na,0,7\r\nb,1,0\r\n"},
      {"TAB-separated", "o\td\tv\r\n東京\t大阪\t12\r\n", LongLayout::Auto, "v,東京,大阪\r\n東京,0,12\r\n大阪,0,0\r\n"},
      {"quoted names and spaces trimmed", "o,d,v\n\"a,b\", c ,1\n", LongLayout::Auto,
       "v,\"a,b\",c\r\n\"a,b\",0,1\r\nc,0,0\r\n"},
      {"cells read like the matrix file's", "o,d,v\na,b,2.5\nb,a,12abc\na,a,1 2\nb,b,abc\n", LongLayout::Auto,
       "v,a,b\r\na,12,2\r\nb,12,0\r\n"},
      {"separator lines skipped, missing value cells 0", "\r\no,d,v,w\r\n\r\na,b,1\r\n,total,99\r\n",
       LongLayout::Auto, "v,a,b\r\na,0,1\r\nb,0,0\r\n\r\nw,a,b\r\na,0,0\r\nb,0,0\r\n"},
      {"Windows-31J names",
       std::string("o,d,v\r\n\x93\x8C\x8B\x9E,\x91\xE5\x8D\xE3,4\r\n"), LongLayout::Auto,
       "v,東京,大阪\r\n東京,0,4\r\n大阪,0,0\r\n"},
      {"header only", "o,d,v\r\n", LongLayout::Auto, "v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read wide = ReadMatrix(c.matrix);
    // Stops here if the expected matrix itself does not read, since a comparison with its store
    // would then say nothing about the long reader.
    ASSERT_TRUE(wide.Outcome.Ok()) << wide.Outcome.Message;
    const Read got = ReadLong(c.longTable, c.layout);
    EXPECT_TRUE(got.Outcome.Ok());
    EXPECT_EQ(got.Outcome.Message, "");
    ExpectSameStore(wide.Store, got.Store);
  }
}

// Data lines are cut as the splitter cuts them at every width, with their
// quotes, spaces, separators and line ends on either side of every 8, 16
// and 64 bytes, in one file, as lines of every shape follow each other.
TEST(LongTableReaderTest, CutsLinesOfEveryWidthAsTheSplitter) {
  const std::vector<std::string (*)(const std::string&)> shapes = {
      [](const std::string& name) { return name + ",d,5"; },
      [](const std::string& name) { return " " + name + "  ,  d ,5  "; },
      [](const std::string& name) { return name + ",d,\"5\""; },
      [](const std::string& name) { return name + ",\"d\",5"; },
      [](const std::string& name) { return "\"" + name + ",x\",d,5"; },
      [](const std::string& name) { return "\"," + name + "\",d,5"; },
      [](const std::string& name) { return name + ",\",d\",5"; },
      [](const std::string& name) { return name + ",d,5 ,, ,"; },
      [](const std::string& name) { return name + ",d," + std::string(name.size(), ' ') + "5"; },
      // A data-set column first (the stacked layout).
      [](const std::string& name) { return "A," + name + "," + name.substr(name.size() / 2) + ",\"," + name + "\",5"; },
  };
  for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
    for (const char separator : {',', '\t'}) {
      for (size_t shape = 0; shape < shapes.size(); ++shape) {
        const bool keyed = shape + 1 == shapes.size();
        std::string text = keyed ? "dataset,o,q,d,v" : "o,d,v";  // the header
        if (separator == '\t') std::replace(text.begin(), text.end(), ',', '\t');
        std::vector<std::string> zones;
        std::vector<std::pair<size_t, size_t>> pairs;
        const auto zone = [&](std::string_view name) {
          const auto at = std::find(zones.begin(), zones.end(), name);
          if (at != zones.end()) return static_cast<size_t>(at - zones.begin());
          zones.emplace_back(name);
          return zones.size() - 1;
        };
        for (size_t width = 1; width <= 140; ++width) {
          std::string name(width, 'a');
          for (size_t i = 0; i < width; i += 5) name[i] = static_cast<char>('b' + i % 20);
          std::string line = shapes[shape](name);
          if (separator == '\t') std::replace(line.begin(), line.end(), ',', '\t');
          std::vector<std::string_view> fields;
          SplitFieldViews(line, fields, separator);
          const size_t origin = zone(fields[keyed ? 1 : 0]);
          pairs.emplace_back(origin, zone(fields[keyed ? 3 : 1]));
          text += lineEnd + line;
        }
        SCOPED_TRACE("shape " + std::to_string(shape) + (separator == '\t' ? ", TABs" : "") + ", line end " +
                     std::to_string(std::string_view(lineEnd).size()) + (lineEnd[0] == '\r' ? " from CR" : ""));
        const Read got = ReadLong(text + lineEnd);
        ASSERT_TRUE(got.Outcome.Ok()) << got.Outcome.Message;
        ASSERT_EQ(got.Store.RowNames, zones);
        for (const auto& [origin, destination] : pairs) {
          EXPECT_EQ(got.Store.Cell(got.Store.DataSets[0], static_cast<int32_t>(origin), static_cast<int32_t>(destination)), 5)
              << zones[origin];
        }
      }
    }
  }
}

// A value cell reads as the general reading reads it, whether it stands
// near the line's start or after long names, at every length of digits
// and with a byte just outside the digits' range among them.
TEST(LongTableReaderTest, ValueCellsReadAsTheGeneralReading) {
  const char* const texts[] = {"0",        "7",         "42",       "999",      "1234",     "99999",   "123456",
                               "1234567",  "12345678",  "99999999", "00000000", "123456789", "999999999",
                               "007",      "1a",        "a1",       "1.5",      "-5",       "+5",      "1e3",
                               "/1234567", "1234567/",  ":1234567", "1234567:", "12345@78", "1234\x7f" "67",
                               "１２"};
  for (const char* text : texts) {
    const int32_t expected = ParseCellNumber(text).Value;
    for (const char* names : {"a,b,", "origin-zone-0001,destination-zone-0002,"}) {
      SCOPED_TRACE(std::string(names) + text);
      // A line of a number first, so that the column is one of values, and
      // one after, so that a text value is not a note under the table.
      const Read got = ReadLong(std::string("o,d,v\np,q,1\n") + names + text + "\nq,p,1\n");
      ASSERT_TRUE(got.Outcome.Ok()) << got.Outcome.Message;
      EXPECT_EQ(got.Store.Cell(got.Store.DataSets[0], 2, 3), expected);
    }
  }
}

TEST(LongTableReaderTest, RejectsWhatDoesNotFitWithTheLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty file", "", "縦持ちの表に見出しの行がありません。\r\n"},
      {"two columns only", "o,d,,\r\na,b\r\n", "縦持ちの表に値の列がありません。発地と着地のほかに、数値の列が要ります。\r\n"},
      {"two columns only, by position", "x,y,,\r\na,b\r\n",
       "縦持ちの表の見出しの列が足りません。列は「発地, 着地, 値1, 値2, …」の順です。\r\n"},
      {"stacked without a value", "dataset,o,d\r\n", "縦持ちの表に値の列がありません。発地と着地のほかに、数値の列が要ります。\r\n"},
      {"headings over text columns alone", "発地,着地,目的\r\na,b,通勤\r\na,b,業務\r\n",
       "縦持ちの表に値の列がありません。発地と着地のほかに、数値の列が要ります。\r\n"},
      {"no destination", "o,d,v\r\na,b,1\r\nc,,2\r\n", "3 行目に発地か着地がありません。\r\n"},
      {"value out of range", "o,d,v,w\r\na,b,1,2147483648\r\n", "「w」の「a」から「b」への値が範囲外です（2 行目）。\r\n"},
      {"sum out of range", "o,d,v\r\na,b,2147483647\r\na,b,1\r\n", "「v」の「a」から「b」への値の合計が範囲外です。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read got = ReadLong(c.text);
    EXPECT_EQ(got.Outcome.Status, ReadStatus::Rejected);
    EXPECT_EQ(got.Outcome.Message, c.message);
  }
}

TEST(LongTableReaderTest, ALongListOfProblemsIsCutShort) {
  std::string text = "o,d,v\n";
  for (int i = 0; i < 25; ++i) text += "a,,1\n";
  const Read got = ReadLong(text);
  EXPECT_EQ(got.Outcome.Message.rfind("2 行目に発地か着地がありません。\r\n3 行目", 0), 0u) << got.Outcome.Message;
  EXPECT_NE(got.Outcome.Message.find("21 行目に"), std::string::npos);
  EXPECT_EQ(got.Outcome.Message.find("22 行目に"), std::string::npos);
  EXPECT_NE(got.Outcome.Message.find("ほかに 5 件の問題があります。\r\n"), std::string::npos);
}

// Every split across threads gives the one-thread store, message and
// notices; the table repeats pairs across chunks and has lines of problems
// (or, read without them, skipped lines) in them.
TEST(LongTableReaderTest, ThreadsAndChunksGiveTheOneThreadRead) {
  for (const bool problems : {true, false}) {
    std::string text = "origin,destination,v,w\r\n";
    for (int i = 0; i < 400; ++i) {
      // Origins run through 0 to 22 and destinations through 0 to 18, so the same zone names come
      // up again far apart in the text and have to get the same positions however it is split.
      text += std::to_string((i * 7) % 23) + "," + std::to_string((i * 5) % 19) + "," + std::to_string(i) + "," +
              std::to_string(i % 3) + "\r\n";
      // Happens after i = 0, 97, 194, 291 and 388. "x,,1" lacks its destination and gives a
      // message; ",total,1" lacks its origin and is skipped with a notice.
      if (i % 97 == 0) text += problems ? "x,,1\r\n" : ",total,1\r\n";
    }
    SCOPED_TRACE(problems ? "lines of problems" : "skipped lines");
    const Read once = ReadLong(text);
    // These three checks keep the comparison below from passing on nothing: the reference must
    // have a message in one run, notices in the other, and a store with rows in both.
    ASSERT_EQ(once.Outcome.Message != "", problems);  // the problem lines are found
    ASSERT_EQ(once.Outcome.Notices.empty(), problems);
    ASSERT_GT(once.Store.RowTotal(), 0);
    for (int threads : {2, 3, 8}) {
      // Chunks of 1 and 7 bytes are shorter than any line here, so their borders fall inside
      // lines; 1000 bytes hold many lines.
      for (uint64_t chunk : {1u, 7u, 100u, 1000u}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + ", chunks of " + std::to_string(chunk));
        const Read split = ReadLong(text, LongLayout::Auto, threads, chunk);
        EXPECT_EQ(split.Outcome.Message, once.Outcome.Message);
        EXPECT_EQ(NoticeLines(split.Outcome.Notices), NoticeLines(once.Outcome.Notices));
        ExpectSameStore(once.Store, split.Store);
      }
    }
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(LongTableReaderTest, NoticesOfTheCellsAndTheRepeatedPairs) {
  struct Case {
    const char* name;
    std::string text;
    std::string notices;  // NoticeLines of the accepted read
  } cases[] = {
      {"clean", "o,d,v\na,b,1\n", ""},
      {"a text cell and a rounded one, per data set", "o,d,v,w\na,b,2.5,abc\nb,a,1,1.25\n",
       "「v」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 -0.50、合計の 14.3 %）。小数のまま集計するには「小数を保つ」（--decimals N）を使います\r\n"
       "「w」: 数値でないセル 1 個を 0 として読みました（2 行目「abc」）\r\n"
       "「w」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 -0.25、合計の 20.0 %）。小数のまま集計するには「小数を保つ」（--decimals N）を使います\r\n"},
      {"repeated pairs, added up", "dataset,o,d,v\nA,a,b,1\nA,a,b,2\nB,b,a,1\nA,b,b,1\nA,b,b,1\n",
       "「A」: 2 行以上にある発地・着地の組 2 組の値を足し合わせました（「a」から「b」ほか）\r\n"},
      // A total line is left out, not read as a zone.
      {"a line of a total", "o,d,v\n合計,a,1\na,b,2\n", "合計の行 1 行を読み飛ばしました（2 行目）\r\n"},
      // A line without its origin is left out like a total line, but not
      // silently; lines before the header count too.
      {"a line without its origin", "o,d,v\na,b,1\n,b,7\n",
       "先頭のセルが空の行 1 行を読み飛ばしました（3 行目）\r\n"},
      {"skipped lines: the first five named, stacked too",
       ",,表1\ndataset,o,d,v\n,a,b,1\nA,a,b,1\n,total,,99\n,,,9\n,x\n,,,\t\n",
       "先頭のセルが空の行 5 行を読み飛ばしました（1 行目、3 行目、6 行目、7 行目、8 行目）\r\n"
       "合計の行 1 行を読み飛ばしました（5 行目）\r\n"},
      {"empty lines and lines of empty cells say nothing", "\n,,\no,d,v\n\na,b,1\n,,\n, ,\"\"\n\n", ""},
      // Every line counts the bytes of its names, also where the name is
      // found again by its bytes rather than decoded (origin as the line
      // before, destination as a known zone).
      {"CP932: an invalid byte in a zone name",
       "o,d,v\r\n\x93\x8C,\x8B\x9E,1\r\n\x93\x8C,Z\x80,2\r\nZ\x80,\x93\x8C,3\r\nZ\x80,\x8B\x9E,4\r\n",
       "OD行列ファイル: 読めないバイト 3 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（3 行目、4 行目、5 行目）\r\n"},
      {"CP932: an invalid byte in a data-set name, before a skipped line",
       "dataset,o,d,v\r\nA\x80,a,b,1\r\nA\x80,b,a,2\r\n,x,,3\r\n",
       "OD行列ファイル: 読めないバイト 2 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（2 行目、3 行目）\r\n"
       "先頭のセルが空の行 1 行を読み飛ばしました（4 行目）\r\n"},
      // The header names the data sets; a quoted line is decoded whole.
      // A wider line is split again for its notice; its bytes count once.
      {"a quoted line wider than the header, with a bad byte",
       "\xEF\xBB\xBFo,d,v\na,\"b\xFF\",1,2\n",
       "OD行列ファイル: 読めないバイト 1 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（2 行目）\r\n"
       "見出しより列の多い行 1 行の、余りの列を読みませんでした（2 行目）\r\n"},
      {"UTF-8 with BOM: bad bytes in a heading and a quoted name",
       "\xEF\xBB\xBFo,d,v\xFF,w\na,\"b\xFF\",1,2\nc,a,3,4\n",
       "OD行列ファイル: 読めないバイト 2 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（1 行目、2 行目）\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read got = ReadLong(c.text);
    ASSERT_TRUE(got.Outcome.Ok()) << got.Outcome.Message;
    EXPECT_EQ(NoticeLines(got.Outcome.Notices), c.notices);
    for (const uint64_t chunk : {1u, 9u}) {
      SCOPED_TRACE("3 threads, chunks of " + std::to_string(chunk));
      EXPECT_EQ(NoticeLines(ReadLong(c.text, LongLayout::Auto, 3, chunk).Outcome.Notices), c.notices);
    }
  }
  const Read repeated = ReadLong("o,d,v\na,b,1\na,b,2\n");
  ASSERT_EQ(repeated.Outcome.Notices.size(), 1u);
  EXPECT_EQ(NoticeKindId(repeated.Outcome.Notices[0].Kind), "duplicate-pair");
  const Read skipped = ReadLong("o,d,v\na,b,1\n,b,7\n");
  ASSERT_EQ(skipped.Outcome.Notices.size(), 1u);
  EXPECT_EQ(NoticeKindId(skipped.Outcome.Notices[0].Kind), "skipped-line");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The notices' kinds, space-separated.
std::string KindsOf(const ReadResult& read) {
  std::string kinds;
  for (const Notice& notice : read.Notices) kinds += (kinds.empty() ? "" : " ") + std::string(NoticeKindId(notice.Kind));
  return kinds;
}

// Each shape that planners' long tables come in, with the data sets and the
// totals it must give (worked out by hand) and the notices it must raise.
TEST(LongTableReaderTest, EachShapeGivesItsTotalsAndNotices) {
  struct Case {
    const char* name;
    std::string text;
    LongColumnChoice choice;
    std::vector<std::string> zones;
    std::vector<std::pair<std::string, int64_t>> totals;  // per data set: its name and the sum of all its cells
    std::string kinds;
    std::string firstNotice = "";  // the first notice's line, when it matters
  };
  auto choose = [](auto set) {
    LongColumnChoice choice;
    set(choice);
    return choice;
  };
  const LongColumnChoice none;
  const Case cases[] = {
      {"destination first: read by the headings, not transposed", "着地,発地,trips\nB,A,5\nA,B,2\nB,B,1\n", none,
       {"A", "B"}, {{"trips", 8}}, ""},
      {"code and name columns: the code is the zone",
       "発地コード,発地名,着地コード,着地名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n01102,中央区,01101,池田町,3\r\n"
       "13101,池田町,01101,池田町,7\r\n01101,池田町,01101,池田町,9\r\n",
       none, {"01101", "01102", "13101"}, {{"トリップ数", 24}}, ""},
      {"code and name columns, --zone-key name",
       "発地コード,発地名,着地コード,着地名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n13101,池田町,01101,池田町,7\r\n"
       "01101,池田町,01101,池田町,9\r\n",
       choose([](LongColumnChoice& c) { c.Key = ZoneKey::Name; }), {"池田町", "中央区"}, {{"トリップ数", 21}},
       "duplicate-pair"},
      {"code and name columns with a word between the side and コード",
       "発地市区町村コード,発地市区町村名,着地市区町村コード,着地市区町村名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n"
       "13101,池田町,01101,池田町,7\r\n",
       none, {"01101", "01102", "13101"}, {{"トリップ数", 12}}, ""},
      {"Latin headings with a word after the side",
       "orig_zone_id,orig_zone_name,dest_zone_id,dest_zone_name,trips\n1,A,2,B,5\n2,B,1,A,7\n3,C,1,A,1\n", none,
       {"1", "2", "3"}, {{"trips", 13}}, ""},
      {"R's write.csv: a quoted empty heading over 1, 2, …",
       "\"\",\"発地\",\"着地\",\"値\"\n\"1\",\"a\",\"b\",5\n\"2\",\"b\",\"a\",3\n", none, {"a", "b"}, {{"値", 8}}, ""},
      {"pandas: an empty heading over 0, 1, …", ",origin,destination,trips\n0,a,b,5\n1,b,a,3\n2,a,a,1\n", none, {"a", "b"},
       {{"trips", 9}}, ""},
      {"a stacked table headed 年度 in any column", "発地,着地,年度,値\na,b,2020,1\na,b,2025,2\nb,a,2020,4\n", none,
       {"a", "b"}, {{"2020", 5}, {"2025", 2}}, ""},
      {"a data-set column and two value columns", "dataset,o,d,am,pm\nA,a,b,1,2\nB,a,b,3,4\n", none, {"a", "b"},
       {{"A・am", 1}, {"A・pm", 2}, {"B・am", 3}, {"B・pm", 4}}, ""},
      {"a purpose column, added up with a word",
       "発地,着地,目的種類,トリップ数\na,b,通勤,5\na,b,業務,3\nb,a,通勤,2\n", none, {"a", "b"}, {{"トリップ数", 10}},
       "long-columns long-dimension duplicate-pair",
       "縦持ちの表の列を次のように読みました（発地: 1 列目「発地」、着地: 2 列目「着地」、使わない: 3 列目「目的種類」、値: 4 列目「トリップ数」）"},
      {"a purpose column, --split-by", "発地,着地,目的種類,トリップ数\na,b,通勤,5\na,b,業務,3\nb,a,通勤,2\n",
       choose([](LongColumnChoice& c) { c.SplitBy = "目的種類"; }), {"a", "b"},
       {{"トリップ数・通勤", 7}, {"トリップ数・業務", 3}}, ""},
      {"title and unit lines above the heading, a note below",
       "令和2年 OD表\n単位：トリップ\n発地,着地,値\na,b,5\nb,a,3\n注：調査による\n", none, {"a", "b"}, {{"値", 8}},
       "skipped-line", "題名・注記の行や先頭のセルが空の行 3 行を読み飛ばしました（1 行目、2 行目、6 行目）"},
      {"a title of three cells above a wider heading", "OD表,令和2年,人\no,d,v,w\na,b,1,2\nb,a,3,4\na,a,5,6\n", none,
       {"a", "b"}, {{"v", 9}, {"w", 12}}, "skipped-line"},
      {"unquoted digit groups: wider lines, with the hint", "o,d,v\na,b,1,234\nb,a,5\n", none, {"a", "b"}, {{"v", 6}},
       "wide-line",
       "見出しより列の多い行 1 行の、余りの列を読みませんでした（2 行目）。桁区切りのカンマが引用符で囲まれていないようです"},
      {"total lines: words with spaces, brackets, an empty origin", "発地,着地,値\na,b,5\na,合計,5\n合　計,,5\n（市計）,b,5\n,小計,5\n",
       none, {"a", "b"}, {{"値", 5}}, "total-line", "合計の行 4 行を読み飛ばしました（3 行目、4 行目、5 行目、6 行目）"},
      {"total lines of words with a unit", "発地,着地,値\na,b,5\na,合計（人）,5\n総数(人),,5\n", none, {"a", "b"},
       {{"値", 5}}, "total-line", "合計の行 2 行を読み飛ばしました（3 行目、4 行目）"},
      {"dashes for zero", "発地,着地,値\na,b,-\nb,a,3\na,a,ー\n", none, {"a", "b"}, {{"値", 3}}, "number-form"},
      // Notes after the last data line are no zones: two cells with no
      // value, a value of text, a note alone, Excel's padding commas, a
      // blank line between.
      {"notes after the data",
       "発地,着地,値\na,b,5\nb,a,3\n\n出典：総務省,2020年\n注）数値は推計,値は人,単位\n注）速報値\n\"注）a,b\",,\n,,\n", none,
       {"a", "b"}, {{"値", 8}}, "skipped-line",
       "題名・注記の行や先頭のセルが空の行 4 行を読み飛ばしました（5 行目、6 行目、7 行目、8 行目）"},
      {"notes after the data, CR LF and a total line before them",
       "o,d,v,w\r\na,b,1,2\r\n合計,,1,2\r\n出典：総務省,2020年,,\r\n", none, {"a", "b"}, {{"v", 1}, {"w", 2}},
       "skipped-line total-line", "題名・注記の行や先頭のセルが空の行 1 行を読み飛ばしました（4 行目）"},
      // In the middle of the data, the same line is data, as before.
      {"a note line between data lines is read as data", "o,d,v\na,b,5\n出典,2020年,\nb,a,3\na,a,1\nb,b,1\n",
       none, {"a", "b", "出典", "2020年"}, {{"v", 10}}, ""},
      {"a text value in the middle", "o,d,v\na,b,5\nb,a,n/a\na,a,3\n", none, {"a", "b"}, {{"v", 8}}, "text-cell"},
      {"two heading lines name the values by both", ",,通勤,,通学,\n発地,着地,男,女,男,女\na,b,1,2,3,4\n", none, {"a", "b"},
       {{"通勤・男", 1}, {"通勤・女", 2}, {"通学・男", 3}, {"通学・女", 4}}, ""},
      {"two heading lines, the roles on the upper", "発地,着地,通勤,,通学,\n,,男,女,男,女\na,b,1,2,3,4\n", none, {"a", "b"},
       {{"通勤・男", 1}, {"通勤・女", 2}, {"通学・男", 3}, {"通学・女", 4}}, ""},
      {"a value column without a heading is named by its place", "o,d,,v\na,b,1,2\n", none, {"a", "b"},
       {{"3 列目", 1}, {"v", 2}}, "long-columns"},
      {"a text column is left unused, with a word", "o,d,備考,v\na,b,メモ,1\nb,a,,2\n", none, {"a", "b"}, {{"v", 3}},
       "long-columns"},
      {"no heading recognised: by position, with a word", "x,y,z\na,b,1\n", none, {"a", "b"}, {{"z", 1}}, "long-columns",
       "縦持ちの表の列を次のように読みました（発地: 1 列目「x」、着地: 2 列目「y」、値: 3 列目「z」）"},
      {"the options name the columns", "A,B,C,D\nx,y,1,2\n",
       choose([](LongColumnChoice& c) {
         c.Origin = "B";
         c.Destination = "1";
         c.Values = {"D"};
       }),
       {"y", "x"}, {{"D", 2}}, ""},
      {"--header-line past lines of three cells", "note,a,b\nnote,c,d\no,d,v\na,b,1\n",
       choose([](LongColumnChoice& c) { c.HeaderLine = 3; }), {"a", "b"}, {{"v", 1}}, "skipped-line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int threads : {1, 3}) {
      MemoryByteSource source(c.text);
      ODStore store;
      ReadOptions options;
      options.Threads = threads;
      options.ChunkBytes = threads == 1 ? 0 : 5;
      const ReadResult read = ReadLongTableSource(source, store, LongLayout::Auto, c.choice, options);
      ASSERT_TRUE(read.Ok()) << read.Message << read.Details;
      ASSERT_FALSE(store.DataSets.empty());
      const DataSetInfo& first = store.DataSets[0];
      EXPECT_EQ(std::vector<std::string>(store.RowNames.begin(), store.RowNames.begin() + first.RowCount), c.zones);
      std::vector<std::pair<std::string, int64_t>> totals;
      for (const DataSetInfo& d : store.DataSets) {
        ASSERT_LT(d.Sparse, 0) << "a fixture too sparse for the sums below";
        int64_t sum = 0;
        for (int32_t k = 0; k < d.CellCount; ++k) sum += store.Flows[static_cast<size_t>(d.FlowStart + k)];
        for (int32_t r = 0; r < d.RowCount; ++r) sum += store.IntraFlows[static_cast<size_t>(d.RowNameStart + r)];
        totals.emplace_back(d.Name, sum);
      }
      EXPECT_EQ(totals, c.totals);
      EXPECT_EQ(KindsOf(read), c.kinds);
      if (!std::string(c.firstNotice).empty() && !read.Notices.empty()) {
        EXPECT_EQ(NoticeLine(read.Notices[0]), c.firstNotice);
      }
    }
  }
}

// --zone-key code: a zone cell of a code and a name gives the code as the
// zone and the name as its label, in every layout; a name column's name
// comes first. Without the option the cells stay as they are.
TEST(LongTableReaderTest, ZoneKeyCodeTakesTheCodeOutOfZoneCells) {
  using Names = std::vector<std::string>;
  LongColumnChoice code;
  code.Key = ZoneKey::Code;
  const struct {
    const char* name;
    std::string text;
    LongLayout layout;
    LongColumnChoice choice;
    Names zones, labels;
    int64_t total;
  } cases[] = {
      // 13101 and 13101_千代田区 are one zone: 5 + 7 + 1
      {"by the headings", "発地,着地,人数\n13101_千代田区,13102_中央区,5\n13102 中央区,13101,7\n13101_千代田区,13101_千代田区,1\n",
       LongLayout::Auto, code, {"13101", "13102"}, {"千代田区", "中央区"}, 13},
      {"stacked by position", "ds,o,d,v\nR2,:0241,:0242,3\nR2,:0242,:0241,4\n", LongLayout::Stacked, code, {"0241", "0242"}, {}, 7},
      {"a name column's name first", "発地コード,発地名,着地,人数\n13101,千代田,13102_中央区,5\n",
       LongLayout::Auto, code, {"13101", "13102"}, {"千代田", "中央区"}, 5},
      {"without the option", "発地,着地,人数\n13101_千代田区,13101,5\n", LongLayout::Auto, LongColumnChoice(),
       {"13101_千代田区", "13101"}, {}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.text);
    ODStore store;
    const ReadResult read = ReadLongTableSource(source, store, c.layout, c.choice);
    ASSERT_TRUE(read.Ok()) << read.Message;
    const DataSetInfo& first = store.DataSets.at(0);
    EXPECT_EQ(Names(store.RowNames.begin(), store.RowNames.begin() + first.RowCount), c.zones);
    EXPECT_EQ(store.RowLabels.empty() ? Names() : Names(store.RowLabels.begin(), store.RowLabels.begin() + first.RowCount),
              c.labels);
    int64_t total = 0;
    for (const int32_t flow : store.Flows) total += flow;
    for (const int32_t flow : store.IntraFlows) total += flow;
    EXPECT_EQ(total, c.total);
  }
}

TEST(LongTableReaderTest, CodeAndNameColumnsKeepTheNameAsTheLabel) {
  MemoryByteSource source(
      "発地コード,発地名,着地コード,着地名,トリップ数\r\n01101,池田町,01102,中央区,5\r\n13101,池田町,01101,,7\r\n");
  ODStore store;
  ASSERT_TRUE(ReadLongTableSource(source, store, LongLayout::Auto, LongColumnChoice()).Ok());
  EXPECT_EQ(store.RowNames, (std::vector<std::string>{"01101", "01102", "13101"}));
  EXPECT_EQ(store.RowLabels, (std::vector<std::string>{"池田町", "中央区", "池田町"}));
  // A table without name columns has no labels.
  MemoryByteSource plain("o,d,v\na,b,1\n");
  ASSERT_TRUE(ReadLongTableSource(plain, store, LongLayout::Auto, LongColumnChoice()).Ok());
  EXPECT_TRUE(store.RowLabels.empty());
}

TEST(LongTableReaderTest, OptionsThatDoNotFitSayWhy) {
  struct Case {
    const char* name;
    LongColumnChoice choice;
    std::string message;
  };
  LongColumnChoice missing, past;
  missing.Origin = "出発";
  past.HeaderLine = 9;
  const Case cases[] = {
      {"a column the header lacks", missing, "縦持ちの表の見出し（1 行目）に「出発」の列がありません。\r\n"},
      {"a header line past the end", past, "縦持ちの表に見出しの行（9 行目）がありません。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source("o,d,v\na,b,1\n");
    ODStore store;
    const ReadResult read = ReadLongTableSource(source, store, LongLayout::Auto, c.choice);
    EXPECT_EQ(read.Status, ReadStatus::Rejected);
    EXPECT_EQ(read.Message, c.message);
  }
  // A failed read names the line it took for the header.
  MemoryByteSource source("題名\no,d,v\na,,1\n");
  ODStore store;
  const ReadResult read = ReadLongTableSource(source, store, LongLayout::Auto);
  EXPECT_EQ(read.Details, "見出しとして 2 行目「o,d,v」を読みました。\r\n");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Where a long table is kept sparse: by the share of its cells its lines
// can fill, then by the share each data set did fill; in either form the
// same cells as a dense read.
TEST(LongTableReaderTest, KeptSparseUnderAQuarterOfItsCells) {
  // `pairs` distinct pairs over 20 zones (400 cells a data set) for each
  // data set named, each pair (o, d) with o + 20 d spread over the square,
  // and `repeats` of the first pair after them.
  auto table = [](const std::vector<std::pair<std::string, int>>& keys, int repeats) {
    std::string text = "dataset,o,d,v\n";
    // Every zone first, so that the zone numbering is the same in each case.
    for (int z = 0; z < 20; ++z) text += keys[0].first + ",z" + std::to_string(z) + ",z" + std::to_string(z) + ",0\n";
    for (const auto& [key, pairs] : keys) {
      for (int k = 0; k < pairs; ++k) {
        const int cell = (k * 7 + 3) % 400;  // 7 and 400 have no common factor: distinct cells
        text += key + ",z" + std::to_string(cell % 20) + ",z" + std::to_string(cell / 20) + "," + std::to_string(k + 1) + "\n";
      }
    }
    for (int k = 0; k < repeats; ++k) text += keys[0].first + ",z3,z0,1\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<bool> sparse;  // per data set
  } const cases[] = {
      // 20 + 79 lines, under a quarter of the 400 cells
      {"99 lines", table({{"a", 79}}, 0), {true}},
      // a quarter: dense
      {"100 lines", table({{"a", 80}}, 0), {false}},
      // 20 + 60 + 30 lines: few pairs, but too many lines to tell
      {"lines of repeated pairs", table({{"a", 60}}, 30), {false}},
      // 20 + 150 + 2 × 5 lines, under a quarter of the 1,200 cells; a went
      // over a quarter of its own 400 and is made dense
      {"one full data set among sparse", table({{"a", 150}, {"b", 5}, {"c", 5}}, 0), {false, true, true}},
      {"all sparse", table({{"a", 50}, {"b", 5}, {"c", 90}}, 0), {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadLong(c.text);
    ASSERT_TRUE(read.Outcome.Ok()) << read.Outcome.Message;
    ASSERT_EQ(read.Store.DataSets.size(), c.sparse.size());
    MemoryByteSource source(c.text);
    ODStore dense;
    ReadOptions options;
    options.Form = StoreForm::Dense;
    ASSERT_TRUE(ReadLongTableSource(source, dense, LongLayout::Auto, options).Ok());
    EXPECT_EQ(read.Store.IntraFlows, dense.IntraFlows);
    // Split among threads in chunks of a few lines, the entries of many
    // chunks come together in the same rows.
    const Read split = ReadLong(c.text, LongLayout::Auto, 3, 64);
    ASSERT_TRUE(split.Outcome.Ok()) << split.Outcome.Message;
    EXPECT_EQ(NoticeLines(split.Outcome.Notices), NoticeLines(read.Outcome.Notices));
    EXPECT_EQ(split.Store.IntraFlows, dense.IntraFlows);
    for (size_t j = 0; j < c.sparse.size(); ++j) {
      const DataSetInfo& d = read.Store.DataSets[j];
      EXPECT_EQ(d.Sparse >= 0, c.sparse[j]) << j;
      EXPECT_EQ(split.Store.DataSets[j].Sparse, d.Sparse) << j;
      EXPECT_EQ(dense.DataSets[j].Sparse, -1);
      for (int32_t r = 0; r < d.RowCount; ++r) {
        for (int32_t col = 0; col < d.ColCount; ++col) {
          ASSERT_EQ(read.Store.Cell(d, r, col), dense.Cell(dense.DataSets[j], r, col)) << j << " " << r << " " << col;
          ASSERT_EQ(split.Store.Cell(split.Store.DataSets[j], r, col), dense.Cell(dense.DataSets[j], r, col)) << j << " " << r;
        }
      }
    }
  }
}

// The share of non-zero cells under which a data set is kept sparse.
TEST(StoreFormTest, SparsePaysUnderAQuarter) {
  struct Case {
    uint64_t nonZeros, cells;
    bool pays;
  } const cases[] = {{0, 0, false}, {0, 4, true}, {99, 400, true}, {100, 400, false}, {500000, uint64_t{1} << 40, true}};
  for (const Case& c : cases) EXPECT_EQ(SparsePays(c.nonZeros, c.cells), c.pays) << c.nonZeros << " of " << c.cells;
}

}  // namespace
}  // namespace corvane
