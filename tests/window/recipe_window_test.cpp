// The window's recipes: a recipe saved by the window and run by
// `corvane-report run` gives the bytes the window's own save gives, and
// opening it makes the same report again; names the files no longer have
// and files changed since are said; a file that is no recipe is refused.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../cli/process.h"
#include "../file_bytes.h"
#include "../scratch_folder.h"
#include "core/formats/recipe_file.h"
#include "core/formats/xlsx_writer.h"
#include "fake_platform.h"
#include "frm_od.h"
#include "main_window.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing_support::FileBytes;
using testing_support::WriteFileBytes;
using Args = std::vector<std::string>;

const std::string kData = CORVANE_TEST_DATA_DIR;

class RecipeWindowTest : public testing::ShownWindowTest<MainWindow> {
 protected:
  void SetUp() override {
    EnsureApplication();
    // The workbooks' day, fixed for the window and the child alike.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    // The files beside the recipe, so that it names them relative to itself.
    WriteFileBytes(folder_ + "/od.csv", FileBytes(kData + "/window_od.csv"));
    WriteFileBytes(folder_ + "/groups.csv", FileBytes(kData + "/window_groups.csv"));
    NewWindow();
  }
  void TearDown() override { qunsetenv("SOURCE_DATE_EPOCH"); }

  void NewWindow() {
    window_.reset();
    platform_.Messages.clear();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }
  void ReadFiles() {
    platform_.Answers.push_back(QString::fromStdString(folder_ + "/od.csv"));
    QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
    platform_.Answers.push_back(QString::fromStdString(folder_ + "/groups.csv"));
    QTest::mouseClick(Find<QPushButton>("cmdReadGroupDefFile"), Qt::LeftButton);
    ASSERT_TRUE(platform_.Messages.empty());
  }
  Args Ticked(const char* listName) {
    Args texts;
    const CheckListModel& entries = Find<CheckList>(listName)->Entries();
    for (const int row : entries.TickedRows()) texts.push_back(Utf8(entries.Text(row)));
    return texts;
  }
  void Save(const char* action, const std::string& path, int filter) {
    platform_.SaveAnswers.push_back(SaveChoice{QString::fromStdString(path), filter});
    Find<QAction>(action)->trigger();
  }
  void Open(const std::string& recipe) {
    platform_.Answers.push_back(QString::fromStdString(recipe));
    Find<QAction>("actOpenRecipe")->trigger();
  }

  testing_support::ScratchFolder scratch_{"corvane-recipe-window-"};
  const std::string folder_ = scratch_.Path();
};

