#include <gtest/gtest.h>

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

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("corvane-convert-" + std::to_string(::getpid()) + "-" + name)).string();
}

void WriteFile(const std::string& path, const std::string& bytes) { testing_support::WriteFileBytes(path, bytes); }

std::string FileBytes(const std::string& path) { return testing_support::FileBytes(path); }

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
    std::filesystem::remove(c.out);
  }
  std::filesystem::remove(in);
}

TEST(ConvertCliTest, RefusesWithoutTouchingTheOutput) {
  const std::string in = TempPath("refuse.csv");
  const std::string out = TempPath("refuse-out.csv");
  const std::string slashed = TempPath("refuse-slashed.csv");
  WriteFile(in, "A,𠮷\r\n𠮷,1\r\n");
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
    WriteFile(out, "earlier");
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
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
  WriteFile(table, "発地\t着地\t平日\t休日\r\n01\t01\t1\t0\r\n01\t東京\t2\t5\r\n東京\t01\t3\t6\r\n東京\t東京\t4\t0\r\n");
  const Args report = {"--origin-zone", "01", "--dest-zone", "東京", "--values", "0,1"};
  Args fromMatrix = {"report", "--od", matrix};
  fromMatrix.insert(fromMatrix.end(), report.begin(), report.end());
  Args fromTable = {"report", "--od", table, "--od-format", "long"};
  fromTable.insert(fromTable.end(), report.begin(), report.end());
  const auto want = RunReportTool(fromMatrix);
  ASSERT_EQ(want.exitCode, 0) << want.err;
  EXPECT_EQ(want.out, "\t01→東京\t東京→01\r\n平日\t2\t3\r\n休日\t5\t6\r\n");
  const auto got = RunReportTool(fromTable);
  EXPECT_EQ(got.exitCode, 0) << got.err;
  EXPECT_EQ(got.out, want.out);
  std::filesystem::remove(matrix);
  std::filesystem::remove(table);
}

}  // namespace
}  // namespace corvane
