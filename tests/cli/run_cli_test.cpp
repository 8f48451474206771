// corvane-report run: a recipe makes the same bytes as the commands it
// stands for, checks its names and files, and refuses what is no recipe.
#include <gtest/gtest.h>

#include "../file_bytes.h"
#include "../scratch_folder.h"
#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;
using testing_support::FileBytes;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;
using Args = std::vector<std::string>;

// The folder of the shared test files. The tests below work on copies of two of them.
const std::string kData = CORVANE_TEST_DATA_DIR;

void WriteText(const std::string& path, const std::string& text) { WriteFileBytes(path, text); }

// Gives each test a folder with an OD file, its groups and the recipes it writes. googletest
// builds a new fixture object for every test, so nothing is carried over from one to the next.
class RunCliTest : public ::testing::Test {
 protected:
  // The folder has to exist before the copies are written, which holds because members are
  // initialised before the constructor body runs.
  RunCliTest() : folder_("corvane-run-") {
    // The recipe names its files relative to its own folder.
    WriteText(Path("od.csv"), FileBytes(kData + "/matrix_example.csv"));
    WriteText(Path("groups.csv"), FileBytes(kData + "/matrix_groups.csv"));
  }
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
  // Writes the recipe and returns its path. There is one file name, so each call replaces the
  // recipe before it and a test must run the tool before it calls this again. The text of `more`
  // lands inside the "od" object right after the path, so it has to begin with a comma; `tables`
  // is one or more JSON objects. Neither is escaped or checked.
  std::string Recipe(const std::string& tables, const std::string& more = "") {
    const std::string path = Path("recipe.json");
    WriteText(path, "{\"corvane_recipe\": 1, \"od\": {\"path\": \"od.csv\"" + more +
                        "}, \"groups\": {\"path\": \"groups.csv\"}, \"tables\": [" + tables + "]}");
    return path;
  }

 private:
  ScratchFolder folder_;
};

// Each recipe is compared with the output of the equivalent command on the same files, not with
// fixed text. In the first case both have to give A→G as 5 + 2 = 7 and the net as 4 - 7 = -3.
TEST_F(RunCliTest, GivesTheBytesOfTheCommandsItStandsFor) {
  const std::string od = Path("od.csv"), groups = Path("groups.csv");
  struct Case {
    const char* name;
    std::string table;
    // Must say the same as the table above it: "name_column": false is --no-name-column,
    // "own_zone": false is --no-own-zone and "others": true is --others. A key left out matches an
    // option left out.
    Args command;
  } cases[] = {
      {"od report with value boxes",
       R"({"method": "od", "origin_zones": ["A"], "dest_groups": ["G"], "values": [0, 2], "name_column": false})",
       {"report", "--od", od, "--groups", groups, "--origin-zone", "A", "--dest-group", "G", "--values", "0,2",
        "--no-name-column"}},
      {"inout report", R"({"method": "inout", "origin_groups": ["G"], "values": [0, 1, 3]})",
       {"report", "--od", od, "--groups", groups, "--method", "inout", "--origin-group", "G", "--values", "0,1,3"}},
      {"OD table with its switches",
       R"({"method": "matrix", "origin_zones": ["A"], "dest_zones": ["B"], "own_zone": false, "others": true})",
       {"matrix", "--od", od, "--groups", groups, "--origin-zone", "A", "--dest-zone", "B", "--no-own-zone",
        "--others"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = RunReportTool(c.command);
    // Stops the test here, because equality with the output of a failed command would prove
    // nothing.
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    const auto run = RunReportTool({"run", Recipe(c.table)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected.out);
  }
}

TEST_F(RunCliTest, CheckListsEveryMissingNameAndChangedFilesGiveANotice) {
  // One unknown name on each side, a zone and a group, next to a valid one, to show that the check
  // goes on after the first it cannot find.
  const std::string recipe =
      Recipe(R"({"method": "matrix", "origin_zones": ["A", "X"], "dest_groups": ["G", "Y"]})");
  const auto check = RunReportTool({"run", recipe, "--check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.err.find("地区「X」\r\n"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("グループ「Y」\r\n"), std::string::npos) << check.err;

  const std::string good = R"({"method": "matrix", "origin_zones": ["A"], "dest_zones": ["B"]})";
  // Adds a digest to the "od" object, with the leading comma that Recipe needs.
  const std::string stale = Recipe(good, ", \"sha256\": \"" + std::string(64, '0') + "\"");
  // With --check alone a digest that differs does not fail the run.
  EXPECT_EQ(RunReportTool({"run", stale, "--check"}).exitCode, 0);
  const auto strict = RunReportTool({"run", stale, "--strict"});
  EXPECT_EQ(strict.exitCode, 1);
  // With --strict the same difference stops the run before any table is written.
  EXPECT_EQ(strict.out, "");
  EXPECT_NE(strict.err.find("SHA-256 が違います"), std::string::npos) << strict.err;
}

// A recipe that is refused exits with 1, not with the 2 of a usage error, and the message says
// where the trouble is.
TEST_F(RunCliTest, RefusesWhatIsNoRecipe) {
  struct Case {
    const char* name;
    std::string text;
    // A part of the message that points to the place: a line for broken JSON, here the third,
    // where "od" lacks its colon, and otherwise the key. Tables are counted from 0, so tables[1]
    // is the second one.
    std::string said;
  } cases[] = {
      {"not JSON", "{\n  \"corvane_recipe\": 1,\n  \"od\" {}\n}", "3 行目"},
      {"another version", R"({"corvane_recipe": 2, "od": {"path": "od.csv"}, "tables": [{}]})", "「corvane_recipe」"},
      {"no OD file", R"({"corvane_recipe": 1, "tables": [{}]})", "「od」: ありません。"},
      {"an unknown method", R"({"corvane_recipe": 1, "od": {"path": "x"}, "tables": [{}, {"method": "sum"}]})",
       "「tables[1].method」"},
      {"a misspelt key", R"({"corvane_recipe": 1, "od": {"path": "x"}, "tables": [{"origin_zone": ["A"]}]})",
       "「tables[0].origin_zone」: 知らない項目です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the text of the case before, so bad.json holds only the current one.
    WriteText(Path("bad.json"), c.text);
    const auto run = RunReportTool({"run", Path("bad.json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace corvane
