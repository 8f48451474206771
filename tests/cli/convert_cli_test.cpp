/*
 * Runs the report tool's convert command on small and very large OD files and checks the exact
 * bytes it writes, or that a refusal leaves the target as it was. Input files are written to the
 * temporary directory, the tool runs on them, and the results are read back as bytes or through
 * dump and report. Refusals are tested by putting the word "earlier" in the target first and
 * looking for it afterwards. The large inputs come from one generator whose text is already in the
 * output's order, so input and output can be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "../file_bytes.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, which the case tables rely on when they name a target twice.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("corvane-convert-" + std::to_string(::getpid()) + "-" + name)).string();
}

void WriteFile(const std::string& path, const std::string& bytes) { testing_support::WriteFileBytes(path, bytes); }

std::string FileBytes(const std::string& path) { return testing_support::FileBytes(path); }

// Already in the form the writer produces, with \r\n line ends, one blank line between data sets
// and none at the end, so the expected output is this text itself. The zone 01 also shows that a
// leading zero survives.
const std::string kMatrix = "平日,01,東京\r\n01,1,2\r\n東京,3,4\r\n\r\n休日,01,東京\r\n01,0,5\r\n東京,6,0\r\n";

TEST(ConvertCliTest, WritesTheMatrixFileInEachEncodingAndReadsBackTheSame) {
  const std::string in = TempPath("in.csv");
  WriteFile(in, kMatrix);
  // 平日 0x95BD93FA, 東京 0x938C8B9E, 休日 0x8B7893FA, hand-encoded.
  const std::string cp932 =
      "\x95\xBD\x93\xFA,01,\x93\x8C\x8B\x9E\r\n01,1,2\r\n\x93\x8C\x8B\x9E,3,4\r\n\r\n"
      "\x8B\x78\x93\xFA,01,\x93\x8C\x8B\x9E\r\n01,0,5\r\n\x93\x8C\x8B\x9E,6,0\r\n";
  struct Case {
    const char* name;
    std::string out;
    Args options;
    std::string bytes;
  } cases[] = {
      {"a .csv gets the byte-order mark", TempPath("out.csv"), {}, "\xEF\xBB\xBF" + kMatrix},
      {"utf-8 asked for", TempPath("out.csv"), {"--encoding", "utf-8"}, kMatrix},
      {"cp932", TempPath("out.csv"), {"--encoding", "cp932"}, cp932},
      {"another name: plain UTF-8", TempPath("out.od"), {}, kMatrix},
  };
  // The reference is the dump of the input, so each converted file has to read back to the same
  // JSON, whatever its encoding.
  const auto want = RunReportTool({"dump", in});
  ASSERT_EQ(want.exitCode, 0) << want.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Args args = {"convert", in, c.out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result = RunReportTool(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FileBytes(c.out), c.bytes);
    EXPECT_EQ(RunReportTool({"dump", c.out}).out, want.out);
    // Several cases share out.csv. Removing it means the next case cannot pass on the bytes left
    // by this one.
    std::filesystem::remove(c.out);
  }
  std::filesystem::remove(in);
}

TEST(ConvertCliTest, RefusesWithoutTouchingTheOutput) {
  const std::string in = TempPath("refuse.csv");
  const std::string out = TempPath("refuse-out.csv");
  const std::string slashed = TempPath("refuse-slashed.csv");
  WriteFile(in, "A,𠮷\r\n𠮷,1\r\n");
  // The slash is in the data set's name. HDF5, which OMX files are built on, uses it to separate
  // the parts of a path.
  WriteFile(slashed, "a/b,X\r\nX,1\r\n");
  struct Case {
    const char* name;
    Args args;
    int exitCode;
    std::string err;
  } cases[] = {
      {"a name CP932 cannot hold", {"convert", in, out, "--encoding", "cp932"}, 2,
       "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「𠮷」(U+20BB7): 1 行目「𠮷」\r\n"},
      {"one file", {"convert", in}, 2, ""},
      {"unknown --to", {"convert", in, out, "--to", "ods"}, 2, ""},
      // A build without HDF5 refuses OMX with the same status.
      {"a name OMX cannot hold", {"convert", slashed, out, "--to", "omx"}, 2, ""},
      {"an encoding for OMX", {"convert", in, out, "--to", "omx", "--encoding", "cp932"}, 2, ""},
      {"a table format", {"convert", in, out, "--format", "tsv"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so a target that was emptied, replaced or deleted shows up in
    // the comparison below.
    WriteFile(out, "earlier");
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // An empty text marks a case where the exit code and the untouched target are enough.
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(FileBytes(out), "earlier");
  }
  std::filesystem::remove(in);
  std::filesystem::remove(slashed);
  std::filesystem::remove(out);
}

TEST(ConvertCliTest, ReportReadsALongTableAsTheMatrixFile) {
  const std::string matrix = TempPath("report.csv");
  const std::string table = TempPath("report-long.txt");
  WriteFile(matrix, kMatrix);
  // The same numbers as kMatrix, one line per pair of zones, with a value column for each data set
  // and tabs between the fields.
  WriteFile(table, "発地\t着地\t平日\t休日\r\n01\t01\t1\t0\r\n01\t東京\t2\t5\r\n東京\t01\t3\t6\r\n東京\t東京\t4\t0\r\n");
  const Args report = {"--origin-zone", "01", "--dest-zone", "東京", "--values", "0,1"};
  Args fromMatrix = {"report", "--od", matrix};
  fromMatrix.insert(fromMatrix.end(), report.begin(), report.end());
  Args fromTable = {"report", "--od", table, "--od-format", "long"};
  fromTable.insert(fromTable.end(), report.begin(), report.end());
  const auto want = RunReportTool(fromMatrix);
  ASSERT_EQ(want.exitCode, 0) << want.err;
  // Checked against fixed text as well, so that two reads that are wrong in the same way do not
  // pass as equal.
  EXPECT_EQ(want.out, "\t01→東京\t東京→01\r\n平日\t2\t3\r\n休日\t5\t6\r\n");
  const auto got = RunReportTool(fromTable);
  EXPECT_EQ(got.exitCode, 0) << got.err;
  EXPECT_EQ(got.out, want.out);
  std::filesystem::remove(matrix);
  std::filesystem::remove(table);
}

// A long table of `zones` mesh-like codes in a ring, each zone's line to
// the next, every tenth zone with its own-zone flow: sparse, and already in
// the order the long output writes.
std::string RingOfZones(int zones) {
  std::string text = "発地,着地,人数\r\n";
  // The codes keep eight digits for the sizes used here, so their order as text is also their
  // order as numbers.
  auto code = [](int z) { return std::to_string(53390000 + z * 7); };
  for (int z = 0; z < zones; ++z) {
    if (z % 10 == 0) text += code(z) + "," + code(z) + "," + std::to_string(z % 7 + 1) + "\r\n";
    // The remainder closes the ring: with 2,000 zones, zone 1999 leads back to zone 0. The values
    // start at 1 because the long output leaves out pairs whose value is 0, and a 0 here would be
    // missing from the file written back.
    text += code(z) + "," + code((z + 1) % zones) + "," + std::to_string(z % 9 + 1) + "\r\n";
  }
  return text;
}

TEST(ConvertCliTest, RefusesAnOutputTooLargeAtOnceWithoutTouchingTheTarget) {
  const std::string in = TempPath("ring.csv");
  const std::string wide = TempPath("wide-ring.csv");
  WriteFile(in, RingOfZones(2000));
  WriteFile(wide, RingOfZones(20000));
  const std::string kTooLarge = "出力が大きすぎるため、書き出せません。\r\n";
  // The target is named both here and in the arguments, and the two must agree, or the check would
  // look at a file the command does not write. The sizes follow from 2,000 × 2,000 cells: two
  // bytes each, held twice, make 16,000,000; with two decimals a cell such as 0.00 and its comma
  // takes five, making 40,000,000; the JSON counts two bytes once, 8,000,000. The sheet's 20,001
  // is 20,000 zones and a heading.
  struct Case {
    const char* name;
    std::string out;  // empty: standard output
    Args args;
    int exitCode;
    std::string err;  // the start of what it says
  } cases[] = {
      // 4,000,000 cells of at least a digit and a comma, and their encoded copy.
      {"the matrix file", TempPath("big.csv"), {"convert", in, TempPath("big.csv"), "--max-memory", "1M"}, 2,
       kTooLarge + "地区 2,000 個・データセット 1 個の OD 表を CSV で書き出すには 16,000,000 バイトのメモリが要りますが、"
                   "使えるのは 1,048,576 バイトまでです。\r\n値が 0 でない発着の組だけを書く縦持ちの表にするには "
                   "convert IN OUT --to long としてください。\r\n"},
      {"with decimals", TempPath("big.csv"), {"convert", in, TempPath("big.csv"), "--max-memory", "1M", "--decimals", "2"},
       2, kTooLarge + "地区 2,000 個・データセット 1 個の OD 表を CSV で書き出すには 40,000,000 バイト"},
      {"dump's JSON", "", {"dump", in, "--max-memory", "1M"}, 1,
       kTooLarge + "地区 2,000 個・データセット 1 個の OD 表を JSON で書き出すには 8,000,000 バイト"},
#ifdef CORVANE_TEST_OMX
      {"OMX", TempPath("big.omx"), {"convert", in, TempPath("big.omx"), "--max-memory", "1M"}, 2,
       kTooLarge + "地区 2,000 個・データセット 1 個の OD 表を OMX ファイル で書き出すには 16,000,000 バイト"},
#endif
#ifdef CORVANE_TEST_XLSX
      {"a workbook", TempPath("big.xlsx"), {"convert", in, TempPath("big.xlsx"), "--max-memory", "1M"}, 2,
       kTooLarge + "地区 2,000 個・データセット 1 個の OD 表を Excel ブック で書き出すには 16,000,000 バイト"},
      {"wider than a sheet", TempPath("wide.xlsx"), {"convert", wide, TempPath("wide.xlsx")}, 2,
       kTooLarge + "Excel のシートは 1,048,576 行・16,384 列までですが、この OD 表には 20,001 行・20,001 列が要ります。\r\n"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.out.empty()) WriteFile(c.out, "earlier");
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Compares just the start, so a case may give the message up to the figure that matters.
    // Starting at 0, substr cuts a shorter message without throwing.
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(result.out, "");
    if (!c.out.empty()) {
      EXPECT_EQ(FileBytes(c.out), "earlier");
      std::filesystem::remove(c.out);
    }
  }
  // The long table takes what the store does, and is written.
  const std::string out = TempPath("ring-long.csv");
  // The same budget that stopped the matrix file is enough here. The encoding is named because a
  // .csv target would otherwise begin with a byte-order mark and differ from the generated text.
  const auto result = RunReportTool({"convert", in, out, "--to", "long", "--max-memory", "1M", "--encoding", "utf-8"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(FileBytes(out), RingOfZones(2000));
  std::filesystem::remove(in);
  std::filesystem::remove(wide);
  std::filesystem::remove(out);
}

// 50,000 zones: far beyond a matrix, written as the long table it was read
// from and read back again.
TEST(ConvertCliTest, ManyZonesGoThroughALongTable) {
  const std::string in = TempPath("many.csv");
  const std::string out = TempPath("many-long.csv");
  const std::string again = TempPath("many-again.csv");
  const std::string table = RingOfZones(50000);
  WriteFile(in, table);
  // The second conversion reads what the first one wrote, so a failure has to end the test at
  // once.
  for (const auto& [from, to] : {std::pair{in, out}, std::pair{out, again}}) {
    const auto result = RunReportTool({"convert", from, to, "--to", "long", "--encoding", "utf-8"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FileBytes(to), table);
  }
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(again);
}

// The long table is encoded a piece at a time: a character CP932 cannot
// hold, far into it, is named with its line in the whole file.
TEST(ConvertCliTest, ALongTableNamesTheLineOfACharacterCp932CannotHold) {
  const std::string in = TempPath("late-name.csv");
  const std::string out = TempPath("late-name-long.csv");
  std::string table = RingOfZones(60000);
  const std::string last = std::to_string(53390000 + 59999 * 7);
  // The last zone's code occurs twice, as the destination on the line before and as the origin on
  // its own line. The search goes on from the replaced spot, which is fine because the new text
  // contains no digits.
  for (size_t at = table.find(last); at != std::string::npos; at = table.find(last, at)) table.replace(at, last.size(), "𠮷");
  WriteFile(in, table);
  WriteFile(out, "earlier");
  const auto line = std::count(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(table.find("𠮷")), '\n') + 1;
  const auto result = RunReportTool({"convert", in, out, "--to", "long", "--encoding", "cp932"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("「𠮷」(U+20BB7): " + std::to_string(line) + " 行目「𠮷」"), std::string::npos) << result.err;
  // Many pieces have been encoded by the time the character is met, and none of them may have
  // reached the target.
  EXPECT_EQ(FileBytes(out), "earlier");
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

}  // namespace
}  // namespace corvane
