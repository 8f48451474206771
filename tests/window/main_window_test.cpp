// The main window around the fixed client area: the menu bar and its
// commands, and the last result in view.
#include <functional>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QCheckBox>
#include <QStyle>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>
#ifdef CORVANE_TEST_OMX
#include <condition_variable>
#include <mutex>
#include <thread>

#include <hdf5.h>

#include "../omx_test_files.h"
#endif

#include "core/formats/xlsx_writer.h"
#include "fake_platform.h"
#include "file_choice.h"
#include "file_history.h"
#include "frm_od.h"
#include "responsive_run.h"
#include "main_window.h"
#include "result_view.h"
#include "shown_window.h"
#include "window_placement.h"
#include "zone_finder.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing::FakePlatform;
using testing::ShownWindowTest;

// CORVANE_TEST_DATA_DIR must be a string literal, since it is joined with the slash at compile
// time. The result is compared directly with the paths the window keeps, so it has to be spelled
// as they are.
QString Data(const char* name) { return QStringLiteral(CORVANE_TEST_DATA_DIR "/") + QString::fromUtf8(name); }

class MainWindowTest : public ShownWindowTest<MainWindow> {
 protected:
  void SetUp() override {
    // This must come first: no widget or font can be set up before the application exists, and it
    // also clears the remembered settings, so that each test starts as a first run.
    EnsureApplication();
    ApplyDefaultFont();
    // A fatal failure inside a called function ends only that function; the wrapper makes it end
    // SetUp too, so no test runs on a window that was never shown.
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }

  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  void Trigger(const char* name) { Find<QAction>(name)->trigger(); }
  // Reads both fixture files and opens the finder.
  ZoneFinder* OpenFinderOnBothFiles() {
    platform_.Answers.push_back(Data("window_od.csv"));
    Click("cmdReadODFile");
    platform_.Answers.push_back(Data("window_groups.csv"));
    Click("cmdReadGroupDefFile");
    Trigger("actFindZones");
    return window_->Finder();
  }
  void TickEntry(const char* listName, int row) {
    Find<CheckList>(listName)->Entries().SetTicked(row, true);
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
};

// Chooses a row of the finder's match list, as a Ctrl+click does.
void ChooseRow(QTreeView* matches, int row) {
  matches->selectionModel()->select(matches->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<int> TickedRows(const MainWindow& window, const char* list) {
  return window.findChild<CheckList*>(QString::fromUtf8(list))->Entries().TickedRows();
}

// HiddenValue gives the full path behind the label, while the label's own text is the bare file
// name, as the end of StartupArguments shows.
QString FileLabel(const MainWindow& window, const char* name) {
  return HiddenValue(window.findChild<QLabel*>(QString::fromUtf8(name)));
}

TEST_F(MainWindowTest, MenuBarStandsAboveTheUnchangedClientArea) {
  const int menuHeight = window_->menuBar()->height();
  EXPECT_GT(menuHeight, 0);
  EXPECT_EQ(QRect(window_->Form().mapTo(window_.get(), QPoint(0, 0)), window_->Form().size()),
            QRect(0, menuHeight, 692, 577));
  // It stands in a scroll area that shows no bar while the screen has room.
  auto* scroll = Find<QScrollArea>("scrollClient");
  EXPECT_EQ(scroll->widget(), &window_->Form());
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(window_->size(), QSize(692, 577 + menuHeight));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());  // it never resizes
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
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
  const QString savePath = saveDir.filePath(QStringLiteral("結果.txt"));
  const struct {
    const char* action;
    const char* caption;
    const char* shortcut;
    std::function<void(FakePlatform&)> before;
    std::function<void(FakePlatform&, MainWindow&)> check;
  } rows[] = {
      {"actReadODFile", "OD行列ファイルを開く(&O)…", "Ctrl+O",
       [](FakePlatform& p) { p.Answers.push_back(Data("window_od.csv")); },
       [](FakePlatform& p, MainWindow& w) {
         EXPECT_EQ(p.Dialogs.size(), 1u);
         EXPECT_EQ(HiddenValue(w.findChild<QLabel*>(QStringLiteral("lblODFileName"))), Data("window_od.csv"));
       }},
      {"actReadGroupDefFile", "グループ定義ファイルを開く(&G)…", "Ctrl+G",
       [](FakePlatform& p) { p.Answers.push_back(Data("window_groups.csv")); },
       [](FakePlatform&, MainWindow& w) { EXPECT_EQ(w.Form().Groups().GroupCount(), 2); }},
      {"actSaveResult", "結果を保存(&S)…", "Ctrl+S",
       [&savePath](FakePlatform& p) { p.SaveAnswers.push_back(SaveChoice{savePath, 3}); },  // タブ区切りテキスト
       [&savePath](FakePlatform& p, MainWindow& w) {
         ASSERT_EQ(p.SaveDialogs.size(), 1u);
         EXPECT_EQ(p.SaveDialogs[0].InitialLocation, p.DocumentsDir + QStringLiteral("/集計結果.xlsx"));
         QFile saved(savePath);
         ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
         EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF") + w.LastReport().toUtf8());
       }},
      {"actEnd", "終了(&X)", "Ctrl+Q", nullptr,
       [](FakePlatform& p, MainWindow& w) {
         EXPECT_FALSE(w.isVisible());
         EXPECT_EQ(p.Kept, std::vector<QString>{w.LastReport()});  // the report outlives the program
       }},
      {"actStart", "集計開始(&S)", "F5", nullptr,
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_EQ(Utf8(p.Messages[0].Text), "クリップボードに出力しました。");
       }},
      {"actODTable", "OD表（行列）をコピー(&T)", "F6", nullptr,
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_EQ(Utf8(p.Messages[0].Text), "クリップボードに出力しました。");
         EXPECT_TRUE(p.Clipboard.startsWith(QStringLiteral("H1\tB\t計\r\n"))) << Utf8(p.Clipboard);
       }},
      {"actLastResult", "前回の集計結果(&R)", "Ctrl+R", nullptr,
       [](FakePlatform&, MainWindow& w) {
         ASSERT_NE(w.Results(), nullptr);
         EXPECT_TRUE(w.Results()->isVisible());
         EXPECT_EQ(w.Results()->Report(), w.LastReport());
       }},
      {"actFindZones", "地区を探す(&F)…", "Ctrl+F", nullptr,
       [](FakePlatform&, MainWindow& w) {
         ASSERT_NE(w.Finder(), nullptr);
         EXPECT_TRUE(w.Finder()->isVisible());
       }},
      {"actHelp", "解説(&H)", "F1", [](FakePlatform& p) { p.ProgramDir = QStringLiteral(CORVANE_TEST_DATA_DIR); },
       [](FakePlatform& p, MainWindow&) {
         ASSERT_EQ(p.Messages.size(), 1u);
         EXPECT_EQ(Utf8(p.Messages[0].Text), "ファイルが見つかりません。");
       }},
      {"actAbout", "Corvane について(&A)", "", nullptr,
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
    window.findChild<CheckList*>(QStringLiteral("lstOrigin(0)"))->Entries().SetTicked(0, true);
    window.findChild<CheckList*>(QStringLiteral("lstDestination(0)"))->Entries().SetTicked(1, true);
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

// The first format of the save is a workbook of the last report: the
// report's sheet between the contents and the notes, which name its file.
TEST_F(MainWindowTest, SavesTheLastReportAsAWorkbook) {
  if (!XlsxAvailable()) GTEST_SKIP() << "built without libxlsxwriter (the Windows build): workbooks are refused";
  MakeReport();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("結果.xlsx"));
  platform_.SaveAnswers.push_back(SaveChoice{path, 0});
  Find<QAction>("actSaveResult")->trigger();
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
  // Three sheets: 目次, 集計結果, 備考 (the zip names its parts plainly).
  EXPECT_TRUE(bytes.contains("xl/worksheets/sheet3.xml"));
  EXPECT_FALSE(bytes.contains("xl/worksheets/sheet4.xml"));
}

// The save dialog starts where the last result was saved, in its format,
// in this run and in the next; a folder gone since gives the documents
// folder again, still in that format.
TEST_F(MainWindowTest, SaveStartsAtTheLastSavesFolderAndFormat) {
  MakeReport();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("報告"));
  ASSERT_TRUE(QDir().mkpath(folder));
  platform_.SaveAnswers.push_back(SaveChoice{folder + QStringLiteral("/a.csv"), 2});  // CSV（Shift_JIS）
  platform_.SaveAnswers.push_back(std::nullopt);
  Trigger("actSaveResult");
  Trigger("actSaveResult");
  ASSERT_EQ(platform_.SaveDialogs.size(), 2u);
  EXPECT_EQ(platform_.SaveDialogs[0].InitialLocation, platform_.DocumentsDir + QStringLiteral("/集計結果.xlsx"));
  EXPECT_EQ(platform_.SaveDialogs[0].InitialFilter, 0);
  EXPECT_EQ(platform_.SaveDialogs[1].InitialLocation, folder + QStringLiteral("/集計結果.csv"));
  EXPECT_EQ(platform_.SaveDialogs[1].InitialFilter, 2);

  // The next run, from the result view's save too.
  FakePlatform next;
  MainWindow window(next);
  next.Answers.push_back(Data("window_od.csv"));
  window.Form().ReadODFileCommand();
  window.findChild<QListWidget*>(QStringLiteral("lstDataSet"))->selectAll();
  window.findChild<CheckList*>(QStringLiteral("lstOrigin(0)"))->Entries().SetTicked(0, true);
  window.findChild<CheckList*>(QStringLiteral("lstDestination(0)"))->Entries().SetTicked(1, true);
  window.findChild<QAction*>(QStringLiteral("actStart"))->trigger();
  ASSERT_FALSE(window.LastReport().isEmpty());
  window.findChild<QAction*>(QStringLiteral("actLastResult"))->trigger();
  ASSERT_NE(window.Results(), nullptr);
  next.SaveAnswers.push_back(std::nullopt);
  QTest::mouseClick(window.Results()->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  next.SaveAnswers.push_back(std::nullopt);
  window.findChild<QAction*>(QStringLiteral("actSaveResult"))->trigger();
  ASSERT_EQ(next.SaveDialogs.size(), 2u);
  EXPECT_EQ(next.SaveDialogs[0].InitialLocation, folder + QStringLiteral("/集計結果.csv"));
  EXPECT_EQ(next.SaveDialogs[0].InitialFilter, 2);
  EXPECT_EQ(next.SaveDialogs[1].InitialLocation, next.DocumentsDir + QStringLiteral("/集計結果.csv"));
  EXPECT_EQ(next.SaveDialogs[1].InitialFilter, 2);
}

// Every item of every menu has an access key, each once within its menu.
TEST_F(MainWindowTest, EveryMenuItemHasItsAccessKey) {
  for (QAction* inBar : window_->menuBar()->actions()) {
    SCOPED_TRACE(Utf8(inBar->text()));
    std::vector<QChar> keys;
    for (QAction* item : inBar->menu()->actions()) {
      if (item->isSeparator() || (item->objectName().isEmpty() && item->menu() == nullptr)) continue;
      const qsizetype at = item->text().indexOf(u'&');
      ASSERT_GE(at, 0) << Utf8(item->text());
      const QChar key = item->text().at(at + 1).toUpper();
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << Utf8(item->text());
      keys.push_back(key);
    }
  }
}

// 「グループ定義ファイルを閉じる」 forgets the group file alone: the zone
// ticks and the data sets stay.
TEST_F(MainWindowTest, ClosingTheGroupFileKeepsTheRest) {
  auto* file = Find<QMenu>("mnuFile");
  auto* close = Find<QAction>("actCloseGroupDefFile");
  emit file->aboutToShow();
  EXPECT_FALSE(close->isEnabled());
  platform_.Answers.push_back(Data("window_od.csv"));
  Trigger("actReadODFile");
  platform_.Answers.push_back(Data("window_groups.csv"));
  Trigger("actReadGroupDefFile");
  TickEntry("lstOrigin(0)", 2);
  TickEntry("lstOrigin(1)", 0);
  emit file->aboutToShow();
  ASSERT_TRUE(close->isEnabled());
  close->trigger();
  EXPECT_TRUE(FileLabel(*window_, "lblGroupDefFileName").isEmpty());
  EXPECT_EQ(window_->Form().Groups().GroupCount(), 0);
  EXPECT_EQ(Find<CheckList>("lstOrigin(1)")->Entries().Count(), 0);
  EXPECT_EQ(Find<CheckList>("lstDestination(1)")->Entries().Count(), 0);
  EXPECT_FALSE(Find<QPushButton>("cmdShowFile(1)")->isEnabled());
  EXPECT_EQ(TickedRows(*window_, "lstOrigin(0)"), std::vector<int>{2});
  EXPECT_EQ(FileLabel(*window_, "lblODFileName"), Data("window_od.csv"));
  emit file->aboutToShow();
  EXPECT_FALSE(close->isEnabled());
  EXPECT_TRUE(platform_.Messages.empty());
}

TEST_F(MainWindowTest, SaveAndLastResultWaitForTheFirstReport) {
  EXPECT_FALSE(Find<QAction>("actSaveResult")->isEnabled());
  EXPECT_FALSE(Find<QAction>("actLastResult")->isEnabled());
  MakeReport();
  EXPECT_TRUE(Find<QAction>("actSaveResult")->isEnabled());
  EXPECT_TRUE(Find<QAction>("actLastResult")->isEnabled());
}

// At the end the last report is handed over to stay; when it cannot stay,
// the user is told so before the window goes.
TEST_F(MainWindowTest, EndSaysWhenTheReportCannotStay) {
  MakeReport();
  platform_.Messages.clear();
  platform_.KeepSucceeds = false;
  window_->close();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(platform_.Kept, std::vector<QString>{window_->LastReport()});
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text),
            "クリップボードの集計結果を終了後も残す準備ができませんでした。終了すると、集計結果はクリップボードから消えます。");
}