TEST_F(RecipeWindowTest, SavedRecipeRunsToTheBytesOfTheWindowsSave) {
  const struct {
    const char* name;
    const char* command;  // the action that makes the report
    bool inOut, eachArea, noOwnZone, others;
    int filter;  // of the save dialog: 0 workbook, 1 CSV for Excel, 2 CSV in Shift_JIS, 3 text
    const char* suffix;
  } rows[] = {
      {"発着地間移動数 to a CSV", "actStart", false, false, false, false, 1, "csv"},
      {"流出入 by area to a workbook", "actStart", true, true, false, false, 0, "xlsx"},
      {"the OD table, switches turned, to Shift_JIS", "actODTable", false, false, true, true, 2, "csv"},
      {"the OD table to a workbook", "actODTable", false, false, false, false, 0, "xlsx"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A build without libxlsxwriter (the Windows one) refuses workbooks.
    if (row.filter == 0 && !XlsxAvailable()) continue;
    NewWindow();
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    if (row.inOut) Find<QRadioButton>("optShori(0)")->click();
    Find<QListWidget>("lstDataSet")->item(1)->setSelected(true);
    Tick("lstOrigin(0)", {"A"});
    Tick("lstOrigin(1)", {"南部"});
    Tick("lstDestination(0)", {"C"});
    Tick("lstDestination(1)", {"北部"});
    if (row.inOut) QTest::mouseClick(Find<QAbstractButton>("chkShukei(3)"), Qt::LeftButton);
    if (row.eachArea) QTest::mouseClick(Find<QAbstractButton>("chkEachArea"), Qt::LeftButton);
    if (row.noOwnZone) Find<QAction>("actODTableOwnZone")->trigger();
    if (row.others) Find<QAction>("actODTableOthers")->trigger();
    Find<QAction>(row.command)->trigger();
    const QString clipboard = platform_.Clipboard;
    const std::string saved = folder_ + "/window." + row.suffix;
    Save("actSaveResult", saved, row.filter);
    const std::string recipe = folder_ + "/集計条件.json";
    Save("actSaveRecipe", recipe, 0);
    ASSERT_EQ(platform_.Messages.size(), 1u) << Utf8(platform_.Messages.back().Text);  // the report's success
    const std::string windowBytes = FileBytes(saved);
    ASSERT_FALSE(windowBytes.empty());

    // --output writes in the defaults of its name, which are the window's
    // but for Shift_JIS.
    const std::string other = folder_ + "/run." + row.suffix;
    const auto run = testing::RunReportTool({"run", recipe, "--output", other});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (row.filter != 2) {
      EXPECT_EQ(FileBytes(other), windowBytes);
    }
    // Without --output, the recipe's own output: where the window saved it.
    std::filesystem::remove(saved);
    ASSERT_EQ(testing::RunReportTool({"run", recipe}).exitCode, 0);
    EXPECT_EQ(FileBytes(saved), windowBytes);

    // Opened in a fresh window, the recipe sets every tick again.
    NewWindow();
    Open(recipe);
    ASSERT_TRUE(platform_.Messages.empty()) << Utf8(platform_.Messages.front().Text);
    EXPECT_EQ(Ticked("lstOrigin(0)"), Args{"A"});
    EXPECT_EQ(Ticked("lstDestination(1)"), Args{"北部"});
    EXPECT_EQ(window_->Form().TableSwitches().OwnZoneFlows, !row.noOwnZone);
    platform_.Clipboard.clear();
    Find<QAction>(row.command)->trigger();
    EXPECT_EQ(platform_.Clipboard, clipboard);
  }
  EXPECT_EQ(window_->Form().History().RecentFiles(FileKind::Recipe),
            QStringList{QString::fromStdString(folder_ + "/集計条件.json")});
}

// Names the files no longer have are listed in one message and left
// unticked; a file changed since the recipe was saved is said too.
TEST_F(RecipeWindowTest, MissingNamesAndChangedFilesAreSaidOnce) {
  const std::string recipe = folder_ + "/old.json";
  WriteFileBytes(recipe, R"({"corvane_recipe": 1,
    "od": {"path": "od.csv", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"},
    "groups": {"path": "groups.csv"},
    "tables": [{"method": "inout", "datasets": ["H2", "H9"], "origin_zones": ["A", "Z"],
                "origin_groups": ["南部", "西部"], "values": [1, 3], "name_column": false,
                "options": ["--each-area"]}]})");
  Open(recipe);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text),
            "「" + folder_ + "/od.csv」は集計条件を保存したあとで変わっています（SHA-256 が違います）\r\n\r\n"
            "集計条件の次の名前がファイルにありません。チェックせずにおきます。\r\n"
            "データセット「H9」\r\n地区「Z」\r\nグループ「西部」");
  EXPECT_EQ(Ticked("lstOrigin(0)"), Args{"A"});
  EXPECT_EQ(Ticked("lstOrigin(1)"), Args{"南部"});
  auto* dataSets = Find<QListWidget>("lstDataSet");
  EXPECT_FALSE(dataSets->item(0)->isSelected());
  EXPECT_TRUE(dataSets->item(1)->isSelected());
  EXPECT_TRUE(Find<QRadioButton>("optShori(0)")->isChecked());
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Find<QCheckBox>(("chkShukei(" + std::to_string(k) + ")").c_str())->isChecked(), k == 1 || k == 3);
  EXPECT_FALSE(Find<QCheckBox>("chkDataSetNameOut")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkEachArea")->isChecked());
}

// A file that is not a recipe is refused with ReadRecipe's message, and
// what the window holds stays.
TEST_F(RecipeWindowTest, BadRecipesAreRefusedWithTheirLine) {
  ASSERT_NO_FATAL_FAILURE(ReadFiles());
  for (const std::string& bad : {std::string("{\"corvane_recipe\": 1,\n  \"od\": }"),
                                std::string(R"({"corvane_recipe": 1, "od": {"path": "od.csv"}, "tables": [{"method": "sum"}]})")}) {
    const std::string recipe = folder_ + "/bad.json";
    WriteFileBytes(recipe, bad);
    Recipe unused;
    std::string expected;
    ASSERT_FALSE(ReadRecipe(recipe, unused, expected));
    platform_.Messages.clear();
    Open(recipe);
    ASSERT_EQ(platform_.Messages.size(), 1u);
    EXPECT_EQ(Utf8(platform_.Messages[0].Text), expected);
    EXPECT_EQ(Utf8(Find<QLabel>("lblODFileName")->property("hiddenValue").toString()), folder_ + "/od.csv");
  }
}

}  // namespace
}  // namespace corvane
