/*
 * Runs short CSV texts and fixture files through the OD reader and compares the whole store, or
 * the whole message, with what is expected. Texts go through Read, which wraps them in a memory
 * source; files go through ReadODFile or ReadFromFile. Blocks then cuts the store's shared arrays
 * back into one Block per data set and checks that their offsets leave no gap. An accepted read
 * has its own-zone flows in IntraFlows and zeros on the diagonal, while a rejected one keeps the
 * diagonal in Flows. The tests that reuse a store rely on each read clearing it first.
 */
#include "core/formats/od_reader.h"
#include "core/formats/read_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Names = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

// Reads with the default options. The store belongs to the caller, so a test can still look at it
// after a read that failed.
ReadResult Read(const std::string& text, ODStore& store) {
  MemoryByteSource source(text);
  return ReadODSource(source, store);
}

// One data set's blocks, for comparing whole.
struct Block {
  std::string name;
  int32_t rows, cols;
  Names rowNames, colNames;
  // flows holds rows × cols values row by row, so in the {0, 2, 3, 0} of a 2 × 2 block the 2 is
  // row 0, column 1. intra holds one value per row.
  Numbers flows, intra;
  bool operator==(const Block&) const = default;
};

// Lets GoogleTest print a block that differs. The brackets around names make spaces at their ends
// visible, which some cases turn on.
std::ostream& operator<<(std::ostream& os, const Block& b) {
  os << b.name << " " << b.rows << "x" << b.cols << " flows:";
  for (int32_t v : b.flows) os << " " << v;
  os << " intra:";
  for (int32_t v : b.intra) os << " " << v;
  os << " rows:";
  for (const auto& n : b.rowNames) os << " [" << n << "]";
  os << " cols:";
  for (const auto& n : b.colNames) os << " [" << n << "]";
  return os;
}

std::vector<Block> Blocks(const ODStore& store) {
  std::vector<Block> blocks;
  // Running sums of the sizes seen so far. Each data set has to start exactly where the one before
  // it ended, in all three arrays.
  int64_t flowStart = 0;
  int32_t rowStart = 0, colStart = 0;
  for (const DataSetInfo& d : store.DataSets) {
    // The blocks are contiguous, in file order.
    EXPECT_EQ(d.FlowStart, flowStart);
    EXPECT_EQ(d.RowNameStart, rowStart);
    EXPECT_EQ(d.ColNameStart, colStart);
    EXPECT_EQ(d.CellCount, d.RowCount * d.ColCount);
    flowStart += d.CellCount;
    rowStart += d.RowCount;
    colStart += d.ColCount;
    // The own-zone flows have no start of their own: there is one per row, so RowNameStart and
    // RowCount cut them as well as the row names.
    blocks.push_back({d.Name, d.RowCount, d.ColCount,
                      Names(store.RowNames.begin() + d.RowNameStart, store.RowNames.begin() + d.RowNameStart + d.RowCount),
                      Names(store.ColNames.begin() + d.ColNameStart, store.ColNames.begin() + d.ColNameStart + d.ColCount),
                      Numbers(store.Flows.begin() + d.FlowStart, store.Flows.begin() + d.FlowStart + d.CellCount),
                      Numbers(store.IntraFlows.begin() + d.RowNameStart, store.IntraFlows.begin() + d.RowNameStart + d.RowCount)});
  }
  // After the loop the sums cover all data sets, so these catch values or names that belong to
  // none of them.
  EXPECT_EQ(store.FlowTotal(), flowStart);
  EXPECT_EQ(store.RowTotal(), rowStart);
  EXPECT_EQ(store.ColTotal(), colStart);
  return blocks;
}

// The whole text of a file and every block it has to give, so that a value in the wrong place
// shows as well as a missing one.
struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<Block> blocks;
};