// Every table of the view as rows of what it shows: the corner and the
// column headings first, then each row's heading and cells.
using Rows = std::vector<std::vector<std::string>>;
std::vector<Rows> ShownTables(const ResultView& view) {
  std::vector<Rows> tables;
  for (const QTableView* table : view.Tables()) {
    const auto* model = static_cast<const CellBlockModel*>(table->model());
    Rows rows;
    rows.emplace_back();
    if (model->RowHeadings()) rows.back().push_back(Utf8(model->Corner().toString()));
    for (int c = 0; c < model->columnCount(); ++c) {
      rows.back().push_back(Utf8(model->headerData(c, Qt::Horizontal).toString()));
    }
    for (int r = 0; r < model->rowCount(); ++r) {
      rows.emplace_back();
      if (model->RowHeadings()) rows.back().push_back(Utf8(model->headerData(r, Qt::Vertical).toString()));
      for (int c = 0; c < model->columnCount(); ++c) rows.back().push_back(Utf8(model->index(r, c).data().toString()));
    }
    tables.push_back(rows);
  }
  return tables;
}

// The success note offers the result; taking it opens the view on the
// report just made, and every later report refreshes the open view: the
// first line and column as headings, one tab per table.
TEST_F(MainWindowTest, ResultViewShowsEachReport) {
  platform_.TakeAction = true;
  MakeReport();
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Action), "結果を表示");
  ResultView* view = window_->Results();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(ShownTables(*view), (std::vector<Rows>{{{"", "A→B"}, {"H1", "5"}, {"H2", "4"}}}));
  EXPECT_TRUE(view->Tables()[0]->verticalHeader()->isVisible());

  platform_.TakeAction = false;
  Click("optShori(0)");
  Click("chkShukei(0)");
  Click("chkShukei(1)");
  Click("cmdStart");
  EXPECT_EQ(ShownTables(*view), (std::vector<Rows>{{{"A", "流入数", "流出数"}, {"H1", "4", "7"}, {"H2", "8", "9"}}}));
  EXPECT_EQ(view->Report(), platform_.Clipboard);
  const QAbstractItemModel* model = view->Tables()[0]->model();
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  // Without the name column the lines start with a value: no row headings
  // (the origins' label stands on a line of its own, as on the clipboard).
  Click("chkDataSetNameOut");
  Click("cmdStart");
  EXPECT_EQ(ShownTables(*view), (std::vector<Rows>{{{"A", ""}, {"流入数", "流出数"}, {"4", "7"}, {"8", "9"}}}));
  EXPECT_FALSE(view->Tables()[0]->verticalHeader()->isVisible());
  Click("chkDataSetNameOut");

  // The OD table of two data sets: a tab for each, named by its data set.
  Click("optShori(1)");
  TickEntry("lstOrigin(0)", 0);
  TickEntry("lstDestination(0)", 1);
  Trigger("actODTable");
  EXPECT_EQ(view->Report(), platform_.Clipboard);
  const auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("tabResults"));
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(Utf8(tabs->tabText(0)), "H1");
  EXPECT_EQ(Utf8(tabs->tabText(1)), "H2");
  EXPECT_EQ(ShownTables(*view)[0], (Rows{{"H1", "B", "計"}, {"A", "5", "5"}, {"計", "5", "5"}}));

  // コピー puts the whole report back and says so in the status line.
  platform_.Clipboard.clear();
  QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("cmdCopy")), Qt::LeftButton);
  EXPECT_EQ(platform_.Clipboard, view->Report());
  EXPECT_EQ(Utf8(view->findChild<QStatusBar*>(QStringLiteral("statusResult"))->currentMessage()), "コピーしました");
}

