// Hostile input for both readers and the reports: every row gets the result
// the reading rules define, or a Japanese message, and never a crash. Every
// file is read from disk and checked afterwards to be exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../memory_limit.h"
#include "aggregation/list_contents.h"
#include "aggregation/reports.h"
#include "core/formats/group_reader.h"
#include "core/formats/long_table_reader.h"
#include "core/formats/od_formats.h"
#include "core/formats/od_reader.h"
#include "core/formats/omx_file.h"
#include "core/formats/read_file.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/store/group_table.h"
#include "core/store/read_result.h"
#include "core/text/line_reader.h"
#ifdef CORVANE_TEST_OMX
#include <hdf5.h>

#include "../omx_test_files.h"
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include "../scratch_folder.h"
#include "../unprivileged.h"

namespace corvane {
namespace {

using namespace std::string_literals;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A scratch folder per test, removed afterwards.
class BadInputTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  testing_support::ScratchFolder scratch_{"corvane_bad_input_"};
  const std::string dir_ = scratch_.Path();
};

// A file as it stood before a read; Unchanged says whether the read left it so.
class FileSnapshot {
 public:
  explicit FileSnapshot(std::string path)
      : path_(std::move(path)), bytes_(Slurp(path_)), modified_(std::filesystem::last_write_time(path_)) {}
  void ExpectUnchanged() const {
    // The system's time to its finest unit (nanoseconds on Linux).
    EXPECT_TRUE(std::filesystem::last_write_time(path_) == modified_) << "the read touched " << path_;
    EXPECT_EQ(std::filesystem::file_size(path_), bytes_.size());
    EXPECT_TRUE(Slurp(path_) == bytes_) << "the read changed " << path_;
  }