// In the first case the cells 1 2 / 3 4 give flows {0, 2, 3, 0} and own-zone flows {1, 4}. An
// empty header cell with a name after it marks an own-zone column, whose value is the line's last
// cell: "Z1,1,2,,9,," ends in an empty cell, so it gives 0 and not 9. A text cell such as x gives
// 0. Halves go to the even number: 1.5 and 2.5 both become 2. A line whose first cell is empty
// separates data sets, whatever follows in it.
const LayoutCase kAccepted[] = {
    {"square data set: diagonal moves to the own-zone flows",
     "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {1, 4}}}},
    {"trailing commas on the header are dropped",
     "A,Z1,Z2,,\r\nZ1,1,2\r\nZ2,3,4\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {1, 4}}}},
    {"own-zone column keeps its values; the diagonal is lost",
     "A,Z1,Z2,,Intra\r\nZ1,1,2,,7\r\nZ2,3,4,,8\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {7, 8}}}},
    {"padded data line gives own-zone value 0",
     "B,Z1,Z2,,Intra\r\nZ1,1,2,,9,,\r\nZ2,3,4,,8\r\n",
     {{"B", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {0, 8}}}},
    // Each header decides its own data set's layout (the fault: a switch
    // that, once on, made every later data set give its last cell and lose
    // its diagonal, and the data sets before it lose theirs).
    {"plain data set before an own-zone one keeps its diagonal",
     "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n\r\nB,Z1,Z2,,Intra\r\nZ1,5,6,,7\r\nZ2,1,1,,8\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {1, 4}},
      {"B", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 6, 1, 0}, {7, 8}}}},
    {"plain data set after an own-zone one takes its diagonal, not its last cell",
     "B,Z1,,Intra\r\nZ1,1,,9\r\n\r\nC,Z1,Z2\r\nZ1,5,6\r\nZ2,7,8\r\n",
     {{"B", 1, 1, {"Z1"}, {"Z1"}, {0}, {9}},
      {"C", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 6, 7, 0}, {5, 8}}}},
    {"layouts alternating: own-zone, plain, own-zone",
     "A,Z1,Z2,,自地区内\r\nZ1,0,2,,10\r\nZ2,3,0,,20\r\n\r\nB,Z1,Z2\r\nZ1,11,2\r\nZ2,3,22\r\n\r\n"
     "C,Z1,Z2,,自地区内\r\nZ1,0,4,,30\r\nZ2,5,0,,40\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {10, 20}},
      {"B", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {11, 22}},
      {"C", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 4, 5, 0}, {30, 40}}}},
    {"missing cells stay 0, extra cells are ignored",
     "A,Z1,Z2,Z3\r\nZ1,1\r\nZ2,1,2,3,4,5\r\nZ3,,x,9\r\n",
     {{"A", 3, 3, {"Z1", "Z2", "Z3"}, {"Z1", "Z2", "Z3"}, {0, 0, 0, 1, 0, 3, 0, 0, 0}, {1, 2, 9}}}},
    {"separators: leading, with content, several, last line with empty first cell",
     ",,\r\n\r\nA,Z1\r\nZ1,5\r\n,total,12\r\n  \r\n\"\",x\r\nB,Z9\r\nZ9,6\r\n,x,y",
     {{"A", 1, 1, {"Z1"}, {"Z1"}, {0}, {5}}, {"B", 1, 1, {"Z9"}, {"Z9"}, {0}, {6}}}},
    {"quoted names keep their spaces; unquoted ones lose them",
     "\"A \", Z1 ,\" Z2\"\r\nZ1,1,2\r\n\" Z2\",3,4\r\n",
     {{"A ", 2, 2, {"Z1", " Z2"}, {"Z1", " Z2"}, {0, 2, 3, 0}, {1, 4}}}},
    {"header that names only the data set: no columns, plain layout",
     "A\r\n\r\nB,,Intra\r\n",
     {{"A", 0, 0, {}, {}, {}, {}}, {"B", 0, 0, {}, {}, {}, {}}}},
    {"no line at all", "", {}},
    {"separator lines only", "\r\n,,\r\n   \r\n", {}},
    {"radix prefixes give 0",
     "A,Z1,Z2\r\nZ1,&H10,&O7\r\nZ2,1.5,2.5\r\n",
     {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 0, 2, 0}, {0, 2}}}},
};

