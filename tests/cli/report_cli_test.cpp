/*
 * Runs corvane-report as a child process and checks its report and groups commands from the
 * outside, by the bytes written, the messages and the exit code. The codes tested are 0 for a
 * result or help, 1 for a warning, 2 for a usage error or an input that cannot be opened, and 3
 * for output that cannot be written. Larger tests loop over a list of cases, often a valid base
 * command with a few options added at its end. Output files are named with the process id, so that
 * test processes running side by side keep apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "../file_bytes.h"
#include "../scratch_folder.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using Args = std::vector<std::string>;

// Has to stand before the paths built from it, since these strings are initialised from top to
// bottom.
const std::string kData = CORVANE_TEST_DATA_DIR;
const std::string kOD = kData + "/report_od_example.csv";
const std::string kInOut = kData + "/report_inout_example.csv";
const std::string kGroups = kData + "/groups_report.csv";  // West: A, B; East: C; West again: B

// Takes the base list by value, so the caller's own list stays as it was and serves the next case.
// The additions go to the end, after a command that is already complete.
Args With(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The net value of an origin-destination report is the flow back minus the flow out, 4 - 7 = -3;
// the inflow-outflow net is 3 - 8 = -5. The group West occurs twice and B is in both, yet B is
// counted once: the sums are the same 3, 8 and 10 as for A:B.
TEST(ReportCliTest, WritesTheReportExactly) {
  struct Case {
    const char* name;
    Args args;
    // All of standard output. Without the name column the inflow-outflow label gets a line of its
    // own, with one tab to fill it to the width of the two values.
    std::string text;
  } cases[] = {
      // The lists keep their own order, whatever the order of the options.
      {"origin-destination totals, all three values", {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "C",
                                             "--dest-zone", "B", "--values", "0,1,2"},
       "\tA→B:C\tB:C→A\t純移動：A→B:C\r\nH1\t7\t4\t-3\r\n"},
      {"default values: origin→destination with the name column", {"report", "--od", kOD, "--origin-zone", "A",
                                                                    "--dest-zone", "B"},
       "\tA→B\r\nH1\t5\r\n"},
      {"inflow-outflow, all five values", {"report", "--od", kInOut, "--method", "inout", "--origin-zone", "B",
                                         "--origin-zone", "A", "--values", "0,1,2,3,4"},
       "A:B\t流入数\t流出数\t純移動数（流入－流出）\t自地区内移動数\t選択地域内移動数\r\nH1\t3\t8\t-5\t30\t10\r\n"},
      {"inflow-outflow without the name column", {"report", "--od", kInOut, "--method", "inout", "--origin-zone",
                                                  "A", "--origin-zone", "B", "--values", "0,1",
                                                  "--no-name-column"},
       "A:B\t\r\n流入数\t流出数\r\n3\t8\r\n"},
      {"default inflow-outflow values: the label and the name alone", {"report", "--od", kInOut, "--method",
                                                                       "inout", "--origin-zone", "A"},
       "A\r\nH1\r\n"},
      {"a group name ticks every group of that name", {"report", "--od", kInOut, "--groups", kGroups, "--method",
                                                       "inout", "--origin-group", "West", "--values", "0,1,4",
                                                       "--dataset", "H1"},
       "West:West\t流入数\t流出数\t選択地域内移動数\r\nH1\t3\t8\t10\r\n"},
      // A long table's zones by their codes or their names, shown by their
      // names (with the code where two share one): 5 + 4.
      {"zones of code and name columns", {"report", "--od", kData + "/long_code_names.csv", "--od-format", "long",
                                          "--origin-zone", "01101", "--origin-zone", "池田町（13101）", "--dest-zone",
                                          "中央区"},
       "\t池田町（01101）:池田町（13101）→中央区\r\nトリップ数\t9\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    // The child's standard error is added to the failure text, since that is where the reason for
    // a wrong exit code stands.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.text);
    EXPECT_EQ(result.err, "");
  }
}

TEST(ReportCliTest, OutputFileGetsTheTextAndStdoutNothing) {
  // The process id keeps two test processes that run at once from writing to the same file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("corvane-report-test-" + std::to_string(::getpid()) + ".txt");
  // Only box 2 is asked for, so the net -3 is the one value in the file.
  const auto result = RunReportTool({"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B",
                                     "--dest-zone", "C", "--values", "2", "--output", path.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // A .txt file opens in a spreadsheet, so it gets the byte-order mark.
  EXPECT_EQ(testing_support::FileBytes(path), "\xEF\xBB\xBF\t純移動：A→B:C\r\nH1\t-3\r\n");
  // A failed EXPECT does not end the test, so the file is removed even when a check above has
  // failed.
  std::filesystem::remove(path);
}

// Shows what the encoding depends on when none is asked for: standard output and a .tsv file get
// no byte-order mark, unlike the .txt file of the test above. The cases with --encoding show that
// the option decides over the file name.
TEST(ReportCliTest, EncodingAndFormatOfWhatIsWritten) {
  const Args report = {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B", "--dest-zone", "C",
                       "--values", "0,2"};
  struct Case {
    const char* name;
    Args more;
    std::string fileName;  // empty: standard output
    // The cp932 literal is cut after \xA8 and \x46 because a hex escape takes in every hex digit
    // that follows: uncut, the B of B:C would become part of the escape.
    std::string bytes;
  } cases[] = {
      {"stdout stays UTF-8", {}, "", "\tA→B:C\t純移動：A→B:C\r\nH1\t7\t-3\r\n"},
      {"csv on stdout", {"--format", "csv"}, "", ",A→B:C,純移動：A→B:C\r\nH1,7,-3\r\n"},
      {"a .tsv file: plain UTF-8", {}, "out.tsv", "\tA→B:C\t純移動：A→B:C\r\nH1\t7\t-3\r\n"},
      {"utf-8-bom asked for", {"--encoding", "utf-8-bom"}, "out.tsv",
       "\xEF\xBB\xBF\tA→B:C\t純移動：A→B:C\r\nH1\t7\t-3\r\n"},
      // 純移動 and the full-width colon, hand-encoded; the arrow is 0x81A8.
      {"cp932 csv", {"--encoding", "cp932", "--format", "csv"}, "out.csv",
       ",A\x81\xA8" "B:C,\x8F\x83\x88\xDA\x93\xAE\x81\x46" "A\x81\xA8" "B:C\r\nH1,7,-3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases use out.tsv. Each removes it when done, so a run that wrote nothing cannot pass on
    // the bytes of the case before. Where the case is for standard output the path is built but
    // not used.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("corvane-" + std::to_string(::getpid()) + "-" + c.fileName);
    Args args = With(report, c.more);
    // The option is added only for cases that name a file; the others must run without it to write
    // to standard output.
    if (!c.fileName.empty()) args = With(args, {"--output", path.string()});
    const auto result = RunReportTool(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Exactly one place is checked per case, and the jump to the next case skips the read and the
    // removal of a file that was not asked for.
    if (c.fileName.empty()) {
      EXPECT_EQ(result.out, c.bytes);
      continue;
    }
    EXPECT_EQ(testing_support::FileBytes(path), c.bytes);
    std::filesystem::remove(path);
  }
}

// A warning leaves standard output empty, so a script reading it never takes a message for a
// table. The rejected OD file gives its short messages first, then an empty line, then the details
// for each data set, such as 3 zones down against 2 across for P.
TEST(ReportCliTest, WarningsExitOneWithTheMessageAlone) {
  struct Case {
    const char* name;
    Args args;
    std::string err;
  } cases[] = {
      {"no destination", {"report", "--od", kOD, "--origin-zone", "A"}, "発地・着地を指定してください。\n"},
      {"no origin, inflow-outflow", {"report", "--od", kOD, "--method", "inout", "--dest-zone", "A"},
       "発地を指定してください。\n"},
      {"no cell on any line", {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B", "--values", "",
                               "--no-name-column"},
       "集計値を選択してください。\n"},
      // The start command's check comes before the report's own warnings.
      {"a file without data sets", {"report", "--od", kData + "/report_no_datasets.csv"},
       "処理データセットを選択してください。\n"},
      {"a rejected OD file", {"report", "--od", kData + "/od_misaligned.csv", "--origin-zone", "Z1"},
       "「P」で縦と横の地域数が異なっています。\r\n「Q」で縦と横の地域名がずれています。\r\n"
       "「Q」で縦と横の地域名がずれています。\r\n\r\n"
       "「P」: 縦 3 地区、横 2 地区。縦だけにある地区: 「Z3」。横だけにある地区: なし\r\n"
       "「Q」: 1 番目の地区名が違います。縦「Z2」、横「Z1」\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // Compared whole, line ends included: the one-line warnings end in \n, the lines about a
    // rejected file in \r\n.
    EXPECT_EQ(result.err, c.err);
  }
}

// The base command is complete and valid, so what a case adds to it is the only thing wrong. Cases
// about the OD file itself write out their own list, because a second --od is an error in its own
// right.
TEST(ReportCliTest, UsageErrorsExitTwo) {
  const Args od = {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B"};
  // Box numbers start at 0, so 3 is the first number past the three od boxes and 5 the first past
  // the five inout boxes. Data-set indexes start at 0 as well: the file has H1, and index 1 is
  // already refused.
  struct Case {
    const char* name;
    Args args;
  } cases[] = {
      {"no --od", {"report", "--origin-zone", "A"}},
      {"unknown option", With(od, {"--colour"})},
      {"missing value", With(od, {"--values"})},
      {"--od twice", With(od, {"--od", kOD})},
      {"unknown method", With(od, {"--method", "both"})},
      {"data-set index out of range", With(od, {"--dataset-index", "1"})},
      {"data-set index not a number", With(od, {"--dataset-index", "x"})},
      {"negative data-set index", With(od, {"--dataset-index", "-1"})},
      {"data-set name no data set has", With(od, {"--dataset", "H9"})},
      {"value box beyond the od boxes", With(od, {"--values", "3"})},
      {"value box beyond the inout boxes", With(od, {"--method", "inout", "--values", "0,5"})},
      {"empty value item", With(od, {"--values", "0,,1"})},
      {"zone in no list", With(od, {"--origin-zone", "Q"})},
      {"group in no list", With(od, {"--groups", kGroups, "--dest-group", "North"})},
      {"unopenable OD file", {"report", "--od", kData + "/no such file.csv"}},
      {"unopenable group file", With(od, {"--groups", kData + "/no such groups.csv"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    // Asks only that something is said. The exact wording is fixed for one of the cases after the
    // loop.
    EXPECT_NE(result.err, "");
  }
  // The message gives the path as it was typed on the command line, followed by the reason.
  const auto missing = RunReportTool(With(od, {"--groups", kData + "/no such groups.csv"}));
  EXPECT_EQ(missing.err, "ファイルを開けません。\r\n" + kData +
                             "/no such groups.csv: ファイルまたはフォルダーが見つかりません。\r\n");
}

// The failed write is reported in the same way by report, dump, groups and even --help, so help
// that did not reach the reader does not count as success. The second line names the target,
// either standard output or the path given with --output.
TEST(ReportCliTest, OutputThatCannotBeWrittenExitsThree) {
  const Args report = {"report", "--od", kOD, "--origin-zone", "A", "--dest-zone", "B"};
  const std::string full = "ディスクの空きが足りません。\r\n";
  struct Case {
    const char* name;
    Args args;
    // With a path here standard output is not collected, so its text is empty in any case. With
    // nullptr it is collected, and the empty text then shows that the report did not go there in
    // place of the file.
    const char* stdoutPath;
    std::string err;
  } cases[] = {
      {"report to a full standard output", report, "/dev/full", "出力を書き込めません。\r\n標準出力: " + full},
      {"report into a full --output file", With(report, {"--output", "/dev/full"}), nullptr,
       "出力を書き込めません。\r\n/dev/full: " + full},
      {"dump to a full standard output", {"dump", kOD}, "/dev/full", "出力を書き込めません。\r\n標準出力: " + full},
      {"groups to a full standard output", {"groups", kGroups}, "/dev/full",
       "出力を書き込めません。\r\n標準出力: " + full},
      {"help to a full standard output", {"--help"}, "/dev/full", "出力を書き込めません。\r\n標準出力: " + full},
  };
#ifdef CORVANE_NO_FULL_DEVICE
  (void)cases;
#else
  // Only this loop depends on the full device; the check with the missing folder after it runs on
  // every platform.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args, c.stdoutPath);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
#endif
  // An --output file that cannot be created fails the same way.
  const auto folder = RunReportTool(With(report, {"--output", kData + "/no such folder/out.txt"}));
  EXPECT_EQ(folder.exitCode, 3);
  EXPECT_EQ(folder.err, "出力を書き込めません。\r\n" + kData +
                            "/no such folder/out.txt: ファイルまたはフォルダーが見つかりません。\r\n");
}

// An option that takes a value takes the next argument whatever it looks like, so --help after
// --od is a file name, and one that cannot be opened. Where an option may stand, help is given at
// once: in "-h --od" the missing value of --od no longer matters.
TEST(ReportCliTest, HelpAsAnOptionsValueIsThatValue) {
  struct Case {
    const char* name;
    Args args;
    int exitCode;
    std::string err;  // the whole of standard error, where it is fixed here
  } cases[] = {
      {"--help where an option stands", {"report", "--od", kOD, "--help"}, 0, ""},
      {"-h where an option stands", {"report", "-h", "--od"}, 0, ""},
      {"--help as the OD file", {"report", "--od", "--help"}, 2,
       "ファイルを開けません。\r\n--help: ファイルまたはフォルダーが見つかりません。\r\n"},
      {"-h as a data-set name", {"report", "--od", kOD, "--dataset", "-h"}, 2,
       "corvane-report: データセット「-h」がありません。 (No data set of that name.)\n"
       "使い方は corvane-report --help をご覧ください。 (See corvane-report --help.)\n"},
      {"--help where a dump option stands", {"dump", kOD, "--help"}, 0, ""},
      {"--help where a groups file stands", {"groups", "--help"}, 0, ""},
      {"--help as the value of dump's --od-format", {"dump", "--od-format", "--help", kOD}, 2, ""},
      {"--help as the value of convert's --to", {"convert", kOD, "out.csv", "--to", "--help"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Exit code 0 stands for help in this list, since no case here writes a result.
    const bool help = c.exitCode == 0;
    // Help must leave standard error empty. For a failing case an empty err means that the wording
    // is not checked, not that nothing is said.
    if (help || !c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
    // This heading belongs to the help text, so finding it tells whether help was printed. The
    // test goes both ways: a failing case must not print it.
    EXPECT_EQ(result.out.find("終了コード / Exit status:") != std::string::npos, help) << result.out;
  }
}

// There is one member list per group, in the order of the file, and its numbers are positions in
// zones counted from 0. The first West is [0,1], which is A and B; the second is [1], B alone, and
// stays a separate group.
TEST(GroupsCliTest, PrintsTheTableAsJson) {
  const auto result = RunReportTool({"groups", kGroups});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            R"({"ok":true,"groups":["West","East","West"],"zones":["A","B","C"],"members":[[0,1],[2],[1]],"notices":[]})"
            "\n");
  EXPECT_EQ(RunReportTool({"groups", kData + "/no such groups.csv"}).exitCode, 2);
  // Without a file name there is nothing to read, which is a usage error like the file that cannot
  // be opened.
  EXPECT_EQ(RunReportTool({"groups"}).exitCode, 2);
}

// The read's notices come with the table: a 0/1 table's 0 read as not a member.
TEST(GroupsCliTest, PrintsTheReadsNotices) {
  const testing_support::ScratchFolder folder("corvane_groups_cli_");
  const std::string path = folder.Path() + "/marks.csv";
  // The stream is a temporary, so it is closed at the end of this statement and the child finds
  // the whole file. Binary mode keeps each \r\n as written on every platform.
  std::ofstream(path, std::ios::binary) << "地区,北,南\r\nZ1,1,0\r\nZ2,0,1\r\n";
  const auto result = RunReportTool({"groups", path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The two cells counted are Z1 under 南 and Z2 under 北. That leaves Z1 in the first group and Z2
  // in the second.
  EXPECT_EQ(result.out, R"({"ok":true,"groups":["北","南"],"zones":["Z1","Z2"],"members":[[0],[1]],"notices":[)"
                        R"({"kind":"group-marks","text":"0","count":2,"member":false,)"
                        R"("message":"グループ定義ファイル: 「0」のセル 2 個を「所属しない」として読みました"}]})"
                        "\n");
}

TEST(GroupsCliTest, GroupLayoutChoosesHowTheLinesAreRead) {
  // Three group columns: a table whatever auto would say; as a mapping the
  // first group column's texts are the groups.
  const auto mapping = RunReportTool({"groups", "--group-layout", "mapping", kGroups});
  EXPECT_EQ(mapping.exitCode, 0) << mapping.err;
  // The first West column marks A and B with 1, so "1" becomes the only group. C has no text
  // there, so it stays in the list of zones but belongs to no group.
  EXPECT_EQ(mapping.out, R"({"ok":true,"groups":["1"],"zones":["A","B","C"],"members":[[0,1]],"notices":[]})"
                         "\n");
  // The option may follow the file name as well as stand before it. Compared with a run without
  // the option, this shows that auto reads the file as a table.
  EXPECT_EQ(RunReportTool({"groups", kGroups, "--group-layout", "table"}).out,
            RunReportTool({"groups", kGroups}).out);
  const auto unknown = RunReportTool({"groups", "--group-layout", "list", kGroups});
  EXPECT_EQ(unknown.exitCode, 2);
  // Only the part that names the choices and repeats the refused value is looked for.
  EXPECT_NE(unknown.err.find("--group-layout は auto、table、mapping のどれかです: list"), std::string::npos) << unknown.err;
  // The option is the last argument, so its value is missing.
  EXPECT_EQ(RunReportTool({"check", "--od", kData + "/report_od_example.csv", "--groups", kGroups, "--group-layout"}).exitCode,
            2);
}

}  // namespace
}  // namespace corvane