// The OD table is shaded by value, short of its 計 row and column, with the
// legend of the current table; 「色分け」 turns it off and stays off in the
// next view; a plain report is not shaded and has no switch.
TEST_F(MainWindowTest, ResultViewShadesTheODTableByValue) {
  MakeReport();
  Trigger("actLastResult");
  ResultView* view = window_->Results();
  ASSERT_NE(view, nullptr);
  auto* shading = view->findChild<QCheckBox*>(QStringLiteral("chkShading"));
  ASSERT_NE(shading, nullptr);
  EXPECT_FALSE(shading->isVisible());  // 発着地間移動数 without a base
  EXPECT_FALSE(view->Tables()[0]->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

  // window_od.csv's H1 from A, B, C to A, B, C: 0 5 2 / 3 0 0 / 1 0 0 and 計.
  Click("optShori(1)");
  for (const char* list : {"lstOrigin(0)", "lstDestination(0)"}) {
    for (int row : {0, 1, 2}) TickEntry(list, row);
  }
  Trigger("actODTable");
  const QAbstractItemModel* model = view->Tables()[0]->model();
  ASSERT_EQ(model->rowCount(), 4);
  ASSERT_EQ(model->columnCount(), 4);
  const auto colour = [&](int r, int c) { return model->index(r, c).data(Qt::BackgroundRole).value<QColor>(); };
  EXPECT_TRUE(shading->isVisible() && shading->isChecked());
  EXPECT_EQ(colour(0, 0), QColor(255, 255, 255));  // the least, 0
  EXPECT_EQ(colour(0, 1), QColor(66, 146, 198));   // the most, 5
  EXPECT_NE(colour(1, 0), colour(0, 2));           // 3 darker than 2
  EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(model->index(3, k).data(Qt::BackgroundRole).isValid()) << k;  // the 計 row
    EXPECT_FALSE(model->index(k, 3).data(Qt::BackgroundRole).isValid()) << k;  // the 計 column
  }
  const auto* legend = view->findChild<QWidget*>(QStringLiteral("legendShading"));
  EXPECT_TRUE(legend->isVisible());
  EXPECT_GE(legend->width(), legend->sizeHint().width());  // its numbers apart, beside the buttons

  shading->click();
  EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("legendShading"))->isVisible());
  ResultView next(platform_, [](const QString&) {}, window_.get());
  EXPECT_FALSE(next.findChild<QCheckBox*>(QStringLiteral("chkShading"))->isChecked());
}

// The corner's heading shows whole above row headings narrower than it.
TEST_F(MainWindowTest, ResultViewCornerShowsItsHeadingWhole) {
  ResultView view(platform_, [](const QString&) {}, window_.get());
  view.SetReport(QStringLiteral("2025年\tA\tB\r\nA\t1\t2\r\nB\t3\t4\r\n"), true);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTableView* table = view.Tables().at(0);
  const auto* corner = table->findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  const int margin = corner->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, corner);
  EXPECT_GE(corner->width(), corner->fontMetrics().horizontalAdvance(QStringLiteral("2025年")) + 2 * margin);
  EXPECT_EQ(corner->width(), table->verticalHeader()->width());
}