TEST(ODReaderTest, AcceptedFiles) {
  for (const LayoutCase& c : kAccepted) {
    SCOPED_TRACE(c.name);
    ODStore store;
    const ReadResult outcome = Read(c.text, store);
    EXPECT_TRUE(outcome.Ok());
    // Holds for the cases with text cells and missing cells too: those become 0 without a word in
    // Message.
    EXPECT_EQ(outcome.Message, "");
    EXPECT_EQ(Blocks(store), c.blocks);
  }
}

// The message is the full expected text, so the number of lines, their order and their CR LF ends
// are all checked.
struct RejectedCase {
  const char* name;
  std::string text;
  std::string message;
};

// Out-of-range lines for the whole file come first, then the check lines in file order. A line
// with two such cells is reported once: 1e999 and 2147483648, one past the int32 maximum, share
// the line for Z1. Names are compared by position, so swapping Z1 and Z2 gives two lines. With no
// separator before it, "B,Z1,Z2" becomes a row named B, which leaves A with four rows against two
// columns.
const RejectedCase kRejected[] = {
    {"more rows than columns",
     "P,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n",
     "「P」で縦と横の地域数が異なっています。\r\n"},
    {"names out of step: one line per position",
     "Q,Z1,Z2\r\nZ2,0,1\r\nZ1,1,0\r\n",
     "「Q」で縦と横の地域名がずれています。\r\n「Q」で縦と横の地域名がずれています。\r\n"},
    {"problems of all data sets in file order",
     "P,Z1,Z2\r\nZ1,0,1\r\nZ2,1,0\r\nZ3,1,1\r\n\r\nQ,Z1,Z2\r\nZ2,0,1\r\nZ1,1,0\r\n",
     "「P」で縦と横の地域数が異なっています。\r\n"
     "「Q」で縦と横の地域名がずれています。\r\n「Q」で縦と横の地域名がずれています。\r\n"},
    {"letter case counts",
     "A,Z1\r\nz1,3\r\n",
     "「A」で縦と横の地域名がずれています。\r\n"},
    {"header followed directly by a separator: no rows, columns kept",
     "A,Z1,Z2\r\n\r\n",
     "「A」で縦と横の地域数が異なっています。\r\n"},
    {"header as the last line of the file",
     "A,Z1\r\nZ1,0\r\n\r\nB,Z1,Z2",
     "「B」で縦と横の地域数が異なっています。\r\n"},
    {"a second header without a separator is a data line",
     "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\nB,Z1,Z2\r\nZ1,5,6\r\n",
     "「A」で縦と横の地域数が異なっています。\r\n"},
    {"out-of-range cells: one line per data line, before the check lines",
     "A,Z1,Z2\r\nZ1,1e999,2147483648\r\nZ2,3,4\r\n\r\nB,Z1\r\nZ1,-3000000000\r\nZ9,1\r\n",
     "「A」の「Z1」の行に範囲外の数値があります。\r\n「B」の「Z1」の行に範囲外の数値があります。\r\n"
     "「B」で縦と横の地域数が異なっています。\r\n"},
    {"out-of-range own-zone value",
     "A,Z1,,Intra\r\nZ1,0,,99999999999\r\n",
     "「A」の「Z1」の行に範囲外の数値があります。\r\n"},
};

TEST(ODReaderTest, RejectedFilesGiveEveryProblemInOneMessage) {
  for (const RejectedCase& c : kRejected) {
    SCOPED_TRACE(c.name);
    ODStore store;
    const ReadResult outcome = Read(c.text, store);
    EXPECT_FALSE(outcome.Ok());
    // Rejected means the file was read and its contents refused; a file that cannot be opened or
    // that changes gives Unreadable instead.
    EXPECT_EQ(outcome.Status, ReadStatus::Rejected);
    EXPECT_EQ(outcome.Message, c.message);
  }
}

