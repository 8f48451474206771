// The window's 「エリアごとに集計」 switch and its 「比較の基準」: the same
// text as `corvane-report` for the same ticks, the base shown in the status
// line while it is set, and the blocks as tabs of the result view.
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../cli/process.h"
#include "aggregation/aggregation_texts.h"
#include "check_list.h"
#include "compare_dialog.h"
#include "fake_platform.h"
#include "frm_od.h"
#include "main_window.h"
#include "result_view.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::ShownWindowTest;
using testing::Utf8;
using Args = std::vector<std::string>;

const std::string kData = CORVANE_TEST_DATA_DIR;
// H1 over A, B, C; H2 over A, B, C, D with own-zone flows.
const std::string kOD = kData + "/window_od.csv";
const std::string kGroups = kData + "/window_groups.csv";  // 北部: A, B; 南部: B, C
const std::string kOther = kData + "/compare_other.csv";   // B20 over B, C, D
const char* const kSuccess = "クリップボードに出力しました。";

class AnalysisWindowTest : public ShownWindowTest<MainWindow> {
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

  void Tick(const char* listName, const std::string& text) {
    ShownWindowTest::Tick(listName, {text});
  }

  // Opens 「比較の基準」 from the menu and lets `drive` work the dialog,
  // which it must close.
  void WithCompareDialog(const std::function<void(CompareDialog&)>& drive) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CompareDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      driven = true;
      drive(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    Find<QAction>("actCompareBase")->trigger();
    EXPECT_TRUE(driven);
  }

  static void Choose(CompareDialog& dialog, const char* option, const char* combo, int index) {
    dialog.findChild<QRadioButton*>(QString::fromUtf8(option))->setChecked(true);
    dialog.findChild<QComboBox*>(QString::fromUtf8(combo))->setCurrentIndex(index);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCompareOk")), Qt::LeftButton);
  }

  QString Status() const {
    auto* line = window_->findChild<QStatusBar*>(QStringLiteral("statusCompare"));
    return line != nullptr && line->isVisible() ? line->currentMessage() : QString();
  }
};

TEST_F(AnalysisWindowTest, EachAreaIsWhatTheCommandLineWrites) {
  auto* box = Find<QCheckBox>("chkEachArea");
  auto* item = Find<QAction>("actEachArea");
  ASSERT_TRUE(item->isCheckable());
  EXPECT_FALSE(box->isChecked());
  // The box and the menu item are one switch.
  item->trigger();
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(item->isChecked());
  item->trigger();

  QTest::mouseClick(Find<QRadioButton>("optShori(0)"), Qt::LeftButton);
  Tick("lstOrigin(0)", "C");
  Tick("lstOrigin(1)", "北部");
  for (int k : {0, 1, 3}) QTest::mouseClick(Find<QCheckBox>(("chkShukei(" + std::to_string(k) + ")").c_str()), Qt::LeftButton);
  Find<QPushButton>("cmd_lstDataSetAll(0)")->click();
  const auto report = testing::RunReportTool({"report", "--od", kOD, "--groups", kGroups, "--method", "inout",
                                              "--each-area", "--origin-zone", "C", "--origin-group", "北部",
                                              "--values", "0,1,3"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  ASSERT_NE(report.out.find("計\t"), std::string::npos);
  Find<QAction>("actStart")->trigger();
  EXPECT_EQ(Utf8(platform_.Clipboard), report.out);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), kSuccess);

  // 北部 and 南部 share B: no 計 line, and the message says so, as the
  // command line does on standard error.
  platform_.Messages.clear();
  Tick("lstOrigin(1)", "南部");
  const auto overlapping = testing::RunReportTool({"report", "--od", kOD, "--groups", kGroups, "--method", "inout",
                                                   "--each-area", "--origin-zone", "C", "--origin-group", "北部",
                                                   "--origin-group", "南部", "--values", "0,1,3"});
  ASSERT_EQ(overlapping.exitCode, 0) << overlapping.err;
  EXPECT_EQ(overlapping.out.find("計\t"), std::string::npos);
  EXPECT_EQ(overlapping.err, std::string(aggregation_texts::kAreasOverlapNotice) + "\n");
  Find<QAction>("actStart")->trigger();
  EXPECT_EQ(Utf8(platform_.Clipboard), overlapping.out);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), std::string(kSuccess) + "\n" + aggregation_texts::kAreasOverlapNotice);
}

