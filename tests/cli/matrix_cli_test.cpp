/*
 * Runs corvane-report as a child process with its matrix command and compares the exit code,
 * standard output and standard error with fixed text. The small OD file and the group file are
 * shared, and a helper puts both in front of a case's own options. Tables, notices, warnings and
 * usage errors stand together in one list of cases; a failed write and the help text have tests of
 * their own. The tests share nothing but constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

// The paths below are built from this string, so it has to stay above them: namespace-scope
// objects of one file are initialised in the order they are written.
const std::string kData = CORVANE_TEST_DATA_DIR;
// H1 over A, B, C: A→B 5, A→C 2, B→A 3, C→A 1; own-zone flows A 4, B 6, C 0.
const std::string kOD = kData + "/matrix_example.csv";
const std::string kGroups = kData + "/matrix_groups.csv";  // G: B, C

// Lets a case list only the options it is about. The group file is always named, so a case that
// needs a run without groups, or on another OD file, has to spell out its whole argument list.
Args Matrix(const Args& more) {
  Args args = {"matrix", "--od", kOD, "--groups", kGroups};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The last line of a usage error. It is a plain char pointer, so the text before it is wrapped in
// std::string for + to join the two.
const char* const kSeeHelp = "使い方は corvane-report --help をご覧ください。 (See corvane-report --help.)\n";

// Exit code 0 goes with a table even when a notice stands on stderr, 1 with a warning and no
// table, 2 with a usage error. G is B and C, so A→G is 5 + 2 = 7 and G→G is B's own 6, which
// --no-own-zone turns into 0. With --others the remaining rows are B and C and the remaining
// columns A and C, which makes their cell 3 + 0 + 1 + 0 = 4.
TEST(MatrixCliTest, TablesNoticesAndExitCodes) {
  struct Case {
    const char* name;
    Args args;
    int exitCode;
    // Both streams are compared whole, so one stray line on either fails the case.
    std::string out, err;
  } cases[] = {
      {"zone A and group G on both sides", Matrix({"--origin-zone", "A", "--origin-group", "G", "--dest-zone", "A",
                                                   "--dest-group", "G"}),
       0, "H1\tA\tG\t計\r\nA\t4\t7\t11\r\nG\t4\t6\t10\r\n計\t8\t13\t21\r\n", ""},
      {"own-zone flows left out", Matrix({"--origin-zone", "A", "--origin-group", "G", "--dest-zone", "A",
                                          "--dest-group", "G", "--no-own-zone"}),
       0, "H1\tA\tG\t計\r\nA\t0\t7\t7\r\nG\t4\t0\t4\r\n計\t4\t7\t11\r\n", ""},
      {"others cover the rest of the matrix", Matrix({"--origin-zone", "A", "--dest-zone", "B", "--others"}), 0,
       "H1\tB\tその他\t計\r\nA\t5\t6\t11\r\nその他\t6\t4\t10\r\n計\t11\t10\t21\r\n", ""},
      {"every group on both sides, no name column", Matrix({"--all-origin-groups", "--all-dest-groups",
                                                            "--no-name-column"}),
       0, "\tG\t計\r\nG\t6\t6\r\n計\t6\t6\r\n", ""},
      // B stands in its own row and in G's.
      {"overlapping rows: the notice on stderr, the table all the same", Matrix({"--origin-zone", "B",
                                                                                 "--origin-group", "G",
                                                                                 "--dest-zone", "A"}),
       0, "H1\tA\t計\r\nB\t3\t3\r\nG\t4\t4\r\n計\t7\t7\r\n",
       "重なりのある行（列）があります。計は重なりを重ねて数えています。\n"},
      {"no destination", Matrix({"--origin-zone", "A"}), 1, "", "発地・着地を指定してください。\n"},
      {"every group of an empty group list", {"matrix", "--od", kOD, "--all-origin-groups", "--dest-zone", "A"}, 1,
       "", "発地・着地を指定してください。\n"},
      {"no data set selected", {"matrix", "--od", kData + "/report_no_datasets.csv"}, 1, "",
       "処理データセットを選択してください。\n"},
      {"value boxes are report's", Matrix({"--origin-zone", "A", "--dest-zone", "A", "--values", "0"}), 2, "",
       std::string("corvane-report: 不明なオプションです: --values (Unknown option.)\n") + kSeeHelp},
      {"so is the method", Matrix({"--method", "od"}), 2, "",
       std::string("corvane-report: 不明なオプションです: --method (Unknown option.)\n") + kSeeHelp},
      {"the table's switches are matrix's", {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B",
                                             "--others"},
       2, "", std::string("corvane-report: 不明なオプションです: --others (Unknown option.)\n") + kSeeHelp},
      {"zone in no list", Matrix({"--origin-zone", "Q", "--dest-zone", "A"}), 2, "",
       std::string("corvane-report: 地区「Q」は一覧にありません。 (Not in the list.)\n") + kSeeHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(MatrixCliTest, OutputThatCannotBeWrittenExitsThree) {
#ifdef CORVANE_NO_FULL_DEVICE
  // GTEST_SKIP returns from the test, so the run on /dev/full is not reached where the macro is
  // defined.
  GTEST_SKIP() << CORVANE_NO_FULL_DEVICE;
#endif
  // The same options would give a table on a normal output, which leaves the failed write as the
  // cause of exit code 3.
  const auto result = RunReportTool(Matrix({"--origin-zone", "A", "--dest-zone", "B"}), "/dev/full");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "出力を書き込めません。\r\n標準出力: ディスクの空きが足りません。\r\n");
}

TEST(MatrixCliTest, HelpDescribesIt) {
  // --help as a data-set name is that name, as for report.
  EXPECT_EQ(RunReportTool(Matrix({"--dataset", "--help"})).exitCode, 2);
  // Here --help stands where an option is expected, so it wins although no zone has been chosen.
  const auto help = RunReportTool({"matrix", "--od", kOD, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"matrix --od OD_FILE", "--all-origin-groups", "--all-dest-groups", "--no-own-zone",
                             "--others"}) {
    // Looks for each piece separately, so the help text around them can be reworded without
    // breaking the test.
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace corvane