TEST(ODReaderTest, RejectedReadKeepsTheDataAsReadWithoutTheSplit) {
  ODStore store;
  // Two rows, two columns and names in step: 1e10, too large for an int32, is the one reason for
  // the refusal. Code that takes a store after a rejected read must not expect its own-zone flows
  // to be filled.
  ASSERT_FALSE(Read("A,Z1,Z2\r\nZ1,7,1e10\r\nZ2,3,4\r\n", store).Ok());
  // The out-of-range cell holds 0 and the diagonal stays where it was.
  EXPECT_EQ(Blocks(store), (std::vector<Block>{{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {7, 0, 3, 4}, {0, 0}}}));
}

TEST(ODReaderTest, OwnZoneColumnWithoutZoneColumns) {
  // Its data lines supply only own-zone values; a line of the name alone
  // converts the name. Having rows but no columns, it fails the count check.
  ODStore store;
  // The data line has a single cell, which is its first and its last at once: it gives both the
  // row name "101" and the own-zone value 101.
  const ReadResult outcome = Read("B,,Intra\r\n101\r\n", store);
  EXPECT_EQ(outcome.Message, "「B」で縦と横の地域数が異なっています。\r\n");
  EXPECT_EQ(Blocks(store), (std::vector<Block>{{"B", 1, 0, {"101"}, {}, {}, {101}}}));
}

TEST(ODReaderTest, ReadsEveryDataSetBeyondOneHundredAndOne) {
  std::string text;
  // One zone per data set, whose single cell is the data set's own number: D7 is "D7,Z" and then
  // "Z,7".
  for (int i = 0; i < 150; ++i) text += "D" + std::to_string(i) + ",Z\r\nZ," + std::to_string(i) + "\r\n\r\n";
  ODStore store;
  ASSERT_TRUE(Read(text, store).Ok());
  ASSERT_EQ(store.DataSetCount(), 150);
  EXPECT_EQ(store.DataSets[149].Name, "D149");
  // With one row each, the row index equals the data-set index, so entry 149 belongs to D149.
  EXPECT_EQ(store.IntraFlows[149], 149);
}

TEST(ODReaderTest, EveryReadStartsFromAnEmptyStore) {
  ODStore store;
  // Leaves two data sets and 4 + 1 flows behind, more than the next read fills, so leftovers would
  // show.
  ASSERT_TRUE(Read("A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n\r\nB,Z1\r\nZ1,1\r\n", store).Ok());
  ASSERT_TRUE(Read("C,Z\r\nZ,5\r\n", store).Ok());
  EXPECT_EQ(Blocks(store), (std::vector<Block>{{"C", 1, 1, {"Z"}, {"Z"}, {0}, {5}}}));
  // Looks at the array itself: none of the five earlier flows may remain behind the new one.
  EXPECT_EQ(store.Flows.size(), 1u);
}

