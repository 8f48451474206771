// The OD table command of the window: the same table as `corvane-report
// matrix`, with the start command's checks and messages, and switches that
// stay as the user set them.
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../cli/process.h"
#include "fake_platform.h"
#include "frm_od.h"
#include "main_window.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing::ShownWindowTest;
using Args = std::vector<std::string>;

const std::string kData = CORVANE_TEST_DATA_DIR;
// H1 over A, B, C; H2 over A, B, C, D with own-zone flows.
const std::string kOD = kData + "/window_od.csv";
const std::string kGroups = kData + "/window_groups.csv";  // 北部: A, B; 南部: B, C
const char* const kSuccess = "クリップボードに出力しました。";
const char* const kOverlap = "重なりのある行（列）があります。計は重なりを重ねて数えています。";

class ODTableWindowTest : public ShownWindowTest<MainWindow> {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    platform_.Answers.push_back(QString::fromStdString(kOD));
    QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
    platform_.Answers.push_back(QString::fromStdString(kGroups));
    QTest::mouseClick(Find<QPushButton>("cmdReadGroupDefFile"), Qt::LeftButton);
    ASSERT_TRUE(platform_.Messages.empty());
  }
};

// What the window puts on the clipboard is what `matrix` writes for the
// same ticks, data sets and switches.
TEST_F(ODTableWindowTest, ClipboardHoldsWhatMatrixWrites) {
  const struct {
    const char* name;
    Args originZones, originGroups, destZones, destGroups;
    std::vector<int> dataSets;
    bool nameColumn, ownZone, others;
    bool overlap;
  } rows[] = {
      // A stands in its own row and in 北部's.
      {"zone and group rows overlapping, both data sets", {"A"}, {"北部"}, {"C"}, {"南部"}, {0, 1}, true, true, false,
       true},
      {"every switch turned, one data set", {}, {"南部"}, {"A", "B"}, {}, {1}, false, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();  // a fresh window with both files read
    Tick("lstOrigin(0)", row.originZones);
    Tick("lstOrigin(1)", row.originGroups);
    Tick("lstDestination(0)", row.destZones);
    Tick("lstDestination(1)", row.destGroups);
    Args args = {"matrix", "--od", kOD, "--groups", kGroups};
    for (int j : row.dataSets) {
      Find<QListWidget>("lstDataSet")->item(j)->setSelected(true);
      args.insert(args.end(), {"--dataset-index", std::to_string(j)});
    }
    const struct {
      const Args& names;
      const char* option;
    } ticks[] = {{row.originZones, "--origin-zone"}, {row.originGroups, "--origin-group"},
                 {row.destZones, "--dest-zone"}, {row.destGroups, "--dest-group"}};
    for (const auto& t : ticks) {
      for (const std::string& name : t.names) args.insert(args.end(), {t.option, name});
    }
    if (!row.nameColumn) {
      QTest::mouseClick(Find<QAbstractButton>("chkDataSetNameOut"), Qt::LeftButton);
      args.push_back("--no-name-column");
    }
    if (!row.ownZone) {
      Find<QAction>("actODTableOwnZone")->trigger();
      args.push_back("--no-own-zone");
    }
    if (row.others) {
      Find<QAction>("actODTableOthers")->trigger();
      args.push_back("--others");
    }
    const auto matrix = testing::RunReportTool(args);
    ASSERT_EQ(matrix.exitCode, 0) << matrix.err;

    Find<QAction>("actODTable")->trigger();
    EXPECT_EQ(Utf8(platform_.Clipboard), matrix.out);
    ASSERT_EQ(platform_.Messages.size(), 1u);
    EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Plain);
    EXPECT_EQ(Utf8(platform_.Messages[0].Text), row.overlap ? std::string(kSuccess) + "\n" + kOverlap : kSuccess);
    EXPECT_EQ(matrix.err, row.overlap ? std::string(kOverlap) + "\n" : "");
    platform_.Messages.clear();
  }
}

TEST_F(ODTableWindowTest, SwitchesKeepTheirStateWhileTheProgramRuns) {
  auto* ownZone = Find<QAction>("actODTableOwnZone");
  auto* others = Find<QAction>("actODTableOthers");
  ASSERT_TRUE(ownZone->isCheckable() && others->isCheckable());
  EXPECT_TRUE(ownZone->isChecked());
  EXPECT_FALSE(others->isChecked());
  ownZone->trigger();
  others->trigger();
  // A new read refills the lists and returns to method 1; the switches stay.
  platform_.Answers.push_back(QString::fromStdString(kOD));
  QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  EXPECT_FALSE(ownZone->isChecked());
  EXPECT_TRUE(others->isChecked());
  EXPECT_FALSE(window_->Form().TableSwitches().OwnZoneFlows);
  EXPECT_TRUE(window_->Form().TableSwitches().Others);
}

TEST_F(ODTableWindowTest, StartChecksAndWarnings) {
  const struct {
    const char* name;
    bool selectDataSet;
    Args origins, dests;
    std::string warning;
    bool whileBusy;  // the report's own warnings come with the busy pointer
  } rows[] = {
      {"no data set", false, {"A"}, {"B"}, "処理データセットを選択してください。", false},
      {"no destination", true, {"A"}, {}, "発地・着地を指定してください。", true},
      {"no origin", true, {}, {"B"}, "発地・着地を指定してください。", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    if (row.selectDataSet) Find<QListWidget>("lstDataSet")->item(0)->setSelected(true);
    Tick("lstOrigin(0)", row.origins);
    Tick("lstDestination(0)", row.dests);
    platform_.Clipboard.clear();
    window_->Form().ODTableCommand();
    ASSERT_EQ(platform_.Messages.size(), 1u);
    EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
    EXPECT_EQ(Utf8(platform_.Messages[0].Text), row.warning);
    EXPECT_EQ(platform_.Messages[0].WhileBusy, row.whileBusy);
    EXPECT_EQ(platform_.Clipboard, QString());
    EXPECT_EQ(platform_.BusyDepth, 0);
    platform_.Messages.clear();
  }
}

}  // namespace
}  // namespace corvane
