// corvane-report check, and the notices of report: what the command line
// says of files that read with something to look at, and of files that do
// not read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../core/notice_fixtures.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using nlohmann::json;

// Opened in binary mode so that the \r\n in the fixtures reaches the file unchanged. The stream is
// a temporary that closes at the end of its statement, so the bytes are on disk before the path
// goes to the tool. A second call with the same name overwrites the first file, so fixtures needed
// together need different names.
std::string WriteFixture(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "corvane-check-" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(CheckCliTest, GivesEachOutcomeAsJson) {
  // 合計 heads both a row and a column, and the cell from Z1 to it holds text. That gives two
  // notices from one file: the cell read as 0, and the zone that looks like a total.
  const std::string total = WriteFixture("total.csv", "R2,Z1,合計\r\nZ1,0,abc\r\n合計,1,0\r\n");
  // One row zone against two column zones, so the read is rejected and the details name Z2 as the
  // zone found only across.
  const std::string bad = WriteFixture("bad.csv", "P,Z1,Z2\r\nZ1,0,1\r\n");
  const std::string longTable =
      WriteFixture("long.csv", "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ2,Z1,4\r\nZ2,Z2,6\r\n");
  const std::string groups = WriteFixture("groups.csv", "地区,都心\r\nZ2,1\r\n");
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    json expected;  // compared whole
  } cases[] = {
      {"a clean file", {"check", "--od", CORVANE_TEST_DATA_DIR "/od_utf8_bom.csv"}, 0,
       json::parse(R"({"ok": true, "message": "", "notices": []})")},
      {"notices: fields that apply, places behind the line", {"check", "--od", total}, 0,
       json::parse(R"({"ok": true, "message": "", "notices": [
         {"kind": "text-cell", "data_set": "R2", "row": "Z1", "column": "合計", "text": "abc", "count": 1,
          "places": [{"row": "Z1", "column": "合計", "text": "abc"}],
          "message": "「R2」: 数値でないセル 1 個を 0 として読みました（「Z1」の行・「合計」の列「abc」）"},
         {"kind": "total-like-zone", "data_set": "R2", "row": "合計", "column": "合計", "text": "合計",
          "message": "「R2」: 地区「合計」は合計の行・列のようですが、地区のひとつとして読みました。流入・流出に加わり、これを含む合計は二重になります"}]})")},
      {"both files: a member no data set has", {"check", "--od", total, "--groups", groups}, 0, json()},
      {"a rejected file: message and details", {"check", "--od", bad}, 1,
       json::parse(R"({"ok": false, "message": "「P」で縦と横の地域数が異なっています。\r\n",
         "details": "「P」: 縦 1 地区、横 2 地区。縦だけにある地区: なし。横だけにある地区: 「Z2」\r\n",
         "notices": []})")},
      // The matrix read fails on a long table: auto reads it as one, and says so.
      {"a long table", {"check", "--od", longTable}, 0,
       json::parse(R"({"ok": true, "message": "", "notices": [{"kind": "read-as-long",
         "message": "OD行列ファイルとしては読めないため、縦持ちの表として読みました"}]})")},
      {"a long table read as a matrix file", {"check", "--od", longTable, "--od-format", "matrix"}, 1, json()},
      {"a file that cannot be opened", {"check", "--od", CORVANE_TEST_DATA_DIR "/no such file.csv"}, 2, json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const json got = json::parse(result.out);
    // A default json() is null and marks a case whose output is not compared whole. For these the
    // exit code and the picks below are what is checked.
    if (!c.expected.is_null()) {
      EXPECT_EQ(got, c.expected);
    }
    // The extra checks are chosen by the case's name, so a case renamed in the table must be
    // renamed here too, or its checks no longer run.
    if (std::string(c.name) == "both files: a member no data set has") {
      // The matrix file accounts for two notices, as in the case above, and the group file adds
      // two after them. The assertion stops the test before the const JSON array is indexed, since
      // an index past its end is undefined behaviour.
      ASSERT_EQ(got["notices"].size(), 4u);
      EXPECT_EQ(got["notices"][3], json::parse(R"({"kind": "group-zone-missing", "group": "都心", "text": "Z2",
        "suggestion": "Z1",
        "message": "グループ「都心」の「Z2」は OD行列ファイルのどのデータセットにもありません（「Z1」のことでしょうか）"})"));
      EXPECT_EQ(got["notices"][2]["kind"], "group-no-zone");
    }
    if (std::string(c.name) == "a long table read as a matrix file") {
      EXPECT_EQ(got["long_table"], true);
      EXPECT_NE(got["details"].get<std::string>().find("縦持ち（発地,着地,値）の表のようです。"), std::string::npos);
    }
    // rfind with position 0 tests for a prefix, so whatever the message says after its first line
    // is left open.
    if (c.exitCode == 2) {
      EXPECT_EQ(got["message"].get<std::string>().rfind("ファイルを開けません。\r\n", 0), 0u);
    }
  }
}