 private:
  std::string path_;
  std::string bytes_;
  std::filesystem::file_time_type modified_;
};

// The layout every read leaves, whatever it read.
ODInputChoice ChoiceOf(ODFormat format) {
  ODInputChoice choice;
  choice.Format = format;
  return choice;
}

void ExpectLayout(const ODStore& store) {
  int64_t flows = 0, rows = 0, cols = 0;
  for (const DataSetInfo& d : store.DataSets) {
    EXPECT_EQ(int64_t{d.CellCount}, int64_t{d.RowCount} * d.ColCount) << d.Name;
    EXPECT_EQ(d.FlowStart, flows) << d.Name;
    EXPECT_EQ(d.RowNameStart, rows) << d.Name;
    EXPECT_EQ(d.ColNameStart, cols) << d.Name;
    flows += d.CellCount;
    rows += d.RowCount;
    cols += d.ColCount;
  }
  EXPECT_EQ(store.Flows.size(), static_cast<size_t>(flows));
  EXPECT_EQ(store.IntraFlows.size(), static_cast<size_t>(rows));
  EXPECT_EQ(store.RowNames.size(), static_cast<size_t>(rows));
  EXPECT_EQ(store.ColNames.size(), static_cast<size_t>(cols));
}

// Everything a read gives, for comparing two reads whole.
std::string Describe(const ODStore& store, const ReadResult& outcome) {
  std::ostringstream out;
  out << "ok " << outcome.Ok() << " message [" << outcome.Message << "]\n";
  for (const DataSetInfo& d : store.DataSets) {
    out << "[" << d.Name << "] " << d.RowCount << "x" << d.ColCount << " @" << d.FlowStart << "," << d.RowNameStart
        << "," << d.ColNameStart << "\n";
  }
  for (int32_t v : store.Flows) out << v << " ";
  out << "\nintra ";
  for (int32_t v : store.IntraFlows) out << v << " ";
  out << "\nrows ";
  for (const std::string& n : store.RowNames) out << "[" << n << "]";
  out << "\ncols ";
  for (const std::string& n : store.ColNames) out << "[" << n << "]";
  return out.str();
}

std::string EveryByteOnce() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

const std::string kRangeZ1 = "「A」の「Z1」の行に範囲外の数値があります。\r\n";
const std::string kRangeZ2 = "「A」の「Z2」の行に範囲外の数値があります。\r\n";

TEST_F(BadInputTest, ODFileTable) {
  struct Row {
    const char* name;
    std::string bytes;
    bool ok;
    int32_t dataSets;
    std::string message;
  };
  const Row rows[] = {
      // no line at all: no data sets, and the read passes
      {"empty file", "", true, 0, ""},
      // one header named by four NULs, without columns or rows
      {"NUL bytes only", "\0\0\0\0"s, true, 1, ""},
      // line 1 (bytes 0 to 12, its LF kept) is a header of the name alone;
      // line 2 opens a quote it never closes, so it is a separator
      {"every byte value once", EveryByteOnce(), true, 1, ""},
      // cells of control bytes, NUL and bytes that decode to nothing are 0
      {"binary cells", "A,Z1,Z2\r\nZ1,\x01\xff\x81\x00,\x00\r\nZ2,\x7f,\xfe\r\n"s, true, 1, ""},
      // 0x81 before a comma has no trail byte: U+FFFD, the same in both names
      {"CP932 lead byte without its trail byte", "\x81,\x81\r\n\x81,7\r\n", true, 1, ""},
      // not UTF-8, so read as CP932: 0xC3 is the half-width katakana TE
      {"invalid UTF-8", "A,\xC3\x28\r\n\xC3\x28,1\r\n", true, 1, ""},
      // a header whose quote never closes has no field: a separator; the
      // next line is then a header that no data line follows
      {"unbalanced quote in a header", "\"A,Z1\r\nZ1,1\r\n", false, 1, "「Z1」で縦と横の地域数が異なっています。\r\n"},
      // a data line whose quote never closes is a separator that ends A
      {"unbalanced quote in a row name", "A,Z1\r\n\"Z1,5\r\n", false, 1, "「A」で縦と横の地域数が異なっています。\r\n"},
      // the cell after the open quote gives no field; its flow stays 0
      {"unbalanced quote in a cell", "A,Z1,Z2\r\nZ1,\"5,6\r\nZ2,\"7\r\n", true, 1, ""},
      // every cell quoted, one with a doubled quote, which is no escape
      {"quotes everywhere", "\"A\",\"Z1\"\r\n\"Z1\",\"\"\"5\"\r\n", true, 1, ""},
      // CR LF, a lone CR and a missing last line end, mixed
      {"CR, CR LF and no line end mixed", "A,Z1,Z2\r\nZ1,1,2\rZ2,3,4", true, 1, ""},
      // in a file with a CR a lone LF stays in the line: one data line
      {"lone LF in a file with CR", "A,Z1,Z2\r\nZ1,1,2\nZ2,3,4\r\n", false, 1, "「A」で縦と横の地域数が異なっています。\r\n"},
      // no CR at all: lines end at LF
      {"LF only", "A,Z1,Z2\nZ1,1,2\nZ2,3,4\n", true, 1, ""},
      // one CR at the end makes the LF before it part of the line
      {"one CR turns LF into text", "A,Z1\nZ1,1\r", false, 1, "「A」で縦と横の地域数が異なっています。\r\n"},
      // one past either end of the 32-bit range, one line each
      {"numbers beyond 32 bits", "A,Z1,Z2\r\nZ1,0,2147483648\r\nZ2,-2147483649,0\r\n", false, 1, kRangeZ1 + kRangeZ2},
      // exponents that leave the range, also past any double
      {"exponents beyond 32 bits", "A,Z1,Z2\r\nZ1,0,1e10\r\nZ2,1E999,0\r\n", false, 1, kRangeZ1 + kRangeZ2},
      // the limits themselves, and exponents that stay inside
      {"32-bit limits", "A,Z1,Z2\r\nZ1,0,2147483647\r\nZ2,-2.147483648e9,1d-9\r\n", true, 1, ""},
      // a sign with no digit is no number
      {"signs only", "A,Z1,Z2\r\nZ1,-,+\r\nZ2,+-, - \r\n", true, 1, ""},
      // the own-zone column is checked like any cell
      {"own-zone value beyond 32 bits", "A,Z1,,Intra\r\nZ1,0,,9e99\r\n", false, 1, kRangeZ1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Write("od.csv", row.bytes);
    const FileSnapshot before(path);
    ODStore store;
    const ReadResult outcome = ReadODFile(path, store);
    EXPECT_EQ(outcome.Ok(), row.ok);
    EXPECT_EQ(outcome.Status, row.ok ? ReadStatus::Accepted : ReadStatus::Rejected);
    EXPECT_EQ(outcome.Message, row.message);
    EXPECT_EQ(store.DataSetCount(), row.dataSets);
    ExpectLayout(store);
    before.ExpectUnchanged();
  }
}

TEST_F(BadInputTest, ODFileStoreContents) {
  // What the rows above put in the store, where it is not obvious.
  ODStore store;
  ASSERT_TRUE(ReadODFile(Write("every.csv", EveryByteOnce()), store).Ok());
  EXPECT_EQ(store.DataSets[0].Name, EveryByteOnce().substr(0, 13));

  ASSERT_TRUE(ReadODFile(Write("lead.csv", "\x81,\x81\r\n\x81,7\r\n"), store).Ok());
  EXPECT_EQ(store.RowNames, std::vector<std::string>{"\xEF\xBF\xBD"});
  EXPECT_EQ(store.IntraFlows, std::vector<int32_t>{7});

  ASSERT_TRUE(ReadODFile(Write("limits.csv", "A,Z1,Z2\r\nZ1,0,2147483647\r\nZ2,-2.147483648e9,1d-9\r\n"), store).Ok());
  EXPECT_EQ(store.Flows, (ValueArray<int32_t>{0, 2147483647, -2147483647 - 1, 0}));

  ASSERT_TRUE(ReadODFile(Write("quotes.csv", "\"A\",\"Z1\"\r\n\"Z1\",\"\"\"5\"\r\n"), store).Ok());
  EXPECT_EQ(store.IntraFlows, std::vector<int32_t>{5});

  // An out-of-range cell holds 0 and the split does not run.
  EXPECT_FALSE(ReadODFile(Write("range.csv", "A,Z1,Z2\r\nZ1,7,2147483648\r\nZ2,1,8\r\n"), store).Ok());
  EXPECT_EQ(store.Flows, (ValueArray<int32_t>{7, 0, 1, 8}));
}

// The kinds of the notices, in order, separated by spaces.
std::string NoticeKinds(const ReadResult& outcome) {
  std::string kinds;
  for (const Notice& notice : outcome.Notices) kinds += (kinds.empty() ? "" : " ") + std::string(NoticeKindId(notice.Kind));
  return kinds;
}

TEST_F(BadInputTest, LongTableTable) {
  struct Row {
    const char* name;
    std::string bytes;
    ReadStatus status;
    std::string message;
    // When accepted: the zones of every data set, every data set's cells
    // row by row (the diagonal 0), and the own-zone flows.
    std::vector<std::string> zones;
    std::vector<int32_t> flows;
    std::vector<int32_t> intra;
    std::string notices;             // their kinds
  };
  const Row rows[] = {
      // a header and no line: the data set stands, without zones
      {"header only", "origin,destination,v\r\n", ReadStatus::Accepted, "", {}, {}, {}, "empty-data-set"},
      // nothing that could be a header: blank lines and separators only
      {"no header", "\r\n,,\r\n\r\n", ReadStatus::Rejected, std::string(messages::kLongNoHeader), {}, {}, {}, ""},
      // a first line of data is taken for the header: the data set is
      // named by its value, so the list shows 「5」, and the columns by
      // their positions, which the notice says
      {"data on the first line", "01,02,5\r\n02,01,3\r\n", ReadStatus::Accepted, "", {"02", "01"}, {0, 3, 0, 0},
       {0, 0}, "long-columns"},
      // fields after the value columns are not read, with a notice; a line
      // short of its value cells gives them as empty: 0, without one
      {"ragged lines", "o,d,a,b\r\nx,y,1,2,3,4\r\ny,x,5\r\nx,x\r\n", ReadStatus::Accepted, "", {"x", "y"},
       {0, 1, 5, 0, 0, 2, 0, 0}, {0, 0, 0, 0}, "skipped-line wide-line"},  // x,x last: a note under the table
      // a line of one field is a note under the table: left out, with a notice
      {"a line of fewer than three fields", "o,d,v\r\na,b,1\r\nc\r\n", ReadStatus::Accepted, "", {"a", "b"},
       {0, 1, 0, 0}, {0, 0}, "skipped-line"},
      // a line of two fields lacks its destination: named by its number
      {"a line without its destination", "o,d,v\r\na,b,1\r\nc,,2\r\n", ReadStatus::Rejected,
       "3 行目に発地か着地がありません。\r\n", {}, {}, {}, ""},
      // a line whose first cell is empty is left out, as a separator is in
      // the matrix file, whatever follows: a total line (,計,99) so, and a
      // line without its origin too, but with a notice of the lines
      {"a line without its origin", "o,d,v\r\na,b,1\r\n,b,7\r\n", ReadStatus::Accepted, "", {"a", "b"},
       {0, 1, 0, 0}, {0, 0}, "skipped-line"},
      // quoted names keep their commas, and a quoted value is read too
      {"quoted names with commas", "o,d,v\r\n\"a,b\",\"c,d\",\"5\"\r\n", ReadStatus::Accepted, "", {"a,b", "c,d"},
       {0, 5, 0, 0}, {0, 0}, ""},
      // CP932 names (東京, 大阪) decoded to UTF-8, the header too
      {"CP932 names", "\x94\xad\x92\x6e,\x92\x85\x92\x6e,\x90\x6c\x90\x94\r\n\x93\x8c\x8b\x9e,\x91\xe5\x8d\xe3,3\r\n",
       ReadStatus::Accepted, "", {"東京", "大阪"}, {0, 3, 0, 0}, {0, 0}, ""},
      // a value past any double is out of range, named with its pair and line
      {"1e999", "o,d,v\r\na,b,1e999\r\n", ReadStatus::Rejected, "「v」の「a」から「b」への値が範囲外です（2 行目）。\r\n", {},
       {}, {}, ""},
      // empty value cells are 0 and no notice; a pair of empty cells too
      {"empty value cells", "o,d,v,w\r\na,b,,\r\nb,a,,4\r\n", ReadStatus::Accepted, "", {"a", "b"},
       {0, 0, 0, 0, 0, 0, 4, 0}, {0, 0, 0, 0}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Write("long.csv", row.bytes);
    const FileSnapshot before(path);
    ODStore store;
    const ReadResult outcome = ReadODInput(path, store, ChoiceOf(ODFormat::Long));
    EXPECT_EQ(outcome.Status, row.status);
    EXPECT_EQ(outcome.Message, row.message);
    EXPECT_EQ(NoticeKinds(outcome), row.notices);
    ExpectLayout(store);
    before.ExpectUnchanged();
    if (!outcome.Ok()) continue;
    std::vector<int32_t> flows;
    for (const DataSetInfo& d : store.DataSets) {
      EXPECT_EQ(std::vector<std::string>(store.RowNames.begin() + d.RowNameStart,
                                         store.RowNames.begin() + d.RowNameStart + d.RowCount),
                row.zones);
      for (int32_t r = 0; r < d.RowCount; ++r) {
        for (int32_t c = 0; c < d.ColCount; ++c) flows.push_back(store.Cell(d, r, c));
      }
    }
    EXPECT_EQ(flows, row.flows);
    EXPECT_EQ(store.IntraFlows, row.intra);
  }
}

TEST_F(BadInputTest, LongTableOfAMillionZones) {
  // Half a million lines, each of two zones of its own: the square over a
  // million zones (10^12 cells) is kept by its half a million non-zero
  // cells, well past the 2^31 cells a store could once hold.
  std::string bytes = "o,d,v\r\n";
  for (int i = 0; i < 500000; ++i) bytes += "o" + std::to_string(i) + ",d" + std::to_string(i) + ",1\r\n";
  bytes += "o7,o7,5\r\no7,d7,2\r\n";
  ODStore store;
  const ReadResult outcome = ReadODInput(Write("long.csv", bytes), store, ChoiceOf(ODFormat::Long));
  ASSERT_TRUE(outcome.Ok()) << outcome.Message;
  ASSERT_EQ(store.DataSetCount(), 1);
  const DataSetInfo& d = store.DataSets[0];
  EXPECT_GE(d.Sparse, 0);
  EXPECT_EQ(d.CellCount, int64_t{1000000} * 1000000);
  EXPECT_TRUE(store.Flows.empty());
  // Zones in order of first sight: o0, d0, o1, d1, …
  EXPECT_EQ(store.Cell(d, 0, 1), 1);
  EXPECT_EQ(store.Cell(d, 1, 0), 0);
  EXPECT_EQ(store.Cell(d, 999998, 999999), 1);
  EXPECT_EQ(store.Cell(d, 14, 15), 3);  // the repeated pair added up
  EXPECT_EQ(store.IntraFlows[14], 5);
  EXPECT_EQ(KeptCells(store, d), 500000u);
}

// Every reader asks the store whether its names fit before it lays out the
// store: their positions are int32_t, its cells' 64-bit, so 46,341 zones
// square fit (what bounds the cells is the memory budget).
TEST(StoreSizeTest, NamesWithinInt32) {
  struct Case {
    uint64_t zones, dataSets;
    bool fits;
  } cases[] = {{0, 0, true},         {0, 5, true},       {1, 2147483647, true},        {1, 2147483648, false},
               {46340, 1, true},     {46341, 1, true},   {200000, 10737, true},        {200000, 10738, false},
               {1u << 31, 1, false}, {uint64_t{1} << 32, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(FitsSquareStore(c.zones, c.dataSets), c.fits) << c.zones << " x " << c.dataSets;
  EXPECT_TRUE(FitsStore(2147483647, 2147483647));
  EXPECT_FALSE(FitsStore(2147483648, 1));
  EXPECT_FALSE(FitsStore(1, 2147483648));
}

TEST_F(BadInputTest, StoreOverTheMemoryBudgetIsRefusedBeforeItIsMade) {
  // Files of a few kilobytes whose stores need megabytes: a header of 1,500
  // zones over 1,500 lines of a name alone, and long tables whose 1,500
  // lines name 1,500 zones (2.25 million cells a data set), read dense
  // (sparse they would fit).
  std::string matrix = "A", columns = "o,d,v1,v2\n", stacked = "dataset,o,d,v\n";
  for (int i = 0; i < 1500; ++i) matrix += ",Z" + std::to_string(i);
  matrix += "\n";
  for (int i = 0; i < 1500; ++i) {
    const std::string zone = "Z" + std::to_string(i);
    matrix += zone + "\n";
    columns += zone + "," + zone + ",1,2\n";
    stacked += "s," + zone + "," + zone + ",1\n";
  }
  struct Row {
    const char* name;
    std::string bytes;
    ODFormat format;
    uint64_t dataSets;
  };
  const Row rows[] = {
      // 1,500 × 1,500 cells from under 10 KB
      {"matrix file", matrix, ODFormat::Matrix, 1},
      // two data sets of the same square
      {"long table, columns", columns, ODFormat::Long, 2},
      // one data set
      {"long table, stacked", stacked, ODFormat::Long, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Write("big.csv", row.bytes);
    ReadOptions options;
    options.Threads = 2;
    options.MemoryBudget = uint64_t{1} << 20;
    options.Form = StoreForm::Dense;
    ODStore store;
    store.DataSets.resize(1);
    const ReadResult refused = ReadODInput(path, store, ChoiceOf(row.format), options);
    EXPECT_EQ(refused.Status, ReadStatus::Rejected);
    EXPECT_TRUE(refused.OverMemoryBudget);
    const std::string said = "地区 1,500 個・データセット " + std::to_string(row.dataSets) + " 個の OD 表には ";
    EXPECT_EQ(refused.Message.rfind(std::string(messages::kTooLarge) + said, 0), 0u) << refused.Message;
    EXPECT_NE(refused.Message.find(" バイトのメモリが要りますが、使えるのは 1,048,576 バイトまでです。\r\n"), std::string::npos)
        << refused.Message;
    EXPECT_TRUE(store.DataSets.empty() && store.Flows.empty() && store.RowNames.empty() && store.ColNames.empty());
    // The same file within a budget that holds it.
    options.MemoryBudget = uint64_t{64} << 20;
    const ReadResult read = ReadODInput(path, store, ChoiceOf(row.format), options);
    EXPECT_NE(read.Status, ReadStatus::Unreadable);
    EXPECT_FALSE(read.OverMemoryBudget);
    EXPECT_EQ(store.Flows.size(), 1500u * 1500u * row.dataSets);
  }
}

#ifdef CORVANE_TEST_OMX
// An HDF5 file made with the HDF5 library itself: the OMX attributes when
// `shape` is given, and one data set /data/m of `dims` (int32, or one-byte
// strings), left at its fill value.
void WriteHdf5(const std::string& path, const std::vector<long long>& shape, const std::vector<hsize_t>& dims,
               bool strings = false) {
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  if (!shape.empty()) testing_support::WriteOmxAttributes(file, shape);
  const hid_t data = H5Gcreate2(file, "data", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hid_t type = H5Tcopy(strings ? H5T_C_S1 : H5T_STD_I32LE);
  const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t matrix = H5Dcreate2(data, "m", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(matrix, 0);
  H5Dclose(matrix), H5Sclose(space), H5Tclose(type), H5Gclose(data), H5Fclose(file);
}

TEST_F(BadInputTest, BrokenOmxTable) {
  const std::string good = dir_ + "/good.omx";
  WriteHdf5(good, {2, 2}, {2, 2});
  const std::string whole = Slurp(good);
  struct Row {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const Row rows[] = {
      // cut in half: the HDF5 signature is there, the rest of the file not
      {"truncated file", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << whole.substr(0, whole.size() / 2); },
       "HDF5 のファイルですが、壊れているか途中で切れています。"},
      // an HDF5 file that some other program wrote: no OMX attributes
      {"HDF5 file without the OMX attributes", [](const std::string& p) { WriteHdf5(p, {}, {2, 2}); },
       "OMX_VERSION か SHAPE の属性がありません。"},
      // a matrix of another shape than SHAPE says
      {"a matrix of another shape", [](const std::string& p) { WriteHdf5(p, {2, 2}, {3, 3}); }, "「m」の形が SHAPE と違います。"},
      // a dataset of strings where a matrix of numbers belongs
      {"a dataset of strings", [](const std::string& p) { WriteHdf5(p, {2, 2}, {2, 2}, true); },
       "「m」は数値の行列ではないか、読み取れません。"},
      // a 1-D dataset of the right number of values
      {"a 1-D dataset", [](const std::string& p) { WriteHdf5(p, {2, 2}, {4}); }, "「m」の形が SHAPE と違います。"},
      // a SHAPE whose square (8.4 GB of flows) would fit the store's counts,
      // over a small matrix: refused by the matrix's shape before any
      // memory is asked for
      {"a huge SHAPE", [](const std::string& p) { WriteHdf5(p, {46000, 46000}, {2, 2}); }, "「m」の形が SHAPE と違います。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir_ + "/bad.omx";
    row.make(path);
    const FileSnapshot before(path);
    // Read off the main thread, as the window reads: HDF5 keeps its error
    // printing per thread, and nothing of it may reach stderr.
    ODStore store;
    store.DataSets.resize(1);
    ReadResult outcome;
    H5E_auto2_t printer = nullptr;
    testing::internal::CaptureStderr();
    std::thread reader([&] {
      outcome = ReadODInput(path, store, ChoiceOf(ODFormat::Auto));
      void* data = nullptr;
      H5Eget_auto2(H5E_DEFAULT, &printer, &data);
    });
    reader.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(printer, nullptr);
    EXPECT_EQ(outcome.Status, ReadStatus::Rejected);
    EXPECT_EQ(outcome.Message, messages::NotOmx(path, row.reason));
    // The same bytes from memory, as the fuzz target reads them.
    ODStore fromImage;
    const std::string bytes = Slurp(path);
    const ReadResult image = ReadOmxSource(MemoryByteSource(bytes), path, fromImage);
    EXPECT_EQ(image.Status, outcome.Status);
    EXPECT_EQ(image.Message, outcome.Message);
    EXPECT_TRUE(fromImage.DataSets.empty() && fromImage.Flows.empty());
    EXPECT_TRUE(store.DataSets.empty() && store.Flows.empty() && store.IntraFlows.empty() && store.RowNames.empty() &&
                store.ColNames.empty());
    before.ExpectUnchanged();
  }
}
#endif

TEST_F(BadInputTest, GroupFileTable) {
  struct Row {
    const char* name;
    std::string bytes;
    int32_t groups;
    int32_t zones;
    std::string firstZone;
  };
  const Row rows[] = {
      // no line at all: an empty table
      {"empty file", "", 0, 0, ""},
      // NUL is a character like any other: a group and a zone named by it
      {"NUL bytes", "\0,\0\r\n\0,1\r\n"s, 1, 1, "\0"s},
      // line 1 has no comma: no group; line 2 opens a quote it never
      // closes: a zone with an empty name
      {"every byte value once", EveryByteOnce(), 0, 1, ""},
      // a lead byte without its trail byte is U+FFFD
      {"CP932 lead byte without its trail byte", "G,\x81\r\n\x81,\x81\r\n", 1, 1, "\xEF\xBF\xBD"},
      // not UTF-8, so read as CP932
      {"invalid UTF-8", "G,\xC3\x28\r\n\xC3\x28,1\r\n", 1, 1, "\xEF\xBE\x83("},
      // the header's quote never closes: no field, so no group
      {"unbalanced quote in the header", "\"G,H\r\nZ1,1\r\n", 0, 1, "Z1"},
      // a member line without a field is a zone with an empty name
      {"unbalanced quote in a member line", "G,H\r\n\"Z1,1\r\n", 1, 1, ""},
      // CR LF, a lone CR and a lone LF kept inside the third line
      {"CR, LF and CR LF mixed", "G,H\r\nZ1,1\rZ2,,1\nZ3\r\n", 1, 2, "Z1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Write("groups.csv", row.bytes);
    const FileSnapshot before(path);
    GroupTable table;
    const ReadResult outcome = ReadGroupDefFile(path, table);
    EXPECT_TRUE(outcome.Ok());
    EXPECT_EQ(outcome.Message, "");
    EXPECT_EQ(table.GroupCount(), row.groups);
    EXPECT_EQ(table.GroupZoneCount(), row.zones);
    if (row.zones > 0) {
      EXPECT_EQ(table.GroupZoneNames[0], row.firstZone);
    }
    before.ExpectUnchanged();
  }
}

#ifndef _WIN32
// A FIFO that nothing writes to. A read that waits for a writer (the fault
// this guards) is let go after a while by opening and closing the writing
// end, so that the test fails rather than hangs.
class FifoWithoutWriter {
 public:
  explicit FifoWithoutWriter(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
    releaser_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; })) return;
      lock.unlock();
      ADD_FAILURE() << "a read waited for a writer of " << path_;
      for (int i = 0; i < 100; ++i) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~FifoWithoutWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    releaser_.join();
  }
  FifoWithoutWriter(const FifoWithoutWriter&) = delete;
  FifoWithoutWriter& operator=(const FifoWithoutWriter&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread releaser_;
};
#endif

TEST_F(BadInputTest, PathsThatCannotBeRead) {
  const std::string folder = dir_ + "/folder";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string gone = Write("gone.csv", "A,Z1\r\nZ1,1\r\n");
  ASSERT_TRUE(std::filesystem::remove(gone));  // chosen in the dialog, then removed
  const std::string file = Write("file.csv", "A,Z1\r\nZ1,1\r\n");
#ifndef _WIN32
  const FifoWithoutWriter fifo(dir_ + "/fifo.csv");
#endif
  const std::string notRegular = "通常のファイルではありません。";
  struct Row {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Row rows[] = {
      // a folder opens, but is no file
      {"a folder", folder, "ファイルではなくフォルダーです。"},
      // removed between choosing and reading
      {"a file removed after it was chosen", gone, "ファイルまたはフォルダーが見つかりません。"},
      // a file standing where the path needs a folder
      {"a path through a file", file + "/od.csv", "パスの途中にフォルダーでないものがあります。"},
#ifdef _WIN32
      // a device, which reads as empty: no file
      {"the null device", "NUL", notRegular},
#else
      // a FIFO without a writer: opening it the plain way waits for ever
      {"a FIFO", fifo.Path(), notRegular},
      // a device that gives zeros without end, and says its size is 0
      {"/dev/zero", "/dev/zero", notRegular},
      // a "regular" file of size 0 whose bytes are made as they are read
      {"a file of /proc", "/proc/self/status", notRegular},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string message = "ファイルを開けません。\r\n" + row.path + ": " + row.reason + "\r\n";
    // Every shape of OD file, and the group file.
    for (const ODFormat format : {ODFormat::Auto, ODFormat::Matrix, ODFormat::Long, ODFormat::Omx}) {
      SCOPED_TRACE(static_cast<int>(format));
      ODStore store;
      store.DataSets.resize(1);
      const ReadResult od = ReadODInput(row.path, store, ChoiceOf(format));
      EXPECT_EQ(od.Status, ReadStatus::Unreadable);
      EXPECT_EQ(od.Message, message);
      EXPECT_EQ(store.DataSetCount(), 0);
    }
    GroupTable table;
    table.GroupNames = {"old"};
    const ReadResult groups = ReadGroupDefFile(row.path, table);
    EXPECT_FALSE(groups.Ok());
    EXPECT_EQ(groups.Status, ReadStatus::Unreadable);
    EXPECT_EQ(groups.Message, message);
    EXPECT_EQ(table.GroupCount(), 0);  // the table is left empty
  }
}

TEST_F(BadInputTest, UnreadableFile) {
#ifdef CORVANE_NO_UNPRIVILEGED_RUN
  GTEST_SKIP() << CORVANE_NO_UNPRIVILEGED_RUN;
#else
  const std::string path = Write("locked.csv", "A,Z1\r\nZ1,1\r\n");
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::none);
  std::filesystem::permissions(dir_, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                         perms::others_exec);
  const std::string expected = "ファイルを開けません。\r\n" + path + ": アクセスが拒否されました。\r\n";
  // Mode 000 stops everyone but root; as root (as in CI) the read runs in
  // a child that gives up root first.
  const std::string got = unprivileged::Run([&] {
    ODStore store;
    GroupTable table;
    const ReadResult od = ReadODFile(path, store);
    const ReadResult groups = ReadGroupDefFile(path, table);
    return od.Message + "|" + groups.Message + (od.Ok() || groups.Ok() ? "|accepted" : "");
  });
  EXPECT_EQ(got, expected + "|" + expected);
#endif
}

// A file that changes while it is read. Size() is what the file measured
// when it was opened; ReadAt gives what it holds at each moment. The reader
// calls ReadAt from several threads at once, so the count of reads left is
// atomic and each read takes one version whole.
class ChangingSource final : public ByteSource {
 public:
  // The first `readsBefore` reads see `before`, the rest `after`.
  ChangingSource(std::string before, std::string after, uint64_t size, int readsBefore)
      : before_(std::move(before)), after_(std::move(after)), size_(size), readsLeft_(readsBefore) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    int left = readsLeft_.load();
    while (left > 0 && !readsLeft_.compare_exchange_weak(left, left - 1)) {
    }
    const std::string& bytes = left > 0 ? before_ : after_;
    if (offset >= bytes.size()) return 0;
    const size_t n = std::min(length, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }

 private:
  std::string before_, after_;
  uint64_t size_;
  mutable std::atomic<int> readsLeft_;
};

ODStore ReadFrom(const ByteSource& source, ReadResult& outcome) {
  ODStore store;
  outcome = ReadODSource(source, store);
  return store;
}

// A file whose reads fail from byte `failAt` on, as a disk error would:
// reads give the bytes before it and record the error (atomically, since
// reads come from several threads).
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string bytes, uint64_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    const uint64_t end = std::min<uint64_t>(offset + length, bytes_.size());
    if (end > failAt_) error_.store(SystemError::FromErrno(EIO));
    const uint64_t stop = std::min(end, failAt_);
    if (offset >= stop) return 0;
    std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(stop - offset));
    return static_cast<size_t>(stop - offset);
  }
  SystemError ReadError() const override { return error_.load(); }

 private:
  std::string bytes_;
  uint64_t failAt_;
  mutable std::atomic<SystemError> error_{SystemError()};
};

// A source that sets `stop` once it has given its first block, as the
// user's 「中止」 comes while a read is under way.
class StopAfterFirstRead final : public ByteSource {
 public:
  StopAfterFirstRead(const ByteSource& source, std::atomic<bool>& stop) : source_(source), stop_(stop) {}
  uint64_t Size() const override { return source_.Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    const size_t got = source_.ReadAt(offset, buffer, length);
    stop_.store(true);
    return got;
  }
  SystemError ReadError() const override { return source_.ReadError(); }

 private:
  const ByteSource& source_;
  std::atomic<bool>& stop_;
};

TEST_F(BadInputTest, StoppedReadEndsWithItsStoreEmpty) {
  // Big enough for several blocks and chunks: a stop after the first read
  // ends each reader at its next one.
  std::string matrix = "A,Z1,Z2\r\n", table = "o,d,v\r\n", groups = "地区,G\r\n";
  for (int i = 0; i < 200000; ++i) {
    matrix += i % 2 == 0 ? "Z1,1,2\r\n" : "Z2,3,4\r\n";
    table += "Z" + std::to_string(i % 50) + ",Z" + std::to_string(i % 7) + ",1\r\n";
    groups += "Z" + std::to_string(i) + ",1\r\n";
  }
  ReadOptions options;
  options.Threads = 2;
  options.ChunkBytes = 64 << 10;
  struct Row {
    const char* name;
    std::string bytes;
    std::function<ReadResult(const ByteSource&, ODStore&, GroupTable&)> read;
  };
  const std::string path = dir_ + "/stopped.csv";
  std::vector<Row> rows = {
      {"matrix file", matrix, [&](const ByteSource& s, ODStore& store, GroupTable&) { return ReadODSource(s, store, options); }},
      {"long table", table,
       [&](const ByteSource& s, ODStore& store, GroupTable&) { return ReadLongTableSource(s, store, LongLayout::Auto, options); }},
      {"group file", groups, [&](const ByteSource& s, ODStore&, GroupTable& table) { return ReadGroupDefSource(s, table); }},
  };
#ifdef CORVANE_TEST_OMX
  // HDF5 reads through the source too: a stop fails its next read, and the
  // file and its objects are all closed after.
  WriteHdf5(path, {300, 300}, {300, 300});
  rows.push_back({"OMX file", Slurp(path), [&](const ByteSource& s, ODStore& store, GroupTable&) {
                    return ReadODSourceAs(s, path, store, ChoiceOf(ODFormat::Omx), options);
                  }});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write("stopped.csv", row.bytes);
    for (const bool before : {true, false}) {
      SCOPED_TRACE(before ? "stopped before the read" : "stopped after its first block");
      std::atomic<bool> stop{before};
      ODStore store;
      GroupTable table;
      table.GroupNames = {"old"};
      auto readInto = [&](auto& target) {
        return ReadFromFile(path, target, [&](const ByteSource& source, auto&) {
          const StopAfterFirstRead stopping(source, stop);
          return row.read(stopping, store, table);
        }, &stop);
      };
      const ReadResult outcome = row.name == std::string("group file") ? readInto(table) : readInto(store);
      EXPECT_EQ(outcome.Status, ReadStatus::Stopped);
      EXPECT_EQ(outcome.Message, "");
      EXPECT_TRUE(store.DataSets.empty() && store.Flows.empty() && store.RowNames.empty());
      EXPECT_EQ(table.GroupCount(), row.name == std::string("group file") ? 0 : 1);
#ifdef CORVANE_TEST_OMX
      EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
#endif
    }
    // Not stopped, the same read gives the whole file.
    std::atomic<bool> never{false};
    ODStore store;
    GroupTable table;
    const ReadResult whole = ReadFromFile(path, store, [&](const ByteSource& source, ODStore&) {
      return row.read(source, store, table);
    }, &never);
    EXPECT_NE(whole.Status, ReadStatus::Stopped);
  }
}

TEST(BadInputSourceTest, ReadErrorLeavesBothStoresEmpty) {
  // Once a read error left the OD store filled up to the error while the
  // group table was emptied; both are empty now. The file would pass as an
  // OD matrix file and as a group definition file.
  const std::string file = "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n\r\nB,Z1\r\nZ1,5\r\n";
  struct Row {
    const char* name;
    uint64_t failAt;
  };
  const Row rows[] = {
      {"in the first header", 3},
      {"in a data line", 12},
      {"in the separator", 25},
      {"in the last line", file.size() - 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FailingSource source(file, row.failAt);
    ODStore store;
    const ReadResult od = ReadODSource(source, store);
    EXPECT_EQ(od.Status, ReadStatus::Unreadable);
    EXPECT_TRUE(store.DataSets.empty() && store.Flows.empty() && store.IntraFlows.empty() && store.RowNames.empty() &&
                store.ColNames.empty());
    GroupTable table;
    const ReadResult groups = ReadGroupDefSource(source, table);
    EXPECT_EQ(groups.Status, ReadStatus::Unreadable);
    EXPECT_TRUE(table.GroupNames.empty() && table.GroupZoneNames.empty() && table.MemberFlags.empty());
  }
}

#ifdef CORVANE_TEST_OMX
TEST_F(BadInputTest, OmxReadErrorIsTheReadsAndLeavesNothingOpen) {
  // HDF5 reads the file through the source, so that a disk error anywhere
  // in it ends the read as it ends the others': Unreadable, the store
  // empty, and nothing of the file left open in HDF5.
  std::string csv;
  for (const char* dataSet : {"A", "B"}) {
    for (int r = -1; r < 100; ++r) {  // the header, then the rows
      csv += r < 0 ? std::string(dataSet) : "Z" + std::to_string(r);
      for (int c = 0; c < 100; ++c) csv += r < 0 ? ",Z" + std::to_string(c) : "," + std::to_string(r * 100 + c);
      csv += "\r\n";
    }
    csv += "\r\n";
  }
  ODStore written;
  ASSERT_TRUE(ReadODSource(MemoryByteSource(csv), written).Ok());
  const std::string path = dir_ + "/read_error.omx";
  std::string message;
  ASSERT_TRUE(WriteOmxFile(path, written, message)) << message;
  const std::string bytes = Slurp(path);
  const struct {
    const char* name;
    uint64_t failAt;
  } rows[] = {
      {"in the signature", 0},
      {"in the objects' headers", 1000},
      {"in the first matrix", bytes.size() / 4},
      {"in the second matrix", bytes.size() * 3 / 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FailingSource source(bytes, row.failAt);
    ODStore store;
    store.DataSets.resize(1);
    const ReadResult outcome = ReadODSourceAs(source, path, store, ChoiceOf(ODFormat::Omx));
    EXPECT_EQ(outcome.Status, ReadStatus::Unreadable) << outcome.Message;
    EXPECT_TRUE(store.DataSets.empty() && store.Flows.empty() && store.RowNames.empty());
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  }
  // The whole file through the same source reads as from the disk.
  ODStore fromSource, fromDisk;
  ASSERT_TRUE(ReadODSourceAs(FailingSource(bytes, bytes.size()), path, fromSource, ChoiceOf(ODFormat::Omx)).Ok());
  ASSERT_TRUE(ReadODInput(path, fromDisk, ChoiceOf(ODFormat::Omx)).Ok());
  EXPECT_EQ(fromSource.Flows, fromDisk.Flows);
  EXPECT_EQ(fromSource.RowNames, fromDisk.RowNames);
}
#endif

TEST(BadInputSourceTest, FileThatGrowsOrShrinksWhileRead) {
  const std::string file = "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n\r\nB,Z1\r\nZ1,5\r\n";
  const std::string firstDataSet = file.substr(0, 25);  // up to the separator
  struct Row {
    const char* name;
    std::string bytes;  // what the file holds while it is read
    uint64_t size;      // what it measured when opened
    std::string as;     // the file this read must be the same as
  };
  const Row rows[] = {
      // shrank after it was opened: what is left is the whole file
      {"shrinks", firstDataSet, file.size(), firstDataSet},
      // grew after it was opened: the file as it was when opened
      {"grows", file + "C,Z9\r\nZ9,1\r\n", file.size(), file},
      // shrank to nothing
      {"emptied", "", file.size(), ""},
      // cut inside a CR LF pair and inside a cell
      {"cut inside a line end", file.substr(0, 8), file.size(), file.substr(0, 8)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChangingSource source(row.bytes, row.bytes, row.size, 0);
    ReadResult outcome;
    const ODStore store = ReadFrom(source, outcome);
    ExpectLayout(store);
    MemoryByteSource expected(row.as);
    ReadResult expectedOutcome;
    const ODStore expectedStore = ReadFrom(expected, expectedOutcome);
    EXPECT_EQ(Describe(store, outcome), Describe(expectedStore, expectedOutcome));
  }
}

TEST(BadInputSourceTest, FileThatChangesBetweenPasses) {
  // The reader reads a file more than once. Whatever the later reads see,
  // the read gives the store of one of the two versions or fails with a
  // message; it never mixes them into a store that passes.
  const std::string before = "A,Z1,Z2\r\nZ1,1,2\r\nZ2,3,4\r\n";
  struct Row {
    const char* name;
    std::string after;
  };
  const Row rows[] = {
      // the data lines turned into separators
      {"lines emptied", "A,Z1,Z2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      // rows swapped: names no longer match the columns
      {"rows swapped", "A,Z1,Z2\r\nZ2,3,4\r\nZ1,1,2\r\n"},
      // a shorter file: the second pass runs out of lines
      {"truncated", "A,Z1,Z2\r\nZ1,1,2\r\n"},
      // a line end moved: one data line where there were two
      {"line end moved", "A,Z1,Z2\r\nZ1,1,2,,Z2,3,4\r\n"},
      // only the numbers changed: the later version, consistently
      {"numbers changed", "A,Z1,Z2\r\nZ1,5,6\r\nZ2,7,8\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int readsBefore = 1; readsBefore <= 4; ++readsBefore) {
      SCOPED_TRACE(readsBefore);
      ChangingSource source(before, row.after, before.size(), readsBefore);
      ReadResult outcome;
      const ODStore store = ReadFrom(source, outcome);
      ExpectLayout(store);
      if (!outcome.Ok()) {
        EXPECT_NE(outcome.Message, "");
        continue;
      }
      MemoryByteSource first(before), second(row.after);
      ReadResult firstOutcome, secondOutcome;
      const std::string got = Describe(store, outcome);
      const std::string asFirst = Describe(ReadFrom(first, firstOutcome), firstOutcome);
      const std::string asSecond = Describe(ReadFrom(second, secondOutcome), secondOutcome);
      EXPECT_TRUE(got == asFirst || got == asSecond) << got;
    }
  }
}

TEST_F(BadInputTest, HundredMegabyteLine) {
  // One data line of 100 MB: a flow followed by spaces, which are trimmed.
  std::string bytes = "A,Z1\r\nZ1,5";
  bytes.append(size_t{100} << 20, ' ');
  bytes += "\r\n";
  const std::string path = Write("long.csv", bytes);
  bytes = std::string();
  const FileSnapshot before(path);
  ODStore store;
  const ReadResult outcome = ReadODFile(path, store);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  EXPECT_EQ(store.IntraFlows, std::vector<int32_t>{5});
  GroupTable table;
  EXPECT_TRUE(ReadGroupDefFile(path, table).Ok());
  EXPECT_EQ(table.GroupCount(), 1);
  EXPECT_EQ(table.GroupZoneNames, std::vector<std::string>{"Z1"});
  EXPECT_TRUE(table.Member(0, 0));
  before.ExpectUnchanged();
}

TEST_F(BadInputTest, LineOfAMillionCommas) {
  const std::string commas(1000000, ',');
  // The header's trailing empty cells are dropped; the data line's extra
  // cells are ignored.
  const std::string od = Write("od.csv", "A,Z1" + commas + "\r\nZ1,7" + commas + "\r\n");
  ODStore store;
  const ReadResult outcome = ReadODFile(od, store);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  EXPECT_EQ(store.DataSets[0].ColCount, 1);
  EXPECT_EQ(store.IntraFlows, std::vector<int32_t>{7});
  // As a group header: a million groups, all named "".
  const std::string groups = Write("groups.csv", "Zone" + commas + "\r\nZ1,1" + commas + "\r\n");
  GroupTable table;
  EXPECT_TRUE(ReadGroupDefFile(groups, table).Ok());
  EXPECT_EQ(table.GroupCount(), 1000000);
  EXPECT_EQ(table.GroupZoneCount(), 1);
  EXPECT_TRUE(table.Member(0, 0));
  EXPECT_FALSE(table.Member(999999, 0));
}

TEST_F(BadInputTest, LongGroupHeaderOverShortMemberLines) {
  // 100,000 groups over 10,000 member lines of a name alone: a file of
  // 120 kB. Reading it once cost a flag per group and line, half a minute.
  std::string bytes = "Zone" + std::string(100000, ',') + "\r\n";
  for (int z = 0; z < 10000; ++z) bytes += "Z" + std::to_string(z) + "\r\n";
  bytes += "Last,,1" + std::string(99998, ',') + "1\r\n";  // member of groups 1 and 99,999
  GroupTable table;
  ASSERT_TRUE(ReadGroupDefFile(Write("groups.csv", bytes), table).Ok());
  ASSERT_EQ(table.GroupCount(), 100000);
  ASSERT_EQ(table.GroupZoneCount(), 10001);
  for (const std::vector<bool>& flags : table.MemberFlags) ASSERT_EQ(flags.size(), size_t{10001});
  EXPECT_FALSE(table.Member(0, 10000));
  EXPECT_TRUE(table.Member(1, 10000));
  EXPECT_TRUE(table.Member(99999, 10000));
  EXPECT_FALSE(table.Member(99999, 9999));
}

TEST_F(BadInputTest, MoreThan101DataSets) {
  std::string bytes;
  for (int d = 0; d < 150; ++d) bytes += "D" + std::to_string(d) + ",Z1,Z2\r\nZ1,1," + std::to_string(d) + "\r\nZ2,3,4\r\n\r\n";
  ODStore store;
  const ReadResult outcome = ReadODFile(Write("many.csv", bytes), store);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  ASSERT_EQ(store.DataSetCount(), 150);
  EXPECT_EQ(store.DataSets[149].Name, "D149");
  EXPECT_EQ(store.Cell(store.DataSets[149], 0, 1), 149);
  ExpectLayout(store);
  // The reports reach the last of them.
  const ListContents lists = BuildListContents(store, GroupTable());
  SelectionLists selection;
  selection.OriginZones = {lists.ZoneNames, {true, false}};
  selection.DestZones = {lists.ZoneNames, {false, true}};
  ReportOptions options;
  options.SelectedDataSets.assign(150, false);
  options.SelectedDataSets[149] = true;
  const ReportResult report = SumODFlows(store, GroupTable(), selection, options);
  ASSERT_TRUE(report.Ok) << report.Warning;
  EXPECT_EQ(report.Text, "\tZ1→Z2\r\nD149\t149\r\n");
}

TEST_F(BadInputTest, TenThousandZones) {
  // A square data set of 10,000 zones whose data lines hold only their
  // names (every flow 0) but one, and a group holding every zone.
  constexpr int kZones = 10000;
  std::string od = "A";
  std::string groups = "Zone,All,Odd\r\n";
  for (int z = 0; z < kZones; ++z) od += ",Z" + std::to_string(z);
  od += "\r\n";
  for (int z = 0; z < kZones; ++z) {
    od += "Z" + std::to_string(z) + (z == kZones - 1 ? ",9\r\n" : "\r\n");
    groups += "Z" + std::to_string(z) + ",1," + (z % 2 == 1 ? "1" : "") + "\r\n";
  }
  ODStore store;
  const ReadResult outcome = ReadODFile(Write("od.csv", od), store);
  ASSERT_TRUE(outcome.Ok()) << outcome.Message;
  ASSERT_EQ(store.DataSets[0].RowCount, kZones);
  GroupTable table;
  ASSERT_TRUE(ReadGroupDefFile(Write("groups.csv", groups), table).Ok());
  ASSERT_EQ(table.GroupZoneCount(), kZones);

  const ListContents lists = BuildListContents(store, table);
  ASSERT_EQ(lists.ZoneNames.size(), size_t{kZones});
  SelectionLists selection;
  selection.OriginZones = {lists.ZoneNames, std::vector<bool>(kZones, false)};
  selection.OriginGroups = {lists.GroupNames, {false, true}};  // the odd zones
  selection.DestZones = {lists.ZoneNames, std::vector<bool>(kZones, false)};
  selection.DestZones.Ticked[0] = true;
  selection.DestGroups = {lists.GroupNames, {true, false}};  // every zone, Z0 first
  ReportOptions options;
  options.ODValues = {true, true, true};
  options.InOutValues = {true, true, true, true, true};
  options.SelectedDataSets = {true};
  // The only flow is Z9999 → Z0 (9), from an odd zone to an even one.
  const ReportResult totals = SumODFlows(store, table, selection, options);
  ASSERT_TRUE(totals.Ok) << totals.Warning;
  EXPECT_EQ(totals.Text, "\tOdd→Z0:All\tZ0:All→Odd\t純移動：Odd→Z0:All\r\nA\t9\t0\t-9\r\n");
  const ReportResult inOut = SumInOutFlows(store, table, selection, options);
  ASSERT_TRUE(inOut.Ok) << inOut.Warning;
  EXPECT_EQ(inOut.Text,
            "Odd\t流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\n"
            "A\t0\t9\t-9\t0\t0\r\n");
}

#ifndef CORVANE_NO_ADDRESS_LIMIT
using SourceRead = ReadResult (*)(const ByteSource&, ODStore&, const ReadOptions&);

ReadResult ReadMatrixSource(const ByteSource& source, ODStore& store, const ReadOptions& options) {
  return ReadODSource(source, store, options);
}
// Dense, since sparse the long tables below would fit.
ReadResult ReadLongSource(const ByteSource& source, ODStore& store, const ReadOptions& options) {
  ReadOptions dense = options;
  dense.Form = StoreForm::Dense;
  return ReadLongTableSource(source, store, LongLayout::Auto, dense);
}

// Reads `bytes` with `read` with the address space cut to 1 GB, then a
// small file, and ends the process: 0 when the first read failed with the
// memory message and left the store empty, and the second read worked.
[[noreturn]] void ReadUnderOneGigabyte(const std::string& bytes, SourceRead read, const std::string& small) {
  if (!memory_test::LimitAddressSpace(uint64_t{1} << 30)) ::_exit(3);
  MemoryByteSource source(bytes);
  ODStore store;
  ReadOptions options;
  options.Threads = 1;
  const ReadResult outcome = read(source, store, options);
  const bool clean = !outcome.Ok() && outcome.Message == messages::kReadOutOfMemory && store.DataSetCount() == 0;
  MemoryByteSource smallSource(small);
  ::_exit(clean && read(smallSource, store, options).Ok() ? 0 : 1);
}
#endif

// A small file whose shape asks for more memory than there is: the read
// fails with its message, and the program goes on.
TEST(BadInputMemoryTest, ReadThatRunsOutOfMemoryFails) {
#ifdef CORVANE_NO_ADDRESS_LIMIT
  GTEST_SKIP() << CORVANE_NO_ADDRESS_LIMIT;
#else
  // 100,000 columns and 6,000 short data lines: 6e8 cells, 2.4 GB of flows,
  // from a file of under 1 MB.
  std::string bytes = "A";
  for (int c = 0; c < 100000; ++c) bytes += ",Z";
  bytes += "\n";
  for (int r = 0; r < 6000; ++r) bytes += "Z\n";
  EXPECT_EXIT(ReadUnderOneGigabyte(bytes, ReadMatrixSource, "A,Z1\nZ1,1\n"), testing::ExitedWithCode(0), "");
#endif
}

TEST(BadInputMemoryTest, LongTableThatRunsOutOfMemoryFails) {
#ifdef CORVANE_NO_ADDRESS_LIMIT
  GTEST_SKIP() << CORVANE_NO_ADDRESS_LIMIT;
#else
  // 40,000 zones in 20,000 lines of under 1 MB: a square of 1.6e9 cells
  // (6.4 GB), which fits the store's counts but not the memory.
  std::string bytes = "o,d,v\n";
  for (int i = 0; i < 20000; ++i) bytes += "o" + std::to_string(i) + ",d" + std::to_string(i) + ",1\n";
  EXPECT_EXIT(ReadUnderOneGigabyte(bytes, ReadLongSource, "o,d,v\na,b,1\n"), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace corvane