TEST(ODReaderTest, ReadsBothEncodingsAndLineEnds) {
  // The first fixture's names include 表 and ソ, whose second byte in Windows-31J is 0x5C, the ASCII
  // backslash. In the CP932 file with an LF inside a cell, the LF stays part of the name "A\nB".
  // An invalid byte becomes U+FFFD in the row name and the column name alike, so the two still
  // match and the file is accepted.
  struct Case {
    const char* file;
    std::vector<Block> blocks;
  } cases[] = {
      {"od_cp932_crlf.csv",
       {{"地域表", 4, 4, {"①", "髙", "表", "ソ"}, {"①", "髙", "表", "ソ"},
         {0, 2, 3, 4, 5, 0, 7, 8, 9, 10, 0, 12, 13, 14, 15, 0}, {1, 6, 11, 16}}}},
      {"od_utf8_bom.csv", {{"A", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {1, 4}}}},
      {"od_utf8_lf.csv",
       {{"A", 2, 2, {"東京", "大阪"}, {"東京", "大阪"}, {0, 2, 3, 0}, {1, 4}},
        {"B", 2, 2, {"東京", "大阪"}, {"東京", "大阪"}, {0, 6, 7, 0}, {70, 80}}}},
      {"od_cp932_lf_in_cell.csv", {{"A\nB", 2, 2, {"Z1", "Z2"}, {"Z1", "Z2"}, {0, 2, 3, 0}, {1, 4}}}},
      {"od_cp932_invalid_byte.csv", {{"A", 2, 2, {"Z\uFFFD", "Z2"}, {"Z\uFFFD", "Z2"}, {0, 2, 3, 0}, {1, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ODStore store;
    const ReadResult outcome = ReadODFile(std::string(CORVANE_TEST_DATA_DIR) + "/" + c.file, store);
    EXPECT_TRUE(outcome.Ok()) << outcome.Message;
    EXPECT_EQ(Blocks(store), c.blocks);
  }
}

// 82 54 is ５ in Windows-31J; in a UTF-8 file (a byte-order mark before
// bytes that are not valid throughout) it is a byte that does not decode and
// a T: a text cell, 0, whole numbers or decimals alike.
TEST(ODReaderTest, CellsAreTheTextOfTheFilesEncoding) {
  const struct {
    const char* name;
    // Raw bytes, not text. A literal is broken after \xB2 and \x92 because a hex escape runs on
    // through every hex digit, and the 5 or 7 behind it would be swallowed. T is no hex digit, so
    // \x82T needs no break.
    std::string bytes;
    // The expected cell in millionths: 5 is 5000000.
    int64_t micros;
  } cases[] = {
      {"Windows-31J", "A,p,q\r\np,0,\x82T\r\nq,0,0\r\n", 5000000},
      {"UTF-8 with invalid bytes", "\xEF\xBB\xBF" "A,p,q\r\np,0,\x82T\r\nq,0,0\r\n", 0},
      // A kanji (E2 96) and a half-width katakana (B2) are the bytes of a UTF-8
      // ▲: text in this file, not -5.
      {"Windows-31J text that holds a UTF-8 form's bytes", "A,p,q\r\np,0,\xE2\x96\xB2" "5\r\nq,\x82T,0\r\n", 0},
      // Bytes that are no Windows-31J text around a UTF-8 minus sign.
      {"Windows-31J with invalid bytes", "A,p,q\r\np,0,\xE2\x88\x92" "7\r\nq,\x82T,0\r\n", 0},
  };
  for (const auto& c : cases) {
    // With 0 decimals the value is checked in the whole-number flows, with 2 in MicroFlows; both
    // have to agree on what counts as a number.
    for (int decimals : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(decimals) + " decimals");
      MemoryByteSource source(c.bytes);
      ReadOptions options;
      options.Decimals = decimals;
      ODStore store;
      const ReadResult outcome = ReadODSource(source, store, options);
      ASSERT_TRUE(outcome.Ok()) << outcome.Message;
      const DataSetInfo& d = store.DataSets[0];
      // Row 0, column 1 lies off the diagonal, so the own-zone split does not clear it. The whole
      // number is widened before the multiplication, since an int32 times 1000000 overflows from
      // 2148 on.
      EXPECT_EQ(decimals > 0 ? store.MicroFlows[CellIndex(d, 0, 1)] : int64_t{store.Cell(d, 0, 1)} * 1000000, c.micros);
    }
  }
}

TEST(ODReaderTest, FileThatCannotBeOpened) {
  ODStore store;
  // Fills the store first, so that finding it empty below proves the failed open cleared it.
  ASSERT_TRUE(Read("A,Z\r\nZ,1\r\n", store).Ok());
  const std::string path = CORVANE_TEST_DATA_DIR "/no such file.csv";
  const ReadResult outcome = ReadODFile(path, store);
  EXPECT_FALSE(outcome.Ok());
  EXPECT_EQ(outcome.Status, ReadStatus::Unreadable);
  // Two lines: the general one, then the path with the system's reason.
  EXPECT_EQ(outcome.Message, "ファイルを開けません。\r\n" + path + ": ファイルまたはフォルダーが見つかりません。\r\n");
  EXPECT_EQ(store.DataSetCount(), 0);
  EXPECT_TRUE(store.RowNames.empty());
}

TEST(ODReaderTest, FileChangedWhileReadIsRefused) {
  // The reader looks at a file more than once; a file rewritten in the
  // meantime could give a store that matches neither version.
  const std::string path = ::testing::TempDir() + "corvane_changed_while_read.csv";
  // Binary mode keeps CR LF and the UTF-16 bytes exactly as given. The file is closed before the
  // lambda returns, so the bytes are on their way to the system before anyone reads. A failed
  // ASSERT_NE leaves the lambda alone, not the test.
  auto write = [&](const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  // UTF-16 "A,Z1\r\nZ1,5\r\n", read whole into memory before the reading.
  const std::string utf16("\xFF\xFE" "A\0,\0Z\0" "1\0\r\0\n\0Z\0" "1\0,\0" "5\0\r\0\n\0", 26);
  struct Row {
    const char* name;
    std::string before;
    bool shrinkFirst;  // cut short after the open, before the reader starts
  };
  const Row rows[] = {
      {"rewritten after the read", "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n", false},
      // the read comes up short with no error from the system
      {"UTF-16 cut short", utf16, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write(row.before);
    ODStore store;
    // ReadFromFile calls this with the file already open, so a write in here falls between the
    // open and the end of the read, the span in which a change has to be noticed.
    const ReadResult outcome = ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
      // Keeps 10 of the 26 bytes, so the source expects more than the file now holds.
      if (row.shrinkFirst) write(row.before.substr(0, 10));
      const ReadResult inner = ReadODSource(source, target);
      // Runs once the inner read is done, so that read may well have succeeded; ReadFromFile has
      // to overrule it and empty the store. The new text has 27 bytes against 25, so size and
      // content both differ.
      if (!row.shrinkFirst) write("B,Z1,Z2\r\nZ1,5,6\r\nZ2,7,8,9\r\n");
      return inner;
    });
    EXPECT_EQ(outcome.Status, ReadStatus::Unreadable);
    EXPECT_EQ(outcome.Message, "ファイルを開けません。\r\n" + path + ": 読み込み中にファイルが変更されました。もう一度読み込んでください。\r\n");
    EXPECT_EQ(store.DataSetCount(), 0);
  }
  // Left alone, the same file reads.
  write("B,Z1,Z2\r\nZ1,5,6\r\nZ2,7,8\r\n");
  ODStore store;
  EXPECT_TRUE(ReadODFile(path, store).Ok());
  EXPECT_EQ(store.DataSets[0].Name, "B");
  std::remove(path.c_str());
}

TEST(ODReaderTest, ChecksAndSplitOnAStoreBuiltByHand) {
  ODStore store;
  // Starts from a store that is already split: the checks look at counts and names, so they can
  // run on it again.
  ASSERT_TRUE(Read("A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n", store).Ok());
  // Text already in the string shows that CheckODMatrix appends its lines and does not replace
  // what is there.
  std::string text = "before\r\n";
  EXPECT_TRUE(CheckODMatrix(store, text));
  EXPECT_EQ(text, "before\r\n");  // untouched when all pass
  // Changes the row name alone, so one position is out of step with its column Z2 and one line is
  // expected.
  store.RowNames[1] = "Zx";
  EXPECT_FALSE(CheckODMatrix(store, text));
  EXPECT_EQ(text, "before\r\n「A」で縦と横の地域名がずれています。\r\n");
}

}  // namespace
}  // namespace corvane
