// The main window around the fixed client area: the menu bar and its
// commands, and the last result in view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "file_choice.h"
#include "frm_od.h"
#include "main_window.h"
#include "result_view.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::FakePlatform;

QString Data(const char* name) { return QStringLiteral(CORVANE_TEST_DATA_DIR "/") + QString::fromUtf8(name); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ApplyDefaultFont();
    window_ = std::make_unique<MainWindow>(platform_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  template <typename T>
  T* Find(const char* name) const {
    T* object = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(object, nullptr) << name;
    return object;
  }
  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  void Trigger(const char* name) { Find<QAction>(name)->trigger(); }
  void TickEntry(const char* listName, int row) {
    Find<QListWidget>(listName)->item(row)->setCheckState(Qt::Checked);
  }
  // Reads the fixture files and makes a method 1 report of A to B.
  void MakeReport() {
    platform_.Answers.push_back(Data("window_od.csv"));
    Click("cmdReadODFile");
    Click("cmd_lstDataSetAll(0)");
    TickEntry("lstOrigin(0)", 0);
    TickEntry("lstDestination(0)", 1);
    Click("cmdStart");
  }

  FakePlatform platform_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, MenuBarStandsAboveTheUnchangedClientArea) {
  const int menuHeight = window_->menuBar()->height();
  EXPECT_GT(menuHeight, 0);
  EXPECT_EQ(window_->Form().geometry(), QRect(0, menuHeight, 692, 577));
  EXPECT_EQ(window_->size(), QSize(692, 577 + menuHeight));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());  // it never resizes
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Corvane"));

  const struct {
    const char* menu;
    const char* caption;
  } menus[] = {{"mnuFile", "ファイル(&F)"}, {"mnuReport", "集計(&A)"}, {"mnuView", "表示(&V)"}, {"mnuHelp", "ヘルプ(&H)"}};
  const QList<QAction*> inBar = window_->menuBar()->actions();
  ASSERT_EQ(inBar.size(), 4);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(menus[i].menu);
    EXPECT_EQ(inBar[static_cast<qsizetype>(i)]->menu(), Find<QMenu>(menus[i].menu));
    EXPECT_EQ(Utf8(inBar[static_cast<qsizetype>(i)]->text()), menus[i].caption);
  }
}

// Each menu item, with its caption and shortcut, runs the command of its
// button or the window's own.
TEST_F(MainWindowTest, EachMenuItemRunsItsCommand) {
  QTemporaryDir saveDir;
  ASSERT_TRUE(saveDir.isValid());
  const QString savePath = saveDir.filePath(QStringLiteral("結果"));
  const struct {
    const char* action;
    const char* caption;
    const char* shortcut;
    std::function<void(FakePlatform&)> before;
    std::function<void(FakePlatform&, MainWindow&)> check;
  } rows[] = {
      {"actReadODFile", "OD行列ファイルを開く…", "Ctrl+O",
       [](FakePlatform& p) { p.Answers.push_back(Data("window_od.csv")); },
       [](FakePlatform& p, MainWindow& w) {
         EXPECT_EQ(p.Dialogs.size(), 1u);
         EXPECT_EQ(HiddenValue(w.findChild<QLabel*>(QStringLiteral("lblODFileName"))), Data("window_od.csv"));
       }},
      {"actReadGroupDefFile", "グループ定義ファイルを開く…", "Ctrl+G",
       [](FakePlatform& p) { p.Answers.push_back(Data("window_groups.csv")); },
       [](FakePlatform&, MainWindow& w) { EXPECT_EQ(w.Form().Groups().GroupCount(), 2); }},
      {"actSaveResult", "結果を保存…", "Ctrl+S",
       [&savePath](FakePlatform& p) { p.SaveAnswers.push_back(SaveChoice{savePath, 0}); },
       [&savePath](FakePlatform& p, MainWindow& w) {
         ASSERT_EQ(p.SaveDialogs.size(), 1u);
         EXPECT_EQ(p.SaveDialogs[0].InitialLocation, p.DocumentsDir + QStringLiteral("/集計結果.txt"));
         QFile saved(savePath + QStringLiteral(".txt"));
         ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
         EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF") + w.LastReport().toUtf8());
       }},
      {"actEnd", "終了", "Ctrl+Q", nullptr, [](FakePlatform&, MainWindow& w) { EXPECT_FALSE(w.isVisible()); }},
      {"actStart", "集計開始", "F5", nullptr,
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_EQ(Utf8(p.Messages[0].Text), "クリップボードに出力しました。");
       }},
      {"actLastResult", "前回の集計結果", "Ctrl+R", nullptr,
       [](FakePlatform&, MainWindow& w) {
         ASSERT_NE(w.Results(), nullptr);
         EXPECT_TRUE(w.Results()->isVisible());
         EXPECT_EQ(w.Results()->Report(), w.LastReport());
       }},
      {"actHelp", "解説", "F1", [](FakePlatform& p) { p.ProgramDir = QStringLiteral(CORVANE_TEST_DATA_DIR); },
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_EQ(Utf8(p.Messages[0].Text), "ファイルが見つかりません。");
       }},
      {"actAbout", "Corvane について", "", nullptr,
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_TRUE(p.Messages[0].Text.startsWith(QStringLiteral("Corvane バージョン "))) << Utf8(p.Messages[0].Text);
         EXPECT_TRUE(p.Messages[0].Text.contains(QStringLiteral("LGPL")));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action);
    FakePlatform platform;
    MainWindow window(platform);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Every item finds a report to work on: the file read, one made.
    platform.Answers.push_back(Data("window_od.csv"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdReadODFile")), Qt::LeftButton);
    window.findChild<QListWidget*>(QStringLiteral("lstDataSet"))->selectAll();
    window.findChild<QListWidget*>(QStringLiteral("lstOrigin(0)"))->item(0)->setCheckState(Qt::Checked);
    window.findChild<QListWidget*>(QStringLiteral("lstDestination(0)"))->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdStart")), Qt::LeftButton);
    ASSERT_FALSE(window.LastReport().isEmpty());
    platform.Messages.clear();
    platform.Dialogs.clear();

    auto* action = window.findChild<QAction*>(QString::fromUtf8(row.action));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Utf8(action->text()), row.caption);
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
    EXPECT_TRUE(action->isEnabled());
    if (row.before) row.before(platform);
    action->trigger();
    row.check(platform, window);
  }
}

