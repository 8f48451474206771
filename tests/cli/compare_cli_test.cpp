// The comparison and one line per area on the command line.
#include <gtest/gtest.h>

#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

// The two paths below are built from this string while the file's globals are initialised in
// order, so it has to stay above them.
const std::string kData = CORVANE_TEST_DATA_DIR;
// Y20 and Y40 over A, B, C; the other file's B20 over B, C, D.
const std::string kYears = kData + "/compare_years.csv";
const std::string kOther = kData + "/compare_other.csv";

// Puts the command and the years file first and the case's own options after them. It serves both
// report and matrix, since both take the OD file through --od.
Args With(const char* command, const Args& more) {
  Args args = {command, "--od", kYears};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const char* const kSeeHelp = "使い方は corvane-report --help をご覧ください。 (See corvane-report --help.)\n";
// The whole of standard error for a usage error: the program's name, the message, then the pointer
// to the help. The lines end in a bare \n, unlike the tables, which end in \r\n.
std::string Usage(const std::string& message) { return "corvane-report: " + message + "\n" + kSeeHelp; }

TEST(CompareCliTest, BlocksAreasNoticesAndErrors) {
  // The flow most cases share. From A to B, Y40 has 15 and Y20 has 10, so the difference is 5 and
  // the ratio 1.500. The net column is the second less the first, 33 − 15 = 18, against 20 in the
  // base, and its ratio is taken from those two nets: 0.900.
  const Args y40ToB = {"--dataset", "Y40", "--origin-zone", "A", "--dest-zone", "B"};
  // Takes the first list by value, so y40ToB stays as it is for the next case.
  auto plus = [](Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Some outcomes to keep in mind when adding cases: blocks come out as value, difference, ratio,
  // whatever order --compare-show lists them in. A ratio to a base of 0 prints － instead of a
  // number. With --each-area the total line is the sum of the lines above it, 73 + 81 = 154 and 35
  // + 77 = 112.
  struct Case {
    const char* name;
    Args args;
    int exitCode;
    std::string out, err;
  } cases[] = {
      {"against a data set of the same file", With("report", plus(y40ToB, {"--values", "0,1,2", "--compare-dataset", "Y20"})),
       0,
       "値\r\n\tA→B\tB→A\t純移動：A→B\r\nY40\t15\t33\t18\r\n\r\n"
       "差（Y40 − 基準 Y20）\r\n\tA→B\tB→A\t純移動：A→B\r\nY40\t5\t3\t-2\r\n\r\n"
       "比（Y40 ÷ 基準 Y20）\r\n\tA→B\tB→A\t純移動：A→B\r\nY40\t1.500\t1.100\t0.900\r\n",
       ""},
      {"against another file without A: its sums are 0",
       With("report", plus(y40ToB, {"--values", "0,2", "--compare-od", kOther, "--compare-show", "ratio,diff"})), 0,
       "差（Y40 − 基準 B20）\r\n\tA→B\t純移動：A→B\r\nY40\t15\t18\r\n\r\n"
       "比（Y40 ÷ 基準 B20）\r\n\tA→B\t純移動：A→B\r\nY40\t－\t－\r\n",
       "注意: 「Y40」と比較の基準「B20」: 片方にしかない地区 2 個は、ないほうで 0 として数えます（「A」「D」）\n"},
      {"--compare NAME is --compare-dataset NAME",
       With("report", plus(y40ToB, {"--values", "0", "--compare", "Y20", "--compare-show", "diff"})), 0,
       "差（Y40 − 基準 Y20）\r\n\tA→B\r\nY40\t5\r\n", ""},
      {"a base named twice", With("matrix", plus(y40ToB, {"--compare", "Y20", "--compare-dataset", "Y20"})), 2, "",
       Usage("--compare-dataset は一度だけ指定してください。 (--compare-dataset may be given once.)")},
      {"the OD table's ratios", With("matrix", plus(y40ToB, {"--compare-dataset", "Y20", "--compare-show", "ratio"})),
       0, "比（Y40 ÷ 基準 Y20）\r\nY40\tB\t計\r\nA\t1.500\t1.500\r\n計\t1.500\t1.500\r\n", ""},
      {"a named data set of the other file",
       With("matrix", {"--dataset", "Y20", "--origin-zone", "B", "--dest-zone", "C", "--compare-od", kOther,
                       "--compare-dataset", "B20", "--compare-show", "value"}),
       0, "値\r\nY20\tC\t計\r\nB\t40\t40\r\n計\t40\t40\r\n",
       "注意: 「Y20」と比較の基準「B20」: 片方にしかない地区 2 個は、ないほうで 0 として数えます（「A」「D」）\n"},
      {"one line per area", With("report", {"--dataset", "Y40", "--method", "inout", "--each-area", "--origin-zone",
                                            "A", "--origin-zone", "B", "--values", "0,1"}),
       0, "Y40\t流入数\t流出数\r\nA\t73\t35\r\nB\t81\t77\r\n計\t154\t112\r\n", ""},
      {"blocks without a base", With("report", plus(y40ToB, {"--compare-show", "diff"})), 2,
       "", Usage("--compare-show は --compare-dataset か --compare-od と指定してください。 (--compare-show needs a comparison.)")},
      {"a block of no name", With("report", plus(y40ToB, {"--compare-dataset", "Y20", "--compare-show", "value,sum"})), 2,
       "", Usage("--compare-show の「sum」は value、diff、ratio のどれでもありません。 (--compare-show items are value, diff and ratio.)")},
      {"a base the file lacks", With("report", plus(y40ToB, {"--compare-dataset", "Y30"})), 2, "",
       Usage("比較の基準のデータセット「Y30」がありません。 (No base data set of that name.)")},
      {"a base the other file lacks", With("report", plus(y40ToB, {"--compare-od", kOther, "--compare-dataset", "Y20"})),
       2, "", Usage("比較の基準のデータセット「Y20」がありません。 (No base data set of that name.)")},
      {"areas are for inout", With("report", plus(y40ToB, {"--each-area"})), 2, "",
       Usage("--each-area は --method inout（流出入）のときに指定してください。 (--each-area is for --method inout.)")},
      {"and not for the OD table", With("matrix", plus(y40ToB, {"--each-area"})), 2, "",
       Usage("不明なオプションです: --each-area (Unknown option.)")},
  };
  // Both streams are compared whole. A refused command must therefore leave standard output empty,
  // and a comparison without mismatched zones must leave standard error empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(CompareCliTest, HelpDescribesIt) {
  const auto help = RunReportTool({"--help"});
  // The argument words are part of the search text. That keeps --compare NAME from being satisfied
  // by the line for --compare-dataset NAME, and means a changed placeholder in the help has to be
  // changed here.
  for (const char* option : {"--each-area", "--compare NAME", "--compare-dataset NAME", "--compare-od FILE", "--compare-show LIST"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace corvane