// 小数を保つ: the menu's choice reads the file again keeping its decimals,
// and the ticks, the data sets chosen and the method as they were; the
// report is what `corvane-report --decimals N` writes, and the choice is
// kept for the next run.
TEST_F(AnalysisWindowTest, DecimalsKeptAsTheCommandLineKeepsThem) {
  const std::string od = kData + "/decimals_od.csv";
  platform_.Answers.push_back(QString::fromStdString(od));
  QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  platform_.Messages.clear();  // the rounded notice of the whole-number read
  for (int k : {0, 1, 3}) QTest::mouseClick(Find<QCheckBox>(("chkShukei(" + std::to_string(k) + ")").c_str()), Qt::LeftButton);
  const Args report = {"report", "--od", od, "--groups", kGroups, "--method", "inout", "--origin-zone", "A",
                       "--origin-group", "南部", "--values", "0,1,3"};
  QTest::mouseClick(Find<QRadioButton>("optShori(0)"), Qt::LeftButton);
  Tick("lstOrigin(0)", "A");
  Tick("lstOrigin(1)", "南部");
  Find<QPushButton>("cmd_lstDataSetAll(0)")->click();
  const auto ticked = [this](const char* list) {
    std::vector<std::string> texts;
    const CheckListModel& entries = Find<CheckList>(list)->Entries();
    for (const int row : entries.TickedRows()) texts.push_back(Utf8(entries.Text(row)));
    return texts;
  };
  for (int decimals : {3, 0}) {
    SCOPED_TRACE(decimals);
    auto* item = Find<QAction>(("actDecimals" + std::to_string(decimals)).c_str());
    ASSERT_TRUE(item->isCheckable());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(window_->findChild<FrmOD*>()->Decimals(), decimals);
    // The file read again keeps what was chosen on its lists.
    EXPECT_TRUE(Find<QRadioButton>("optShori(0)")->isChecked());
    EXPECT_EQ(ticked("lstOrigin(0)"), std::vector<std::string>{"A"});
    EXPECT_EQ(ticked("lstOrigin(1)"), std::vector<std::string>{"南部"});
    auto* dataSets = Find<QListWidget>("lstDataSet");
    EXPECT_EQ(dataSets->selectedItems().size(), dataSets->count());
    Args args = report;
    if (decimals > 0) args.insert(args.end(), {"--decimals", std::to_string(decimals)});
    const auto want = testing::RunReportTool(args);
    ASSERT_EQ(want.exitCode, 0) << want.err;
    platform_.Messages.clear();
    Find<QAction>("actStart")->trigger();
    EXPECT_EQ(Utf8(platform_.Clipboard), want.out);
    // The own-zone flows 0.125 + 3 + 7.75 of the area.
    EXPECT_NE(Utf8(platform_.Clipboard).find(decimals > 0 ? "\t10.875" : "\t11"), std::string::npos);
  }
  // Kept between runs: a new window starts with the last choice.
  Find<QAction>("actDecimals2")->trigger();
  FrmOD next(platform_);
  EXPECT_EQ(next.Decimals(), 2);
}