TEST_F(MainWindowTest, SaveAndLastResultWaitForTheFirstReport) {
  EXPECT_FALSE(Find<QAction>("actSaveResult")->isEnabled());
  EXPECT_FALSE(Find<QAction>("actLastResult")->isEnabled());
  MakeReport();
  EXPECT_TRUE(Find<QAction>("actSaveResult")->isEnabled());
  EXPECT_TRUE(Find<QAction>("actLastResult")->isEnabled());
}

// The success note offers the result; taking it opens the view on the
// report just made, and every later report refreshes the open view.
TEST_F(MainWindowTest, ResultViewShowsEachReport) {
  platform_.TakeAction = true;
  MakeReport();
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Action), "結果を表示");
  ResultView* view = window_->Results();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());

  const auto cells = [view] {
    std::vector<std::vector<std::string>> rows;
    const QAbstractItemModel* model = view->findChild<QTableView*>(QStringLiteral("tblResult"))->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < model->columnCount(); ++c) rows.back().push_back(Utf8(model->index(r, c).data().toString()));
    }
    return rows;
  };
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(cells(), (Rows{{"", "A→B"}, {"H1", "5"}, {"H2", "4"}}));

  platform_.TakeAction = false;
  Click("optShori(0)");
  Click("chkShukei(0)");
  Click("chkShukei(1)");
  Click("cmdStart");
  EXPECT_EQ(cells(), (Rows{{"A", "流入数", "流出数"}, {"H1", "4", "7"}, {"H2", "8", "9"}}));
  EXPECT_EQ(view->Report(), platform_.Clipboard);

  const QAbstractItemModel* model = view->findChild<QTableView*>(QStringLiteral("tblResult"))->model();
  EXPECT_EQ(model->index(1, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(model->index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  platform_.Clipboard.clear();
  QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("cmdCopy")), Qt::LeftButton);
  EXPECT_EQ(platform_.Clipboard, view->Report());
}

TEST(ReportTableModel, PassesTheModelTester) {
  EnsureApplication();
  ReportTableModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetReport(QStringLiteral("\tA\r\nH1\t-3\r\nH2\r\n"));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.index(2, 1).data().toString(), QString());  // a short line's missing cell
  EXPECT_EQ(model.index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  model.SetReport(QString());
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace corvane