// A report of 3,000 × 3,000 cells: the view shows it as the report holds it,
// formatting only the cells it shows, in compact rows of one height, with
// column widths that do not depend on where it was scrolled.
TEST_F(MainWindowTest, ResultViewOfALargeTableFormatsOnlyWhatItShows) {
  constexpr int kSide = 3000;
  QString text = QStringLiteral("R");
  for (int c = 0; c < kSide; ++c) text += QStringLiteral("\tZ%1").arg(c);
  text += QStringLiteral("\r\n");
  for (int r = 0; r < kSide; ++r) {
    text += QStringLiteral("Z%1").arg(r);
    for (int c = 0; c < kSide; ++c) text += r == kSide - 1 && c == 7 ? QStringLiteral("\t-1234567") : QStringLiteral("\t%1").arg((r + c) % 10);
    text += QStringLiteral("\r\n");
  }
  ResultView view(platform_, [](const QString&) {}, window_.get());
  view.SetReport(text, true);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTableView* table = view.Tables().at(0);
  const auto* model = static_cast<const CellBlockModel*>(table->model());
  ASSERT_EQ(model->rowCount(), kSide);
  ASSERT_EQ(model->columnCount(), kSide);
  table->viewport()->repaint();
  EXPECT_GT(model->FormattedCells(), 0u);
  EXPECT_LT(model->FormattedCells(), 20000u);  // what is on screen, not 9,000,000

  const QModelIndex far = model->index(kSide - 1, 7);
  EXPECT_EQ(Utf8(far.data().toString()), "-1,234,567");  // on screen with separators
  EXPECT_EQ(Utf8(model->RawCell(kSide - 1, 7).toString()), "-1234567");
  EXPECT_EQ(Utf8(model->headerData(kSide - 1, Qt::Vertical).toString()), "Z2999");
  EXPECT_EQ(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_LE(table->rowHeight(0), table->fontMetrics().height() + 6);

  std::vector<int> widths;
  for (int c = 0; c < kSide; c += 499) widths.push_back(table->columnWidth(c));
  table->scrollTo(far);
  view.SetReport(text, true);
  table = view.Tables().at(0);
  model = static_cast<const CellBlockModel*>(table->model());
  std::vector<int> again;
  for (int c = 0; c < kSide; c += 499) again.push_back(table->columnWidth(c));
  EXPECT_EQ(again, widths);

  // Ctrl+C copies the chosen cells with their plain digits.
  table->setFocus();
  table->selectionModel()->select(QItemSelection(model->index(kSide - 1, 6), model->index(kSide - 1, 7)),
                                  QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Utf8(platform_.Clipboard), "5\t-1234567\r\n");
  EXPECT_EQ(Utf8(view.findChild<QStatusBar*>(QStringLiteral("statusResult"))->currentMessage()), "コピーしました");
}

// A hidden view takes each report but lays it out only when it is shown.
TEST_F(MainWindowTest, HiddenResultViewWaitsUntilShown) {
  MakeReport();
  Trigger("actLastResult");
  ResultView* view = window_->Results();
  ASSERT_NE(view, nullptr);
  const QTableView* before = view->Tables().at(0);
  view->close();
  Click("optShori(0)");
  Click("chkShukei(0)");
  Click("cmdStart");
  EXPECT_EQ(view->Report(), platform_.Clipboard);
  ASSERT_EQ(view->Tables().size(), 1u);
  EXPECT_EQ(view->Tables()[0], before);  // not laid out again while hidden
  EXPECT_EQ(view->Tables()[0]->model()->columnCount(), 1);
  Trigger("actLastResult");
  EXPECT_EQ(ShownTables(*view), (std::vector<Rows>{{{"A", "流入数"}, {"H1", "4"}, {"H2", "8"}}}));
}

// A drop on each frame reads the file as that frame's kind, a drop anywhere
// else as the command line does: the first file as the OD matrix file, the
// second as the group definition file.
TEST_F(MainWindowTest, DroppedFilesAreReadByWhereTheyLand) {
  const struct {
    const char* name;
    const char* target;  // the widget under the drop point
    QStringList files;
    QString od;
    QString groups;
  } rows[] = {
      {"OD frame", "Frame1", {Data("window_od.csv")}, Data("window_od.csv"), QString()},
      {"OD frame's label", "lblODFileName", {Data("window_od.csv")}, Data("window_od.csv"), QString()},
      {"group frame", "Frame4", {Data("window_groups.csv")}, QString(), Data("window_groups.csv")},
      {"group frame, two files: the first", "cmdReadGroupDefFile", {Data("window_groups.csv"), Data("window_od.csv")},
       QString(), Data("window_groups.csv")},
      {"elsewhere, one file", "lstOrigin(0)", {Data("window_od.csv")}, Data("window_od.csv"), QString()},
      {"elsewhere, two files", "Frame5", {Data("window_od.csv"), Data("window_groups.csv")}, Data("window_od.csv"),
       Data("window_groups.csv")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    MainWindow window(platform);
    window.show();
    // The drop point is worked out from the widgets' places on the screen, so the window has to be
    // up and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* target = window.findChild<QWidget*>(QString::fromUtf8(row.target));
    ASSERT_NE(target, nullptr);
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : row.files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    // A point 4 pixels inside the target, in the window's coordinates: a target at (20, 100) gives
    // (24, 104). The events go to the window itself, which has to find out what lies under that
    // point.
    const QPointF at = window.mapFromGlobal(target->mapToGlobal(QPointF(4, 4)));
    // As in a real drag, the window is asked on entry before it gets the drop, and it has to
    // accept both.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTest::qWait(0);  // the read follows the drop
    EXPECT_EQ(FileLabel(window, "lblODFileName"), row.od);
    // Both labels are checked in each row, so a file read as the wrong kind, or a second file read
    // where only the first counts, shows up as a path that should be empty.
    EXPECT_EQ(FileLabel(window, "lblGroupDefFileName"), row.groups);
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_TRUE(platform.Dialogs.empty());
  }
}

TEST_F(MainWindowTest, StartupArguments) {
  const struct {
    const char* name;
    QStringList arguments;
    QString od;
    QString groups;
    int dataSets;
  } rows[] = {
      {"none", {}, QString(), QString(), 0},
      {"an OD matrix file", {Data("window_od.csv")}, Data("window_od.csv"), QString(), 2},
      {"both files", {Data("window_od.csv"), Data("window_groups.csv")}, Data("window_od.csv"), Data("window_groups.csv"), 2},
      {"a third is ignored", {Data("window_od.csv"), Data("window_groups.csv"), Data("window_od_bad.csv")},
       Data("window_od.csv"), Data("window_groups.csv"), 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform platform;
    MainWindow window(platform);
    // The window is not shown here: startup files are read before anything is on the screen. The
    // list holds file names only, without the program's own name.
    window.OpenStartupFiles(row.arguments);
    EXPECT_EQ(FileLabel(window, "lblODFileName"), row.od);
    EXPECT_EQ(FileLabel(window, "lblGroupDefFileName"), row.groups);
    // The count shows that the file's contents arrived in the list, not just its name in the
    // label.
    EXPECT_EQ(window.findChild<QListWidget*>(QStringLiteral("lstDataSet"))->count(), row.dataSets);
    EXPECT_TRUE(platform.Messages.empty());
  }
  // A path relative to the working folder is read and shown in full.
  FakePlatform platform;
  MainWindow window(platform);
  // The working folder belongs to the whole process, so it is put back straight after the read and
  // before any check; later tests then start from the same place.
  const QString before = QDir::currentPath();
  QDir::setCurrent(QStringLiteral(CORVANE_TEST_DATA_DIR));
  window.OpenStartupFiles({QStringLiteral("window_od.csv")});
  QDir::setCurrent(before);
  EXPECT_EQ(FileLabel(window, "lblODFileName"), Data("window_od.csv"));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblODFileName"))->text(), QStringLiteral("window_od.csv"));
}

// The folder of the last file of an earlier run, while it exists; never
// the program's folder unless that was the last file's.
TEST_F(MainWindowTest, DialogStartsWhereAnEarlierRunLeftOff) {
  QTemporaryDir gone;
  // The path is taken before the folder is removed, which gives a name that did exist and is now
  // surely gone.
  const QString gonePath = gone.path();
  gone.remove();
  const struct {
    const char* name;
    QString lastFolder;  // as an earlier run left it; empty: none
    QString expected;
  } rows[] = {
      {"first run ever", QString(), QStringLiteral("/nonexistent/corvane-documents")},
      {"an earlier run's folder", QStringLiteral(CORVANE_TEST_DATA_DIR), QStringLiteral(CORVANE_TEST_DATA_DIR)},
      {"that folder has gone", gonePath, QStringLiteral("/nonexistent/corvane-documents")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears what the row before left in the settings; without it the first window of a row could
    // start in the folder of the previous one.
    EnsureApplication();  // a first run
    if (!row.lastFolder.isEmpty()) {
      // An earlier run's choice, then the program ends.
      FakePlatform earlier;
      MainWindow window(earlier);
      window.OpenStartupFiles({QDir(row.lastFolder).filePath(QStringLiteral("window_od.csv"))});
    }
    FakePlatform platform;
    MainWindow window(platform);
    // Nothing stands for cancel: the fake records where the dialog would start, and no file is
    // read. The first dialog therefore cannot move the start of the second, and both kinds must
    // begin in the same folder.
    platform.Answers.push_back(std::nullopt);
    window.findChild<QAction*>(QStringLiteral("actReadODFile"))->trigger();
    platform.Answers.push_back(std::nullopt);
    window.findChild<QAction*>(QStringLiteral("actReadGroupDefFile"))->trigger();
    ASSERT_EQ(platform.Dialogs.size(), 2u);
    EXPECT_EQ(platform.Dialogs[0].InitialLocation, row.expected);
    EXPECT_EQ(platform.Dialogs[1].InitialLocation, row.expected);
  }
}

TEST_F(MainWindowTest, RecentFilesAreReadAsTheKindTheyWereReadAs) {
  auto* recent = Find<QMenu>("mnuRecentFiles");
  auto* file = Find<QMenu>("mnuFile");
  emit file->aboutToShow();
  EXPECT_FALSE(recent->isEnabled());  // nothing read yet

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList odFiles;
  for (int i = 0; i < 10; ++i) {
    odFiles << dir.filePath(QStringLiteral("od%1.csv").arg(i));
    ASSERT_TRUE(QFile::copy(Data("window_od.csv"), odFiles.back()));
    window_->Form().ReadODFileAt(odFiles.back());
  }
  window_->Form().ReadODFileAt(odFiles[3]);  // read again: it moves to the top
  window_->Form().ReadGroupDefFileAt(Data("window_groups.csv"));
  window_->Form().ReadODFileAt(Data("window_od_bad.csv"));  // failed reads are not kept
  emit file->aboutToShow();
  EXPECT_TRUE(recent->isEnabled());
  EXPECT_EQ(window_->Form().History().RecentFiles(FileKind::ODMatrix),
            (QStringList{odFiles[3], odFiles[9], odFiles[8], odFiles[7], odFiles[6], odFiles[5], odFiles[4], odFiles[2]}));
  EXPECT_EQ(Find<QAction>("actRecentOD0")->toolTip(), odFiles[3]);
  EXPECT_EQ(window_->findChild<QAction*>(QStringLiteral("actRecentOD8")), nullptr);

  platform_.Messages.clear();
  Find<QAction>("actRecentGroupDef0")->trigger();
  EXPECT_EQ(FileLabel(*window_, "lblGroupDefFileName"), Data("window_groups.csv"));
  Find<QAction>("actRecentOD2")->trigger();
  EXPECT_EQ(FileLabel(*window_, "lblODFileName"), odFiles[8]);
  EXPECT_EQ(window_->Form().Store().DataSetCount(), 2);
  EXPECT_TRUE(platform_.Messages.empty());

  // A recent file that has gone: said so, nothing loaded changes, and it
  // leaves the list.
  TickEntry("lstOrigin(0)", 1);
  ASSERT_TRUE(QFile::remove(odFiles[9]));
  emit file->aboutToShow();
  ASSERT_EQ(Find<QAction>("actRecentOD2")->toolTip(), odFiles[9]);
  Find<QAction>("actRecentOD2")->trigger();
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Warning);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), "ファイルが見つかりません。");
  EXPECT_EQ(FileLabel(*window_, "lblODFileName"), odFiles[8]);
  EXPECT_EQ(window_->findChild<QListWidget*>(QStringLiteral("lstDataSet"))->count(), 2);
  EXPECT_EQ(TickedRows(*window_, "lstOrigin(0)"), std::vector<int>{1});
  EXPECT_FALSE(window_->Form().History().RecentFiles(FileKind::ODMatrix).contains(odFiles[9]));
}

// Ctrl+O or Ctrl+G and then Esc in the dialog: the files read, their lists
// and every tick stay as they were.
TEST_F(MainWindowTest, CancelledMenuChoiceChangesNothing) {
  platform_.Answers.push_back(Data("window_od.csv"));
  Trigger("actReadODFile");
  platform_.Answers.push_back(Data("window_groups.csv"));
  Trigger("actReadGroupDefFile");
  TickEntry("lstOrigin(0)", 0);
  TickEntry("lstDestination(1)", 1);
  auto* dataSets = Find<QListWidget>("lstDataSet");
  dataSets->item(0)->setSelected(true);
  for (const char* command : {"actReadODFile", "actReadGroupDefFile"}) {
    SCOPED_TRACE(command);
    platform_.Answers.push_back(std::nullopt);
    Trigger(command);
    EXPECT_EQ(FileLabel(*window_, "lblODFileName"), Data("window_od.csv"));
    EXPECT_EQ(FileLabel(*window_, "lblGroupDefFileName"), Data("window_groups.csv"));
    EXPECT_EQ(dataSets->count(), 2);
    EXPECT_TRUE(dataSets->item(0)->isSelected());
    EXPECT_EQ(TickedRows(*window_, "lstOrigin(0)"), std::vector<int>{0});
    EXPECT_EQ(TickedRows(*window_, "lstDestination(1)"), std::vector<int>{1});
    EXPECT_TRUE(Find<QPushButton>("cmdShowFile(0)")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("cmdShowFile(1)")->isEnabled());
  }
  EXPECT_TRUE(platform_.Messages.empty());
}

// A read runs through the platform's responsive run; what arrives meanwhile
// (a drop) is refused, so commands stay one at a time.
TEST_F(MainWindowTest, CommandsWaitWhileAFileIsRead) {
  bool during = false;
  std::function<WorkProgress()> shown;
  platform_.DuringWork = [&](const std::function<WorkProgress()>& progress) {
    during = true;
    shown = progress;
    EXPECT_TRUE(window_->Form().IsReading());
    EXPECT_EQ(Utf8(progress().Text), "「window_od.csv」（" + std::to_string(QFileInfo(Data("window_od.csv")).size()) +
                                         " バイト）を読み込んでいます…");
    EXPECT_EQ(progress().Percent, -1);  // the read has not begun
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Data("window_groups.csv"))});
    QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
  };
  // Once the read is over, the share is the whole, not a multiple of it.
  int after = -1;
  platform_.AfterWork = [&] { after = shown().Percent; };
  platform_.Answers.push_back(Data("window_od.csv"));
  Trigger("actReadODFile");
  EXPECT_EQ(after, 100);
  EXPECT_TRUE(during);
  EXPECT_EQ(platform_.Runs, 1);
  EXPECT_FALSE(window_->Form().IsReading());
  EXPECT_EQ(window_->Form().Store().DataSetCount(), 2);
  platform_.DuringWork = nullptr;
  window_->close();
  EXPECT_FALSE(window_->isVisible());
}

