#include "core/formats/long_table_reader.h"
#include "core/notices/notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "same_store.h"

namespace corvane {
namespace {

struct Read {
  ODStore Store;
  ReadResult Outcome;
};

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
    ASSERT_TRUE(wide.Outcome.Ok()) << wide.Outcome.Message;
    const Read got = ReadLong(c.longTable, c.layout);
    EXPECT_TRUE(got.Outcome.Ok());
    EXPECT_EQ(got.Outcome.Message, "");
    ExpectSameStore(wide.Store, got.Store);
  }
}

TEST(LongTableReaderTest, RejectsWhatDoesNotFitWithTheLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty file", "", "縦持ちの表に見出しの行がありません。\r\n"},
      {"two columns only", "o,d,,\r\na,b\r\n", "縦持ちの表の見出しの列が足りません。列は「発地, 着地, 値1, 値2, …」の順です。\r\n"},
      {"stacked without a value", "dataset,o,d\r\n",
       "縦持ちの表の見出しの列が足りません。列は「データセット, 発地, 着地, 値」の順です。\r\n"},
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
      text += std::to_string((i * 7) % 23) + "," + std::to_string((i * 5) % 19) + "," + std::to_string(i) + "," +
              std::to_string(i % 3) + "\r\n";
      if (i % 97 == 0) text += problems ? "x,,1\r\n" : ",total,1\r\n";
    }
    SCOPED_TRACE(problems ? "lines of problems" : "skipped lines");
    const Read once = ReadLong(text);
    ASSERT_EQ(once.Outcome.Message != "", problems);  // the problem lines are found
    ASSERT_EQ(once.Outcome.Notices.empty(), problems);
    ASSERT_GT(once.Store.RowTotal(), 0);
    for (int threads : {2, 3, 8}) {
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
       "「v」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 -0.50）\r\n"
       "「w」: 数値でないセル 1 個を 0 として読みました（「a」の行・「b」の列「abc」）\r\n"
       "「w」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 -0.25）\r\n"},
      {"repeated pairs, added up", "dataset,o,d,v\nA,a,b,1\nA,a,b,2\nB,b,a,1\nA,b,b,1\nA,b,b,1\n",
       "「A」: 2 行以上にある発地・着地の組 2 組の値を足し合わせました（「a」から「b」ほか）\r\n"},
      {"a zone named like a total", "o,d,v\n合計,a,1\n",
       "「v」: 地区「合計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります\r\n"},
      // A line without its origin is left out like a total line, but not
      // silently; lines before the header count too.
      {"a line without its origin", "o,d,v\na,b,1\n,b,7\n",
       "先頭のセルが空の行 1 行を読み飛ばしました（3 行目）\r\n"},
      {"skipped lines: the first five named, stacked too",
       ",,表1\ndataset,o,d,v\n,a,b,1\nA,a,b,1\n,total,,99\n,,,9\n,x\n,,,\t\n",
       "先頭のセルが空の行 6 行を読み飛ばしました（1 行目、3 行目、5 行目、6 行目、7 行目ほか）\r\n"},
      {"empty lines and lines of empty cells say nothing", "\n,,\no,d,v\n\na,b,1\n,,\n, ,\"\"\n\n", ""},
      // Every line counts the bytes of its names, also where the name is
      // found again by its bytes rather than decoded (origin as the line
      // before, destination as a known zone).
      {"CP932: an invalid byte in a zone name",
       "o,d,v\r\n\x93\x8C,\x8B\x9E,1\r\n\x93\x8C,Z\x80,2\r\nZ\x80,\x93\x8C,3\r\nZ\x80,\x8B\x9E,4\r\n",
       "OD行列ファイル: 読めないバイト 3 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（3 行目、4 行目、5 行目）\r\n"},
      {"CP932: an invalid byte in a data-set name, before a skipped line",
       "dataset,o,d,v\r\nA\x80,a,b,1\r\nA\x80,b,a,2\r\n,total,,3\r\n",
       "OD行列ファイル: 読めないバイト 2 か所を U+FFFD（\xEF\xBF\xBD）に置き換えました（2 行目、3 行目）\r\n"
       "先頭のセルが空の行 1 行を読み飛ばしました（4 行目）\r\n"},
      // The header names the data sets; a quoted line is decoded whole.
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
