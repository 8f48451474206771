// --decimals N on the commands that read an OD file: the values kept, each
// result written once with N decimals, and what the option refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../file_bytes.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("corvane-decimals-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// 0.125 and 0.375 are halves at two decimals: to the even 0.12 and 0.38.
const std::string kMatrix = "Y,A,B\r\nA,0.125,0.375\r\nB,2.5,1\r\n";

struct Fixture {
  std::string Path = TempPath("od.csv");
  Fixture() { testing_support::WriteFileBytes(Path, kMatrix); }
  ~Fixture() { std::filesystem::remove(Path); }
};

TEST(DecimalsCliTest, ReportMatrixAndConvertWriteNDecimals) {
  const Fixture od;
  const std::string csv = TempPath("out.csv");
  const struct {
    const char* name;
    Args args;
    std::string out;  // standard output, or the file written for convert
  } cases[] = {
      {"report: the net 2.125 from the exact values, to the even 2.12",
       {"report", "--od", od.Path, "--origin-zone", "A", "--dest-zone", "B", "--values", "0,1,2", "--decimals", "2"},
       "\tA→B\tB→A\t純移動：A→B\r\nY\t0.38\t2.50\t2.12\r\n"},
      {"the OD table with its own-zone flows",
       {"matrix", "--od", od.Path, "--origin-zone", "A", "--origin-zone", "B", "--dest-zone", "A", "--dest-zone", "B",
        "--decimals", "1"},
       "Y\tA\tB\t計\r\nA\t0.1\t0.4\t0.5\r\nB\t2.5\t1.0\t3.5\r\n計\t2.6\t1.4\t4.0\r\n"},
      {"without the option, as ever: whole numbers",
       {"matrix", "--od", od.Path, "--origin-zone", "A", "--origin-zone", "B", "--dest-zone", "A", "--dest-zone", "B"},
       "Y\tA\tB\t計\r\nA\t0\t0\t0\r\nB\t2\t1\t3\r\n計\t2\t1\t3\r\n"},
      {"convert to the matrix file", {"convert", od.Path, csv, "--decimals", "3", "--encoding", "utf-8"},
       "Y,A,B\r\nA,0.125,0.375\r\nB,2.500,1.000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunReportTool(c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(c.args.front() == "convert" ? testing_support::FileBytes(csv) : run.out, c.out);
  }
  std::filesystem::remove(csv);
}

// A recipe keeps the mode among the OD file's reading options, and `run`
// writes its tables as `report` does with the option. The recipe stands
// beside the OD file, which it names by its file name.
TEST(DecimalsCliTest, ARecipeCarriesTheDecimals) {
  const Fixture od;
  const std::string recipe = TempPath("recipe.json");
  testing_support::WriteFileBytes(recipe, "{\"corvane_recipe\": 1, \"od\": {\"path\": \"" +
                                              std::filesystem::path(od.Path).filename().string() +
                                              "\", \"options\": [\"--decimals\", \"2\"]}, \"tables\": [{\"method\": "
                                              "\"od\", \"origin_zones\": [\"A\"], \"dest_zones\": [\"B\"], \"values\": [0, 1, 2]}]}");
  const auto run = RunReportTool({"run", recipe});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "\tA→B\tB→A\t純移動：A→B\r\nY\t0.38\t2.50\t2.12\r\n");
  std::filesystem::remove(recipe);
}

TEST(DecimalsCliTest, RefusesACountOutsideOneToSixAndAValueOutOfRange) {
  const Fixture od;
  for (const char* bad : {"0", "7", "x", "-1", "22"}) {
    SCOPED_TRACE(bad);
    const auto run = RunReportTool({"dump", od.Path, "--decimals", bad});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--decimals は 1 から 6 の数です: " + std::string(bad)), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  const std::string big = TempPath("big.csv");
  testing_support::WriteFileBytes(big, "Y,A,B\r\nA,0,0.5\r\nB,2147483648,0\r\n");
  const auto run = RunReportTool({"check", "--od", big, "--decimals", "2"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("「B」"), std::string::npos) << run.out;
  std::filesystem::remove(big);
}

}  // namespace
}  // namespace corvane