// The real responsive run, its thread and its progress box, over a real
// read: the work waits until the box is up and `act` (on this thread) has
// stopped the read one way or another, so that no timing decides the test.
class RealReadTest : public MainWindowTest {
 protected:
  void ReadStoppedBy(const std::function<void()>& act) {
    std::promise<void> acted;
    std::shared_future<void> actedOnce = acted.get_future().share();
    bool done = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (done || widget->objectName() != QLatin1String(kProgressBoxName) || !widget->isVisible()) continue;
        done = true;
        act();
        acted.set_value();
      }
    });
    watch.start(20);
    platform_.RunInstead = [&](QWidget* owner, const std::function<void()>& work,
                               const std::function<WorkProgress()>& progress, const std::function<void()>& stop) {
      RunResponsively(
          owner,
          [&] {
            // Should the box never come (or the act not stop it), the read
            // goes on after a while and the test fails on what it gives.
            actedOnce.wait_for(std::chrono::seconds(20));
            work();
          },
          progress, stop);
    };
    platform_.Answers.push_back(Data("window_od.csv"));
    Trigger("actReadODFile");
    EXPECT_TRUE(done);
    EXPECT_FALSE(window_->Form().IsReading());
    // Emptied and forgotten as after a failed read, and nothing to say.
    EXPECT_EQ(window_->Form().Store().DataSetCount(), 0);
    EXPECT_TRUE(FileLabel(*window_, "lblODFileName").isEmpty());
    EXPECT_FALSE(Find<QPushButton>("cmdShowFile(0)")->isEnabled());
    EXPECT_TRUE(platform_.Messages.empty());
  }
};

