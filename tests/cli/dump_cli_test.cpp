/*
 * Checks the dump command, which prints the store as JSON, through the exit status and both output
 * streams of a child process. A file that reads gives status 0; a rejected one gives 1 but still
 * prints its store, with the reasons on standard error as well. Usage errors and files that cannot
 * be opened give 2 and print no JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

namespace corvane {
namespace {

using corvane::testing::RunReportTool;

TEST(DumpCliTest, PrintsTheStoreAsRead) {
  const auto result = RunReportTool({"dump", CORVANE_TEST_DATA_DIR "/od_utf8_bom.csv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto json = nlohmann::json::parse(result.out);
  // The cells are 1,2 and 3,4. Flows within a zone are kept apart: flows has 0 on the diagonal,
  // and intra_flows holds the 1 and the 4.
  EXPECT_EQ(json, nlohmann::json::parse(R"({"ok": true, "message": "",
    "datasets": [{"name": "A", "row_count": 2, "col_count": 2, "cell_count": 4,
                  "flow_start": 0, "row_name_start": 0, "col_name_start": 0,
                  "row_names": ["Z1","Z2"], "col_names": ["Z1","Z2"],
                  "flows": [0,2,3,0], "intra_flows": [1,4]}],
    "notices": []})"));
}

TEST(DumpCliTest, RejectedFileStillPrintsTheStoreAndTheMessage) {
  const auto result = RunReportTool({"dump", CORVANE_TEST_DATA_DIR "/od_misaligned.csv"});
  EXPECT_EQ(result.exitCode, 1);
  // The line for Q stands twice here, while the details below name Q once, with its first
  // differing position.
  const std::string message = "「P」で縦と横の地域数が異なっています。\r\n「Q」で縦と横の地域名がずれています。\r\n「Q」で縦と横の地域名がずれています。\r\n";
  // The message lines first, then an empty line and what to fix.
  EXPECT_EQ(result.err, message + "\r\n" +
                            "「P」: 縦 3 地区、横 2 地区。縦だけにある地区: 「Z3」。横だけにある地区: なし\r\n"
                            "「Q」: 1 番目の地区名が違います。縦「Z2」、横「Z1」\r\n");
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["ok"], false);
  EXPECT_EQ(json["message"], message);
  // Both data sets stay in the store although the file was rejected; the check also guards the
  // index below.
  ASSERT_EQ(json["datasets"].size(), 2u);
  EXPECT_EQ(json["datasets"][1]["row_names"], nlohmann::json::parse(R"(["Z2","Z1"])"));
}

TEST(DumpCliTest, UsageErrorsAndUnreadableFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {"no file", {"dump"}, 2},
      {"two files", {"dump", "a.csv", "b.csv"}, 2},
      {"missing file", {"dump", CORVANE_TEST_DATA_DIR "/no such file.csv"}, 2},
      {"a folder", {"dump", CORVANE_TEST_DATA_DIR}, 2},
      {"unknown command", {"frobnicate"}, 2},
      {"no command", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = RunReportTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Unlike a rejected file, these cases leave standard output empty, so a caller must look at
    // the status before parsing.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err, "");
  }
  const auto missing = RunReportTool({"dump", CORVANE_TEST_DATA_DIR "/no such file.csv"});
  EXPECT_EQ(missing.err.rfind("ファイルを開けません。\r\n", 0), 0u) << missing.err;
}

TEST(DumpCliTest, HelpIsInJapaneseAndEnglish) {
  const auto result = RunReportTool({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("使い方"), std::string::npos);
  EXPECT_NE(result.out.find("Usage"), std::string::npos);
  EXPECT_NE(result.out.find("dump OD_FILE"), std::string::npos);
}

}  // namespace
}  // namespace corvane