// Every notice kind and every hint, each on its own fixture, as check
// gives it: the same lines as the reader's, one JSON object each.
TEST(CheckCliTest, EachKindAndHintOnItsFixture) {
  // The counter runs on through both loops, so each fixture gets its own file name. It is raised
  // while the OD file's name is built, and the group file then reuses the value: kind1.csv goes
  // with kind1-groups.csv.
  int n = 0;
  for (const fixtures::NoticeCase& c : fixtures::kNotices) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"check", "--od", WriteFixture("kind" + std::to_string(++n) + ".csv", c.od)};
    if (c.groups != nullptr) {
      args.insert(args.end(), {"--groups", WriteFixture("kind" + std::to_string(n) + "-groups.csv", c.groups)});
    }
    const auto result = RunReportTool(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const json got = json::parse(result.out);
    // The messages are gathered in output order and compared as a list, so an extra, lost or
    // reordered notice fails the case.
    fixtures::Lines lines;
    for (const json& notice : got["notices"]) lines.push_back(notice["message"].get<std::string>());
    EXPECT_EQ(lines, c.lines);
  }
  for (const fixtures::FailureCase& c : fixtures::kFailures) {
    SCOPED_TRACE(c.name);
    // The matrix format is forced because the automatic choice would read a long table as one and
    // succeed, and its failure hint would not appear.
    const auto result = RunReportTool(
        {"check", "--od", WriteFixture("hint" + std::to_string(++n) + ".csv", c.od), "--od-format", "matrix"});
    EXPECT_EQ(result.exitCode, 1);
    const json got = json::parse(result.out);
    EXPECT_EQ(got["ok"], false);
    EXPECT_EQ(got["details"], c.details);
    // The key has to be absent for other failures; a long_table of false would fail here.
    EXPECT_EQ(got.contains("long_table"), c.longTable);
    EXPECT_EQ(got["notices"], json::array());
  }
}

TEST(CheckCliTest, ReportSaysNoticesAndStrictRefuses) {
  // The quoted 1,200 is read as the number 1200 and draws no notice. 2.5 is rounded to 2, a change
  // of -0.50 against a total of 1202.5, about 0.04 %, hence the "less than 0.1 %" in the notice.
  const std::string od = WriteFixture("report.csv", "A,Z1,Z2\r\nZ1,0,\"1,200\"\r\nZ2,2.5,0\r\n");
  const std::vector<std::string> args = {"report", "--od", od, "--origin-zone", "Z1", "--dest-zone", "Z2", "--values", "0,1"};
  const auto plain = RunReportTool(args);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err, "注意: 「A」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 -0.50、合計の 0.1 % 未満）。小数のまま集計するには「小数を保つ」（--decimals N）を使います\n");
  EXPECT_EQ(plain.out, "\tZ1→Z2\tZ2→Z1\r\nA\t1200\t2\r\n");

  // With --strict the same notices are printed, but the status becomes 1 and standard output stays
  // empty, so a caller gets no figures from a file that drew notices.
  std::vector<std::string> strict = args;
  strict.push_back("--strict");
  const auto refused = RunReportTool(strict);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, plain.err);
  EXPECT_EQ(refused.out, "");

  // Index 2 is the value after --od, so the order of args above matters. A file without notices
  // passes under --strict.
  strict[2] = CORVANE_TEST_DATA_DIR "/od_utf8_bom.csv";
  const auto clean = RunReportTool(strict);
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

// One line per kind, its first notice and how many more; every one with
// --all-notices. A long table's cells are named by their lines.
TEST(CheckCliTest, ReportPrintsOneLinePerKind) {
  const std::string od = WriteFixture("kinds.csv", "o,d,A,B\r\nZ1,Z2,ab,q\r\nZ2,Z1,1.5,3\r\n");
  const std::vector<std::string> args = {"report", "--od", od, "--od-format", "long", "--origin-zone", "Z1", "--dest-zone", "Z2"};
  const auto byKind = RunReportTool(args);
  EXPECT_EQ(byKind.exitCode, 0) << byKind.err;
  EXPECT_EQ(byKind.err,
            "注意: 「A」: 数値でないセル 1 個を 0 として読みました（2 行目「ab」）（ほか 1 件）\n"
            "注意: 「A」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 +0.50、合計の 33.3 %）。小数のまま集計するには「小数を保つ」（--decimals N）を使います\n");
  // With every notice printed the order is by data set, so B's text cell comes after A's rounding
  // and no line carries a count of further ones.
  std::vector<std::string> all = args;
  all.push_back("--all-notices");
  EXPECT_EQ(RunReportTool(all).err,
            "注意: 「A」: 数値でないセル 1 個を 0 として読みました（2 行目「ab」）\n"
            "注意: 「A」: 小数のあるセル 1 個を整数に丸めました（丸めによる合計の増減 +0.50、合計の 33.3 %）。小数のまま集計するには「小数を保つ」（--decimals N）を使います\n"
            "注意: 「B」: 数値でないセル 1 個を 0 として読みました（2 行目「q」）\n");
}

