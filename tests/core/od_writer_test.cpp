/*
 * Builds stores by hand, writes them as OD matrix text and checks that text directly or by reading
 * it back. SquareStore lays out the arrays as an accepted read leaves them, zeros on the diagonal
 * and own-zone flows apart, so ExpectSameStore can compare the two stores without adjustment.
 * Names that would not survive the way back have to be refused with a message.
 */
#include "core/formats/od_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/od_reader.h"
#include "same_store.h"

namespace corvane {
namespace {

// A checked store of square data sets over the given zones.
ODStore SquareStore(const std::vector<std::string>& dataSets, const std::vector<std::string>& zones) {
  ODStore store;
  const auto n = static_cast<int32_t>(zones.size());
  for (const std::string& name : dataSets) {
    DataSetInfo info;
    info.Name = name;
    info.RowCount = info.ColCount = n;
    info.CellCount = n * n;
    // The three starts are taken before this data set adds its own values and names; taken later,
    // they could point past them.
    info.FlowStart = store.FlowTotal();
    info.RowNameStart = store.RowTotal();
    info.ColNameStart = store.ColTotal();
    for (int32_t r = 0; r < n; ++r) {
      // Gives each cell off the diagonal its own value, so a swapped cell shows. With two zones,
      // cell (0, 1) is 1 * 7 - 40 = -33 in the first data set and 5 * 7 - 40 = -5 in the second,
      // which starts at 4.
      for (int32_t c = 0; c < n; ++c) store.Flows.push_back(r == c ? 0 : static_cast<int32_t>(info.FlowStart + r * n + c) * 7 - 40);
      // Counts on across data sets: row 0 of the second one has 100 + 2 + 0 = 102.
      store.IntraFlows.push_back(100 + info.RowNameStart + r);
    }
    store.RowNames.insert(store.RowNames.end(), zones.begin(), zones.end());
    store.ColNames.insert(store.ColNames.end(), zones.begin(), zones.end());
    store.DataSets.push_back(info);
  }
  return store;
}

TEST(ODWriterTest, WritesThePlainLayoutWithOwnZoneFlowsOnTheDiagonal) {
  const ODStore store = SquareStore({"A", "B"}, {"01", "02"});
  std::string text, message;
  ASSERT_TRUE(WriteODMatrixText(store, text, message)) << message;
  EXPECT_EQ(text,
            "A,01,02\r\n01,100,-33\r\n02,-26,101\r\n"
            "\r\n"
            "B,01,02\r\n01,102,-5\r\n02,2,103\r\n");
}

TEST(ODWriterTest, ReadingWhatItWroteGivesTheSameStore) {
  // Names that need care in CSV: commas, quotes, outer spaces and a lone LF. Without zones, each
  // data set is a header with nothing but its name.
  struct Case {
    const char* name;
    std::vector<std::string> dataSets, zones;
  } cases[] = {
      {"leading zeros and Japanese", {"平日", "休日"}, {"001", "010", "東京都"}},
      {"comma in a name", {"a,b"}, {"x,y", "z"}},
      {"spaces at the ends", {" A "}, {" 1", "2 "}},
      {"a quote inside a name", {"5\" disk"}, {"ab\"", "\"cd", "e\"f g"}},
      {"lone LF in a name", {"A"}, {"a\nb", "c"}},
      {"one zone", {"A"}, {"Z"}},
      {"no zones", {"A", "B"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ODStore store = SquareStore(c.dataSets, c.zones);
    std::string text, message;
    ASSERT_TRUE(WriteODMatrixText(store, text, message)) << message;
    ODStore back;
    MemoryByteSource source(text);
    const ReadResult outcome = ReadODSource(source, back);
    // Does not stop the test, and prints the written text, since the fault may lie on either side.
    EXPECT_TRUE(outcome.Ok()) << outcome.Message << "\n" << text;
    ExpectSameStore(store, back);
  }
}

TEST(ODWriterTest, RefusesNamesTheReaderCannotGiveBack) {
  // Quotes as such are no reason to refuse: names with a single one pass in the table above, even
  // at either end.
  struct Case {
    const char* name;
    std::vector<std::string> dataSets, zones;
    std::string message;
  } cases[] = {
      {"empty data-set name", {""}, {"1"},
       "データセット名「」は OD行列ファイルに書けません（空の名前、CR を含む名前、読み戻せない引用符を含む名前）。\r\n"},
      {"CR in a zone name", {"A"}, {"1\r2"},
       "地域名「1\r2」は OD行列ファイルに書けません（空の名前、CR を含む名前、読み戻せない引用符を含む名前）。\r\n"},
      {"two quotes", {"A"}, {"\"q\""},
       "地域名「\"q\"」は OD行列ファイルに書けません（空の名前、CR を含む名前、読み戻せない引用符を含む名前）。\r\n"},
      {"comma after a quote", {"A"}, {"a\"b,c"},
       "地域名「a\"b,c」は OD行列ファイルに書けません（空の名前、CR を含む名前、読み戻せない引用符を含む名前）。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text, message;
    EXPECT_FALSE(WriteODMatrixText(SquareStore(c.dataSets, c.zones), text, message));
    // The name appears in the message as it is, even with a CR in it.
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace
}  // namespace corvane
