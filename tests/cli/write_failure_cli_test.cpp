// Circumstances rather than contents: every file the command line writes,
// on a disk that fills up part way (the file that stood at the output's
// path survives byte for byte, and nothing else is left in its folder), and
// every command short of memory (a message and a status, never a signal).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../file_bytes.h"
#include "../memory_limit.h"
#include "../scratch_folder.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

#ifndef CORVANE_NO_CHILD_LIMITS
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}
#endif

TEST(WriteFailureCliTest, AFailedWriteLeavesTheOldFileAsItWas) {
#ifdef CORVANE_NO_CHILD_LIMITS
  GTEST_SKIP() << CORVANE_NO_CHILD_LIMITS;
#else
  testing_support::ScratchFolder scratch("corvane_write_failure_");
  const std::string folder = scratch.Path();
  // 40 zones: every output below is well past the limit.
  std::string od = "平日";
  for (int c = 0; c < 40; ++c) od += ",z" + std::to_string(c);
  od += "\r\n";
  for (int r = 0; r < 40; ++r) {
    od += "z" + std::to_string(r);
    for (int c = 0; c < 40; ++c) od += "," + std::to_string(r * 40 + c);
    od += "\r\n";
  }
  const std::string in = folder + "/in.csv";
  testing_support::WriteFileBytes(in, od);
  Args zones;
  for (int z = 0; z < 40; ++z) zones.insert(zones.end(), {"--origin-zone", "z" + std::to_string(z)});
  for (int z = 0; z < 40; ++z) zones.insert(zones.end(), {"--dest-zone", "z" + std::to_string(z)});
  auto command = [&](Args head, const Args& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::string out = folder + "/out";
  const std::string tooLarge = "出力を書き込めません。\r\n" + out + ": ファイルが大きすぎます。\r\n";
  struct Case {
    const char* name;
    Args args;
    std::string err;  // empty: the writing library's own words
  } cases[] = {
      {"report --output", command({"report", "--od", in, "--output", out}, zones), tooLarge},
      {"matrix --output, CSV", command({"matrix", "--od", in, "--format", "csv", "--output", out}, zones), tooLarge},
      {"convert to an OD matrix file", {"convert", in, out, "--to", "csv"}, tooLarge},
#ifdef CORVANE_TEST_OMX
      {"convert to OMX", {"convert", in, out, "--to", "omx"}, tooLarge},
#endif
#ifdef CORVANE_TEST_XLSX
      {"matrix --output, a workbook", command({"matrix", "--od", in, "--format", "xlsx", "--output", out}, zones), ""},
      {"convert to a workbook", {"convert", in, out, "--to", "xlsx"}, ""},
#endif
  };
  const std::string old = "前の結果\r\n";
  constexpr unsigned long long kLimit = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFileBytes(out, old);
    const auto failed = RunReportTool(c.args, nullptr, {.FileSize = kLimit});
    EXPECT_EQ(failed.exitCode, 3);
    if (!c.err.empty()) {
      EXPECT_EQ(failed.err, c.err);
    }
    EXPECT_EQ(testing_support::FileBytes(out), old);
    EXPECT_EQ(FileNames(folder), (std::set<std::string>{"in.csv", "out"}));
    // Without the limit the same command replaces the file.
    const auto written = RunReportTool(c.args);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_GT(std::filesystem::file_size(out), kLimit);
    EXPECT_EQ(FileNames(folder), (std::set<std::string>{"in.csv", "out"}));
  }
#endif
}

// Under an address-space limit a command either works or gives the memory
// message with status 1, whatever the limit; the limits step up from below
// what the program needs to start to above what the commands need.
TEST(WriteFailureCliTest, RunningOutOfMemoryIsAMessageAndStatusOne) {
#if defined(CORVANE_NO_CHILD_LIMITS)
  GTEST_SKIP() << CORVANE_NO_CHILD_LIMITS;
#elif defined(CORVANE_NO_ADDRESS_LIMIT)
  // The command is built as this test is: under AddressSanitizer too.
  GTEST_SKIP() << CORVANE_NO_ADDRESS_LIMIT;
#else
  testing_support::ScratchFolder scratch("corvane_memory_");
  std::string od = "平日";
  for (int c = 0; c < 300; ++c) od += ",z" + std::to_string(c);
  od += "\r\n";
  for (int r = 0; r < 300; ++r) {
    od += "z" + std::to_string(r);
    for (int c = 0; c < 300; ++c) od += "," + std::to_string((r * 300 + c) % 997);
    od += "\r\n";
  }
  const std::string in = scratch.Path() + "/in.csv";
  testing_support::WriteFileBytes(in, od);
  const std::set<std::string> memoryMessages = {"メモリが足りません。\r\n",
                                                "メモリが足りないため、ファイルを読み込めません。\r\n"};
  const Args commands[] = {
      {"dump", in},
      {"convert", in, scratch.Path() + "/out.csv"},
#ifdef CORVANE_TEST_OMX
      {"convert", in, scratch.Path() + "/out.omx"},
#endif
  };
  for (const Args& args : commands) {
    SCOPED_TRACE(args.back());
    int shortOfMemory = 0;
    for (unsigned long long megabytes = 40; megabytes <= 120; megabytes += 2) {
      SCOPED_TRACE(megabytes);
      const auto result = RunReportTool(args, nullptr, {.AddressSpace = megabytes << 20});
      if (result.exitCode == 127) continue;  // too little even to load the libraries
      if (result.exitCode == 1) {
        EXPECT_EQ(memoryMessages.count(result.err), 1u) << result.err;
        ++shortOfMemory;
      } else {
        EXPECT_EQ(result.exitCode, 0) << result.err;
      }
    }
    EXPECT_GT(shortOfMemory, 0);
  }
#endif
}

}  // namespace
}  // namespace corvane