TEST_F(RealReadTest, StopOnTheProgressBoxEndsTheRead) {
  ReadStoppedBy([&] {
    QWidget* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String(kProgressBoxName) && widget->isVisible()) box = widget;
    }
    auto* stop = box->findChild<QPushButton*>(QString::fromLatin1(kStopButtonName));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(Utf8(stop->text()), "中止");
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isEnabled());  // asked once; the box stays until the read has ended
  });
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(RealReadTest, ClosingTheWindowDuringAReadStopsItAndCloses) {
  ReadStoppedBy([&] {
    window_->close();
    EXPECT_TRUE(window_->isVisible());  // not before the read has ended
  });
  QCoreApplication::processEvents();
  EXPECT_FALSE(window_->isVisible());
}

#ifdef CORVANE_TEST_OMX
// An HDF5 filter that leaves the bytes as they are but holds the reader at
// each chunk it decodes until the test lets it go, so that the test acts in
// the middle of an OMX read, after its first chunk, whatever the timing.
struct ChunkGate {
  static constexpr H5Z_filter_t kFilter = 300;  // among the ids HDF5 keeps for testing
  std::mutex Mutex;
  std::condition_variable Changed;
  int Decoded = 0;    // chunks the reader has come to
  bool Open = false;  // every chunk may pass
};
ChunkGate gate;

size_t HoldAtEachChunk(unsigned flags, size_t, const unsigned[], size_t bytes, size_t*, void**) {
  if ((flags & H5Z_FLAG_REVERSE) == 0) return bytes;  // writing
  std::unique_lock lock(gate.Mutex);
  ++gate.Decoded;
  gate.Changed.notify_all();
  gate.Changed.wait_for(lock, std::chrono::seconds(20), [] { return gate.Open; });
  return bytes;
}

// An OMX file of one n × n int32 matrix in two chunks that pass the gate.
void WriteGatedOmx(const std::string& path, hsize_t n) {
  const H5Z_class2_t filter = {H5Z_CLASS_T_VERS, ChunkGate::kFilter, 1, 1, "corvane test gate", nullptr, nullptr,
                               HoldAtEachChunk};
  ASSERT_GE(H5Zregister(&filter), 0);
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  testing_support::WriteOmxAttributes(file, {static_cast<long long>(n), static_cast<long long>(n)});
  const hid_t data = H5Gcreate2(file, "data", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hsize_t dims[2] = {n, n}, chunk[2] = {n / 2, n};
  const hid_t space = H5Screate_simple(2, dims, nullptr);
  const hid_t layout = H5Pcreate(H5P_DATASET_CREATE);
  H5Pset_chunk(layout, 2, chunk);
  H5Pset_filter(layout, ChunkGate::kFilter, H5Z_FLAG_MANDATORY, 0, nullptr);
  const hid_t matrix = H5Dcreate2(data, "m", H5T_STD_I32LE, space, H5P_DEFAULT, layout, H5P_DEFAULT);
  std::vector<int> values(static_cast<size_t>(n * n), 7);
  const herr_t written = H5Dwrite(matrix, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Dclose(matrix), H5Pclose(layout), H5Sclose(space), H5Gclose(data);
  ASSERT_GE(written, 0);
  ASSERT_GE(H5Fclose(file), 0);
}

// The window reads an OMX file as it reads the others: its progress counts
// HDF5's reads, and 「中止」 ends the read at HDF5's next read, with the
// store emptied as for a failed read and the window as usable as before.
TEST_F(MainWindowTest, StopDuringAnOmxReadEndsItAtTheNextChunk) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("gated.omx"));
  ASSERT_NO_FATAL_FAILURE(WriteGatedOmx(path.toStdString(), 64));
  gate.Decoded = 0;
  gate.Open = false;
  WorkProgress midway;
  platform_.RunInstead = [&](QWidget*, const std::function<void()>& work, const std::function<WorkProgress()>& progress,
                             const std::function<void()>& stop) {
    std::thread reader(work);
    {
      std::unique_lock lock(gate.Mutex);
      EXPECT_TRUE(gate.Changed.wait_for(lock, std::chrono::seconds(20), [] { return gate.Decoded > 0; }));
    }
    midway = progress();
    stop();
    {
      const std::lock_guard lock(gate.Mutex);
      gate.Open = true;
    }
    gate.Changed.notify_all();
    reader.join();
  };
  platform_.Answers.push_back(path);
  Trigger("actReadODFile");
  // The first chunk read, the second not: somewhere between.
  EXPECT_GT(midway.Percent, 0);
  EXPECT_LT(midway.Percent, 100);
  EXPECT_EQ(gate.Decoded, 1);
  EXPECT_FALSE(window_->Form().IsReading());
  EXPECT_EQ(window_->Form().Store().DataSetCount(), 0);
  EXPECT_TRUE(FileLabel(*window_, "lblODFileName").isEmpty());
  EXPECT_FALSE(Find<QPushButton>("cmdShowFile(0)")->isEnabled());
  EXPECT_TRUE(platform_.Messages.empty());
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);

  // Read again and not stopped, the same file is read whole.
  platform_.RunInstead = nullptr;
  platform_.Answers.push_back(path);
  Trigger("actReadODFile");
  EXPECT_EQ(gate.Decoded, 3);
  EXPECT_EQ(window_->Form().Store().DataSetCount(), 1);
  EXPECT_EQ(FileLabel(*window_, "lblODFileName"), path);
  EXPECT_TRUE(platform_.Messages.empty());
}
#endif