TEST(CheckCliTest, RejectedLongTableSaysHowToReadIt) {
  const std::string longTable =
      WriteFixture("long2.csv", "origin,destination,trips\r\nZ1,Z1,5\r\nZ1,Z2,3\r\nZ2,Z1,4\r\nZ2,Z2,6\r\n");
  const auto result = RunReportTool({"dump", longTable, "--od-format", "matrix"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string tail = "縦持ちの表として読み込めます。\r\ncorvane-report では --od-format long で読み込めます。\r\n";
  // Without this check a shorter message would make the unsigned subtraction below wrap, and
  // substr would throw.
  ASSERT_GE(result.err.size(), tail.size());
  EXPECT_EQ(result.err.substr(result.err.size() - tail.size()), tail);
  // auto gives the store of --od-format long, with the notice before the long read's own.
  const auto asLong = RunReportTool({"dump", "--od-format", "long", longTable});
  const auto asAuto = RunReportTool({"dump", longTable});
  EXPECT_EQ(asLong.exitCode, 0);
  EXPECT_EQ(asAuto.exitCode, 0);
  // The long read's output plus one notice at the front must equal the automatic read's output
  // whole, so the data and the other notices are covered as well.
  json expected = json::parse(asLong.out);
  expected["notices"].insert(expected["notices"].begin(), json::parse(R"({"kind": "read-as-long",
    "message": "OD行列ファイルとしては読めないため、縦持ちの表として読みました"})"));
  EXPECT_EQ(json::parse(asAuto.out), expected);
}

TEST(CheckCliTest, MaxMemoryOnEveryReadingCommand) {
  // 1,000 lines of a long table, each a zone of its own: a square of a
  // million cells from 14 KB, kept sparse in some 120 KB, more than a
  // budget of 64 KB.
  std::string bytes = "o,d,v\r\n";
  for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + "," + std::to_string(i) + ",1\r\n";
  const std::string table = WriteFixture("budget.csv", bytes);
  const std::string out = ::testing::TempDir() + "corvane-check-budget-out.csv";
  const std::vector<std::vector<std::string>> commands = {
      {"dump", table},
      {"check", "--od", table},
      {"report", "--od", table, "--origin-zone", "0", "--dest-zone", "1"},
      {"matrix", "--od", table, "--origin-zone", "0", "--dest-zone", "1"},
      {"convert", table, out},
  };
  const std::string wayOut = "corvane-report では --max-memory で上限を変えられます（既定はこのコンピューターのメモリの半分）。\r\n";
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    // Works on a copy of the command, so the small and the large budget each start from the same
    // arguments.
    auto with = [&](const std::string& budget) {
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--od-format", "long", "--max-memory", budget});
      return RunReportTool(args);
    };
    const auto refused = with("64K");
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    // check reports a refusal in its JSON on standard output; the other commands write it to
    // standard error.
    const std::string said = command[0] == "check" ? json::parse(refused.out)["message"].get<std::string>() : refused.err;
    EXPECT_EQ(said.rfind("データが大きすぎるため、ファイルを読み込めません。\r\n地区 1,000 個・データセット 1 個の OD 表には ", 0), 0u)
        << said;
    EXPECT_NE(said.find("使えるのは 65,536 バイトまでです。\r\n"), std::string::npos) << said;
    if (command[0] != "check") {
      ASSERT_GE(refused.err.size(), wayOut.size());
      EXPECT_EQ(refused.err.substr(refused.err.size() - wayOut.size()), wayOut);
    }
    // The unit is accepted in lower case too, and 64 MB is enough for each of the commands.
    EXPECT_EQ(with("64m").exitCode, 0);
  }
  // Each value must be refused as a usage error, status 2, unlike the status 1 for data that does
  // not fit. In the 64-bit case the digits alone would fit; it is the multiplication by the unit
  // that goes past the range.
  struct Bad {
    const char* value;
  } const bad[] = {
      {"0"},     // no memory at all
      {"12X"},   // not a unit
      {"1.5G"},  // not a whole count
      {"-1"},    // not a count
      {"99999999999T"},  // beyond 64 bits
      {"M"},     // a unit alone
  };
  for (const Bad& value : bad) {
    SCOPED_TRACE(value.value);
    const auto result = RunReportTool({"check", "--od", table, "--max-memory", value.value});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--max-memory はバイト数です"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace corvane