TEST_F(AnalysisWindowTest, ABaseOfTheFileForEveryReportUntilAnotherFileIsRead) {
  const int height = window_->height();
  WithCompareDialog([](CompareDialog& dialog) {
    auto* thisFile = dialog.findChild<QComboBox*>(QStringLiteral("cboCompareThisFile"));
    ASSERT_EQ(thisFile->count(), 2);
    Choose(dialog, "optCompareThisFile", "cboCompareThisFile", 0);
  });
  EXPECT_EQ(Utf8(Status()), "比較の基準: H1");
  EXPECT_GT(window_->height(), height);

  Tick("lstOrigin(0)", "A");
  Tick("lstOrigin(1)", "南部");
  Tick("lstDestination(0)", "B");
  Find<QListWidget>("lstDataSet")->item(1)->setSelected(true);
  const auto matrix = testing::RunReportTool({"matrix", "--od", kOD, "--groups", kGroups, "--dataset-index", "1",
                                              "--origin-zone", "A", "--origin-group", "南部", "--dest-zone", "B",
                                              "--compare-dataset", "H1"});
  ASSERT_EQ(matrix.exitCode, 0) << matrix.err;
  // H2 has D, which H1 lacks.
  const std::string notice = "「H2」と比較の基準「H1」: 片方にしかない地区 1 個は、ないほうで 0 として数えます（「D」）";
  EXPECT_EQ(matrix.err, "注意: " + notice + "\n");
  platform_.TakeAction = true;  // and see the result
  Find<QAction>("actODTable")->trigger();
  EXPECT_EQ(Utf8(platform_.Clipboard), matrix.out);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), std::string(kSuccess) + "\n" + notice);
  ResultView* view = window_->Results();
  ASSERT_NE(view, nullptr);
  auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("tabResults"));
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(Utf8(tabs->tabText(0)), "値 H2");
  EXPECT_EQ(Utf8(tabs->tabText(1)), "差（H2 − 基準 H1） H2");
  EXPECT_EQ(Utf8(tabs->tabText(2)), "比（H2 ÷ 基準 H1） H2");
  // The title lines stand in no table: each begins at the table's heading.
  EXPECT_EQ(view->Tables()[2]->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("B"));
  // Differences and ratios shade blue below their centre (0, 1), near white
  // at it and red above; the 計 row and column stay plain.
  for (const auto& [table, centre] : {std::pair{1, 0.0}, std::pair{2, 1.0}}) {
    SCOPED_TRACE(table);
    const auto* model = static_cast<const CellBlockModel*>(view->Tables()[static_cast<size_t>(table)]->model());
    EXPECT_EQ(model->Shade().Scale, ShadeScale::Diverging);
    int shaded = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
      for (int c = 0; c < model->columnCount(); ++c) {
        const QVariant background = model->index(r, c).data(Qt::BackgroundRole);
        const bool total = model->headerData(r, Qt::Vertical).toString() == QStringLiteral("計") ||
                           model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("計");
        bool number = false;
        const double value = model->RawCell(r, c).toDouble(&number);
        EXPECT_EQ(background.isValid(), number && !total) << r << "," << c;
        if (!background.isValid()) continue;
        ++shaded;
        const QColor colour = background.value<QColor>();
        if (value < centre) {
          EXPECT_GT(colour.blue(), colour.red()) << value;
        } else if (value > centre) {
          EXPECT_GT(colour.red(), colour.blue()) << value;
        } else {
          EXPECT_EQ(colour, QColor(247, 247, 247));
        }
      }
    }
    EXPECT_GT(shaded, 0);
  }

  // A read of the same file in another mode keeps the base, found by its name.
  Find<QAction>("actDecimals2")->trigger();
  EXPECT_EQ(Utf8(Status()), "比較の基準: H1");
  Find<QAction>("actDecimals0")->trigger();
  EXPECT_EQ(window_->Form().Comparison().Source, CompareSource::ThisFile);

  // Another read of the OD file drops a base of the file before it.
  platform_.Answers.push_back(QString::fromStdString(kOD));
  QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  EXPECT_EQ(window_->Form().Comparison().Source, CompareSource::None);
  EXPECT_EQ(Status(), QString());
  EXPECT_EQ(window_->height(), height);
}

TEST_F(AnalysisWindowTest, ABaseOfAnotherFile) {
  WithCompareDialog([&](CompareDialog& dialog) {
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdCompareOk"));
    dialog.findChild<QRadioButton*>(QStringLiteral("optCompareOtherFile"))->setChecked(true);
    // No file read yet: nothing to choose.
    EXPECT_FALSE(ok->isEnabled());
    // A file that cannot be read says why and leaves the choice as it was.
    platform_.Answers.push_back(QString::fromStdString(kData + "/od_misaligned.csv"));
    dialog.ChooseOtherFile();
    ASSERT_EQ(platform_.Messages.size(), 1u);
    EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
    EXPECT_FALSE(ok->isEnabled());
    platform_.Messages.clear();
    platform_.Answers.push_back(QString::fromStdString(kOther));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCompareOtherFile")), Qt::LeftButton);
    EXPECT_TRUE(platform_.Messages.empty());
    EXPECT_TRUE(ok->isEnabled());
    Choose(dialog, "optCompareOtherFile", "cboCompareOtherFile", 0);
  });
  EXPECT_EQ(Utf8(Status()), "比較の基準: B20（compare_other.csv）");

  Tick("lstOrigin(0)", "B");
  Tick("lstDestination(1)", "南部");
  Find<QListWidget>("lstDataSet")->item(0)->setSelected(true);
  QTest::mouseClick(Find<QCheckBox>("chkOD_Val(1)"), Qt::LeftButton);
  const auto report = testing::RunReportTool({"report", "--od", kOD, "--groups", kGroups, "--dataset-index", "0",
                                              "--origin-zone", "B", "--dest-group", "南部", "--values", "0,1",
                                              "--compare-od", kOther});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  Find<QAction>("actStart")->trigger();
  EXPECT_EQ(Utf8(platform_.Clipboard), report.out);

  // 比較しない drops it; the dialog opens at the base it has.
  WithCompareDialog([](CompareDialog& dialog) {
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("optCompareOtherFile"))->isChecked());
    dialog.findChild<QRadioButton*>(QStringLiteral("optCompareNone"))->setChecked(true);
    dialog.accept();
  });
  EXPECT_EQ(Status(), QString());
  platform_.Messages.clear();
  Find<QAction>("actStart")->trigger();
  EXPECT_EQ(platform_.Clipboard.indexOf(QStringLiteral("値")), -1);
}

}  // namespace
}  // namespace corvane