// The finder ticks what it finds, and only that, in the lists themselves.
TEST_F(MainWindowTest, FinderTicksTheMatches) {
  using Rows = std::vector<int>;
  const struct {
    const char* name;
    const char* query;
    std::vector<int> chosen;  // rows of the match list chosen; none: all matches
    const char* button;
    Rows originZones, originGroups, destZones, destGroups;
  } rows[] = {
      {"full-width, lower case finds a zone", "ｂ", {}, "cmdTickOrigin", {1}, {}, {}, {}},
      {"a group by part of its name", "北", {}, "cmdTickDestination", {}, {}, {}, {0}},
      {"nothing found: nothing ticked", "Z", {}, "cmdTickOrigin", {}, {}, {}, {}},
      {"no query: no matches", "", {}, "cmdTickOrigin", {}, {}, {}, {}},
      {"every match: zones and groups", "部", {}, "cmdTickOrigin", {}, {0, 1}, {}, {}},
      {"only the chosen match", "部", {1}, "cmdTickOrigin", {}, {1}, {}, {}},
  };
  ZoneFinder* finder = OpenFinderOnBothFiles();
  ASSERT_NE(finder, nullptr);
  auto* matches = finder->findChild<QTreeView*>(QStringLiteral("lstMatches"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int list = 0; list < 4; ++list) Click(("cmdClear(" + std::to_string(list) + ")").c_str());
    finder->SetQuery(QString::fromUtf8(row.query));
    for (int chosen : row.chosen) ChooseRow(matches, chosen);
    auto* button = finder->findChild<QPushButton*>(QString::fromUtf8(row.button));
    if (button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(TickedRows(*window_, "lstOrigin(0)"), row.originZones);
    EXPECT_EQ(TickedRows(*window_, "lstOrigin(1)"), row.originGroups);
    EXPECT_EQ(TickedRows(*window_, "lstDestination(0)"), row.destZones);
    EXPECT_EQ(TickedRows(*window_, "lstDestination(1)"), row.destGroups);
  }

  // チェックを外す unticks the matches on both sides and nothing else.
  TickEntry("lstOrigin(0)", 0);
  TickEntry("lstOrigin(0)", 2);
  TickEntry("lstDestination(0)", 2);
  finder->SetQuery(QStringLiteral("c"));
  QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdUntick")), Qt::LeftButton);
  EXPECT_EQ(TickedRows(*window_, "lstOrigin(0)"), Rows{0});
  EXPECT_TRUE(TickedRows(*window_, "lstDestination(0)").empty());
}

// Each search starts with nothing chosen; the buttons act on every match
// shown, or on the chosen rows, and say which; the kind switch filters;
// Ctrl+F puts the keyboard in the field with its text selected; a row's
// own boxes tick it.
TEST_F(MainWindowTest, FinderActsOnWhatItSaysItActsOn) {
  ZoneFinder* finder = OpenFinderOnBothFiles();
  ASSERT_NE(finder, nullptr);
  auto* query = finder->findChild<QLineEdit*>(QStringLiteral("txtQuery"));
  auto* matches = finder->findChild<QTreeView*>(QStringLiteral("lstMatches"));
  auto* tickOrigins = finder->findChild<QPushButton*>(QStringLiteral("cmdTickOrigin"));
  auto* untick = finder->findChild<QPushButton*>(QStringLiteral("cmdUntick"));
  const auto caption = [](const QPushButton* button) { return Utf8(button->text()); };

  finder->SetQuery(QStringLiteral("部"));  // both groups
  EXPECT_EQ(caption(tickOrigins), "表示中の 2 件を発地にチェック");
  EXPECT_EQ(caption(untick), "表示中の 2 件のチェックを外す");
  ChooseRow(matches, 1);
  EXPECT_EQ(caption(tickOrigins), "選択した 1 件を発地にチェック");
  EXPECT_EQ(caption(untick), "選択した 1 件のチェックを外す");
  // A new search drops the choice, even where the chosen row matches again.
  finder->SetQuery(QStringLiteral("南"));
  finder->SetQuery(QStringLiteral("部"));
  EXPECT_TRUE(matches->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(caption(tickOrigins), "表示中の 2 件を発地にチェック");
  QTest::mouseClick(tickOrigins, Qt::LeftButton);
  EXPECT_EQ(TickedRows(*window_, "lstOrigin(1)"), (std::vector<int>{0, 1}));

  // 地区／グループ／両方.
  finder->SetQuery(QStringLiteral("B"));  // zone B only
  EXPECT_EQ(matches->model()->rowCount(), 1);
  finder->findChild<QRadioButton*>(QStringLiteral("optKind(1)"))->click();
  EXPECT_EQ(matches->model()->rowCount(), 0);
  EXPECT_EQ(Utf8(finder->findChild<QLabel*>(QStringLiteral("lblMatchCount"))->text()), "見つかりませんでした。");
  finder->findChild<QRadioButton*>(QStringLiteral("optKind(0)"))->click();
  ASSERT_EQ(matches->model()->rowCount(), 1);

  // The row's 着地 box ticks zone B as a destination.
  matches->model()->setData(matches->model()->index(0, 3), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(TickedRows(*window_, "lstDestination(0)"), std::vector<int>{1});
  EXPECT_FALSE(matches->header()->sectionsClickable());

  // Ctrl+F again: the field has the keyboard and its text is selected.
  Trigger("actFindZones");
  EXPECT_EQ(Utf8(query->selectedText()), "B");
  // The ticked lists start folded.
  QTest::qWait(0);
  const auto* ticked = finder->findChild<QTreeView*>(QStringLiteral("lstTicked"));
  EXPECT_FALSE(ticked->isExpanded(ticked->model()->index(1, 0)));
}

// A tick changed while the same search is shown keeps the rows chosen and
// shows the new tick in the row's box.
TEST_F(MainWindowTest, FinderKeepsTheChoiceWhenTicksChange) {
  ZoneFinder* finder = OpenFinderOnBothFiles();
  ASSERT_NE(finder, nullptr);
  auto* matches = finder->findChild<QTreeView*>(QStringLiteral("lstMatches"));
  finder->SetQuery(QStringLiteral("部"));  // both groups
  ChooseRow(matches, 1);
  TickEntry("lstOrigin(1)", 0);
  QTest::qWait(0);
  const QModelIndexList chosen = matches->selectionModel()->selectedRows();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0].row(), 1);
  EXPECT_EQ(matches->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(Utf8(finder->findChild<QPushButton*>(QStringLiteral("cmdTickOrigin"))->text()), "選択した 1 件を発地にチェック");
}

// However far down a tick is, the finder shows it, with the count per list.
TEST_F(MainWindowTest, FinderListsWhatIsTicked) {
  platform_.Answers.push_back(Data("window_od.csv"));
  Click("cmdReadODFile");
  Trigger("actFindZones");
  TickEntry("lstOrigin(0)", 3);
  TickEntry("lstOrigin(0)", 1);
  TickEntry("lstDestination(0)", 2);
  QTest::qWait(0);  // the finder catches up once for all the ticks
  const QAbstractItemModel* ticked = window_->Finder()->findChild<QTreeView*>(QStringLiteral("lstTicked"))->model();
  ASSERT_EQ(ticked->rowCount(), 4);
  const struct {
    const char* heading;
    QStringList names;
  } expected[] = {{"発地・地区名（2 件）", {"B", "D"}},
                  {"発地・グループ名（0 件）", {}},
                  {"着地・地区名（1 件）", {"C"}},
                  {"着地・グループ名（0 件）", {}}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QModelIndex heading = ticked->index(i, 0);
    EXPECT_EQ(Utf8(heading.data().toString()), expected[i].heading);
    QStringList names;
    for (int c = 0; c < ticked->rowCount(heading); ++c) names << ticked->index(c, 0, heading).data().toString();
    EXPECT_EQ(names, expected[i].names);
  }
  // A refill leaves nothing ticked, and the finder says so.
  platform_.Answers.push_back(Data("window_od.csv"));
  Click("cmdReadODFile");
  QTest::qWait(0);
  EXPECT_EQ(Utf8(ticked->index(0, 0).data().toString()), "発地・地区名（0 件）");
}

// A window larger than the screen's free area takes that area, its
// contents scrolling; it is placed inside the area, title bar and all, and
// the smaller windows open beside it, within the screen.
TEST(WindowPlacement, FitsTheScreenAndOpensBeside) {
  // 1366 × 768 at 150 %: 910 × 512 free, less a task bar.
  const QRect small(0, 0, 910, 480);
  const QSize frame(8, 36);
  EXPECT_EQ(FittedSize(QSize(692, 600), QSize(1912, 1000), 16), QSize(692, 600));  // room enough: as it is
  EXPECT_EQ(FittedSize(QSize(692, 600), small.size() - frame, 16), QSize(692 + 16, 480 - 36));
  EXPECT_EQ(FittedSize(QSize(1200, 300), QSize(902, 444), 16), QSize(902, 316));
  EXPECT_EQ(CentredPosition(QRect(0, 0, 1920, 1040), QSize(700, 636)), QPoint(610, 202));
  EXPECT_EQ(CentredPosition(small, QSize(910, 480)), QPoint(0, 0));  // never above the area
  EXPECT_EQ(CentredPosition(QRect(0, 30, 800, 600), QSize(900, 700)), QPoint(0, 30));

  const QRect area(0, 0, 1920, 1040);
  const struct {
    const char* name;
    QRect main;
    QSize frame;
    QPoint at;
  } rows[] = {
      {"to the right", QRect(100, 100, 700, 640), QSize(420, 520), QPoint(808, 100)},
      {"to the left when the right has no room", QRect(1200, 100, 700, 640), QSize(420, 520), QPoint(772, 100)},
      {"the side with more room, inside the screen", QRect(400, 0, 700, 640), QSize(1500, 600), QPoint(420, 0)},
      {"kept inside from the bottom", QRect(100, 800, 700, 200), QSize(420, 520), QPoint(808, 520)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BesidePosition(row.main, row.frame, area), row.at);
  }
}

// Folding can change a text's length: the five characters of ｶﾞｲﾄﾞ become three, as each voiced
// mark joins its kana, and the single sign Ⅱ becomes ii. A position in the folded text is
// therefore not a position in the original.
TEST(FoldForSearch, MeetsWidthAndCase) {
  const struct {
    const char* text;
    const char* folded;
  } rows[] = {
      {"ＡＢＣ", "abc"},          // full-width letters
      {"ｶﾞｲﾄﾞ", "ガイド"},        // half-width kana with a voiced mark
      {"１２３区", "123区"},      // full-width digits
      {"第Ⅱ地区", "第ii地区"},    // a roman numeral sign
      {"中央区", "中央区"},        // unchanged
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Utf8(FoldForSearch(QString::fromUtf8(row.text))), row.folded);
  }
}

TEST(CellBlockModel, PassesTheModelTester) {
  EnsureApplication();
  // Two tables; a short line, a lone LF inside a cell, and a long heading.
  const QString longHeading(250, u'長');
  const auto cells = std::make_shared<const ReportCells>(QStringLiteral("\tA\t") + longHeading +
                                                         QStringLiteral("\r\nH1\t-3\t12345\r\nH2\r\n\r\nX\tB\r\nP\nQ\t1\r\n"));
  ASSERT_EQ(cells->Blocks().size(), 2u);
  CellBlockModel first(cells, 0, true);
  QAbstractItemModelTester tester(&first, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(first.rowCount(), 2);
  EXPECT_EQ(first.columnCount(), 2);
  EXPECT_EQ(first.index(1, 0).data().toString(), QString());  // a short line's missing cell
  EXPECT_EQ(first.index(0, 1).data().toString(), QStringLiteral("12,345"));
  EXPECT_EQ(first.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  const QString shown = first.headerData(1, Qt::Horizontal).toString();
  EXPECT_EQ(shown.size(), kShownCellChars);
  EXPECT_TRUE(shown.endsWith(u'…'));
  EXPECT_EQ(first.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), longHeading);
  EXPECT_TRUE(first.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
  CellBlockModel second(cells, 1, true);
  EXPECT_EQ(Utf8(second.Corner().toString()), "X");
  EXPECT_EQ(Utf8(second.headerData(0, Qt::Vertical).toString()), "P\nQ");
  EXPECT_EQ(second.index(0, 0).data().toString(), QStringLiteral("1"));
}

TEST(ShownCell, GroupsTheWholePartOfNumbers) {
  const struct {
    const char* cell;
    const char* shown;
    bool number;  // set to the right
  } rows[] = {{"0", "0", true}, {"999", "999", true}, {"1000", "1,000", true}, {"-1000", "-1,000", true},
              {"-100", "-100", true}, {"123456789", "123,456,789", true}, {"12.5", "12.5", true},
              // Decimals kept: the whole part grouped, the decimals as written.
              {"1234.50", "1,234.50", true}, {"-1234567.125", "-1,234,567.125", true}, {"999.000", "999.000", true},
              {"-", "-", false}, {"1,000", "1,000", false}, {"中央区", "中央区", false}, {"1.2.3", "1.2.3", false},
              {"12.", "12.", false}, {".5", ".5", false}, {"－", "－", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cell);
    EXPECT_EQ(Utf8(ShownCell(QString::fromUtf8(row.cell))), row.shown);
    EXPECT_EQ(IsPlainNumber(QString::fromUtf8(row.cell)), row.number);
  }
}

}  // namespace
}  // namespace corvane
