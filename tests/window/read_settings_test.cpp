// 「読み込み設定」: the long table's first lines with the guess of each
// column's role, changed by the user, and the window's read by that choice,
// kept for the file among the recent files; an OMX file's lookups and
// matrices, as h5py writes them, chosen the same way; and the menu item
// that opens the dialog again for the file loaded.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_platform.h"
#include "file_choice.h"
#include "check_list.h"
#include "core/formats/omx_file.h"
#include "frm_od.h"
#include "main_window.h"
#include "read_settings_dialog.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;

// A title line over a table of code and name columns: 13101→13102 5,
// 13102→13101 7, 13101 within itself 1.
constexpr char kTable[] =
    "令和2年 OD表\r\n"
    "発地コード,発地名,着地コード,着地名,トリップ数\r\n"
    "13101,千代田区,13102,中央区,5\r\n"
    "13102,中央区,13101,千代田区,7\r\n"
    "13101,千代田区,13101,千代田区,1\r\n";

QString WriteTable(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("od.csv"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kTable);
  return path;
}

std::vector<std::string> Roles(const ReadSettingsDialog& dialog) {
  std::vector<std::string> roles;
  for (int c = 0; dialog.RoleBox(c) != nullptr; ++c) roles.push_back(Utf8(dialog.RoleBox(c)->currentText()));
  return roles;
}

// Gives column `c` the role of that caption, as the user's choice in its drop-down does.
void GiveRole(ReadSettingsDialog& dialog, int c, const char* role) {
  QComboBox* box = dialog.RoleBox(c);
  const int index = box->findText(QString::fromUtf8(role));
  ASSERT_GE(index, 0) << role;
  box->setCurrentIndex(index);
  emit box->activated(index);
}

QString Counts(const ReadSettingsDialog& dialog) {
  return dialog.findChild<QLabel*>(QStringLiteral("lblReadSettingsCounts"))->text();
}

bool CanRead(const ReadSettingsDialog& dialog) {
  return dialog.findChild<QPushButton*>(QStringLiteral("cmdReadSettingsOk"))->isEnabled();
}

// Origin and destination swapped, as for a table whose headings were the wrong way round.
void SwapSides(ReadSettingsDialog& dialog) {
  GiveRole(dialog, 0, "着地");
  // No origin now: said so, and nothing to read.
  EXPECT_FALSE(CanRead(dialog));
  EXPECT_NE(Utf8(Counts(dialog)).find("発地"), std::string::npos) << Utf8(Counts(dialog));
  EXPECT_EQ(Roles(dialog), (std::vector<std::string>{"着地", "発地名", "使わない", "着地名", "値"}));
  GiveRole(dialog, 2, "発地");
}

// The test platform's answer to the dialog: the sides swapped, and read.
void SwapSidesWhenAsked(testing::FakePlatform& platform) {
  platform.DialogAnswer = [](QDialog& dialog) {
    SwapSides(dynamic_cast<ReadSettingsDialog&>(dialog));
    return true;
  };
}

TEST(ReadSettingsDialogTest, ShowsTheGuessAndReadsTheChoice) {
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ReadSettingsDialog dialog(WriteTable(dir), ODInputChoice());
  // The guess: the header under the title, code columns as the zones and
  // the names as their labels.
  EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("spnHeaderLine"))->value(), 2);
  EXPECT_EQ(Roles(dialog), (std::vector<std::string>{"発地", "発地名", "着地", "着地名", "値"}));
  EXPECT_EQ(Utf8(Counts(dialog)), "先頭 5 行では地区 2 個、データセット 1 個になります。");
  auto* lines = dialog.findChild<QTableWidget*>(QStringLiteral("tblReadSettingsLines"));
  EXPECT_EQ(lines->rowCount(), 6);  // the drop-downs, then the five lines
  EXPECT_EQ(Utf8(lines->item(3, 1)->text()), "千代田区");
  // Untouched, the choice is the reader's own guess.
  EXPECT_TRUE(dialog.Chosen().Columns.Empty());
  EXPECT_EQ(dialog.Chosen().Format, ODFormat::Long);

  SwapSides(dialog);
  EXPECT_TRUE(CanRead(dialog));
  EXPECT_EQ(Roles(dialog), (std::vector<std::string>{"着地", "発地名", "発地", "着地名", "値"}));
  const LongColumnChoice chosen = dialog.Chosen().Columns;
  EXPECT_EQ(chosen.Origin, "着地コード");
  EXPECT_EQ(chosen.Destination, "発地コード");
  EXPECT_EQ(chosen.HeaderLine, 2);
  EXPECT_EQ(chosen.Values, std::vector<std::string>{"トリップ数"});

  // The title line as the header: too narrow to read, said so, and the
  // columns guessed afresh when the right line is chosen again.
  auto* header = dialog.findChild<QSpinBox*>(QStringLiteral("spnHeaderLine"));
  header->setValue(1);
  EXPECT_FALSE(CanRead(dialog));
  header->setValue(2);
  EXPECT_TRUE(CanRead(dialog));
  EXPECT_EQ(Roles(dialog), (std::vector<std::string>{"発地", "発地名", "着地", "着地名", "値"}));
}

class ReadSettingsWindowTest : public testing::ShownWindowTest<FrmOD> {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }
  // The flow from `from` to `to` in the first data set.
  int32_t Flow(const char* from, const char* to) const {
    const ODStore& store = window_->Store();
    const DataSetInfo& d = store.DataSets.at(0);
    int32_t r = -1, c = -1;
    for (int32_t k = 0; k < d.RowCount; ++k) {
      if (store.RowNames[static_cast<size_t>(d.RowNameStart + k)] == from) r = k;
      if (store.ColNames[static_cast<size_t>(d.ColNameStart + k)] == to) c = k;
    }
    return r < 0 || c < 0 ? -1 : store.Cell(d, r, c);
  }
  void ReadOD(const QString& path, int filter) {
    platform_.Answers.push_back(path);
    platform_.FilterAnswer = filter;
    QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  }
};

TEST_F(ReadSettingsWindowTest, LongTableEntryAndOfferReadAsChosenAndRecentFilesKeepIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = WriteTable(dir);
  SwapSidesWhenAsked(platform_);
  // The file dialog's long-table entry opens it.
  ReadOD(table, 2);
  ASSERT_EQ(platform_.DialogsRun, std::vector<QString>{QStringLiteral("readSettingsDialog")});
  ASSERT_EQ(platform_.Messages.size(), 1u);  // the title line skipped, and read
  EXPECT_EQ(platform_.Messages[0].Style, MessageStyle::Plain);
  EXPECT_EQ(Flow("13102", "13101"), 5);
  EXPECT_EQ(Flow("13101", "13102"), 7);

  // Cancelled there, the file choice is cancelled: nothing changes.
  platform_.DialogAnswer = [](QDialog&) { return false; };
  ReadOD(dir.filePath(QStringLiteral("other.csv")), 2);
  EXPECT_EQ(HiddenValue(Find<QLabel>("lblODFileName")), table);
  EXPECT_EQ(Flow("13102", "13101"), 5);

  // From the recent files: read as chosen, without asking again.
  platform_.DialogsRun.clear();
  window_->ReadODFileAt(dir.filePath(QStringLiteral("nothing-here.csv")));
  ASSERT_TRUE(window_->ReadRecentFile(FileKind::ODMatrix, table));
  EXPECT_TRUE(platform_.DialogsRun.empty());
  EXPECT_EQ(Flow("13102", "13101"), 5);

  // The csv entry: a matrix read fails, the offer taken opens the dialog;
  // cancelled there, the file is forgotten as when the offer is declined.
  platform_.Messages.clear();
  platform_.DialogsRun.clear();
  platform_.TakeAction = true;
  QFile plain(dir.filePath(QStringLiteral("plain.csv")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("origin,destination,trips\r\nA,B,1\r\nB,A,2\r\nA,A,3\r\n");
  plain.close();
  ReadOD(plain.fileName(), 0);
  EXPECT_EQ(platform_.DialogsRun, std::vector<QString>{QStringLiteral("readSettingsDialog")});
  EXPECT_TRUE(HiddenValue(Find<QLabel>("lblODFileName")).isEmpty());
}

// The OMX files h5py writes (tests/omx_contents_files.py): ordered.omx has
// 3 zones, the lookups zone_names (101, 7, 30000), short (2 entries) and
// taz (1, 2, 3), and the matrices zeta, alpha, small (2 × 2) and words (text).
QString WriteOmxFiles(const QTemporaryDir& dir) {
#ifdef CORVANE_OMX_FILES_SCRIPT
  const std::string command = std::string("\"") + CORVANE_OUTSIDE_PYTHON + "\" \"" + CORVANE_OMX_FILES_SCRIPT + "\" \"" +
                              dir.path().toStdString() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << "h5py did not write the files";
#endif
  return dir.filePath(QStringLiteral("ordered.omx"));
}

QStringList Lookups(const ReadSettingsDialog& dialog) {
  auto* box = dialog.findChild<QComboBox*>(QStringLiteral("cboOmxLookup"));
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

// The matrices as listed, each with ✓ when ticked and ✗ when it cannot be.
QStringList Matrices(const ReadSettingsDialog& dialog) {
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstOmxMatrices"));
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    const QString mark = (item->flags() & Qt::ItemIsUserCheckable) == 0 ? QStringLiteral("✗")
                         : item->checkState() == Qt::Checked           ? QStringLiteral("✓")
                                                                       : QString();
    texts << mark + item->text();
  }
  return texts;
}

void TickMatrix(ReadSettingsDialog& dialog, int row, bool ticked) {
  dialog.findChild<QListWidget*>(QStringLiteral("lstOmxMatrices"))->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void ChooseLookup(ReadSettingsDialog& dialog, const QString& starting) {
  auto* box = dialog.findChild<QComboBox*>(QStringLiteral("cboOmxLookup"));
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i).startsWith(starting)) box->setCurrentIndex(i);
  }
}

// The matrix at `row` moved up by its button.
void MoveUp(ReadSettingsDialog& dialog, int row) {
  dialog.findChild<QListWidget*>(QStringLiteral("lstOmxMatrices"))->setCurrentRow(row);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOmxMatrixUp")), Qt::LeftButton);
}

TEST(ReadSettingsDialogTest, ListsTheOmxFilesLookupsAndMatricesAndReadsTheChoice) {
  if (!OmxAvailable()) GTEST_SKIP() << "built without HDF5";
  EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ReadSettingsDialog dialog(WriteOmxFiles(dir), ODInputChoice());
  ASSERT_TRUE(dialog.ForOmx());
  // The lookups that fit, with their first names, first; the one that does
  // not cannot be chosen. The matrices that cannot be read are not ticked,
  // so that the file reads at all.
  EXPECT_EQ(Lookups(dialog), (QStringList{"zone_names（101, 7, 30000 …）", "taz（1, 2, 3 …）",
                                          "short（長さ 2、行列の大きさと違うため使えません）"}));
  EXPECT_EQ(Matrices(dialog), (QStringList{"✓zeta", "✓alpha", "✗small（数値の行列でないか大きさが違うため読めません）",
                                           "✗words（数値の行列でないか大きさが違うため読めません）"}));
  // alpha is of floats, which may hold a value the read leaves it out for.
  EXPECT_EQ(Utf8(Counts(dialog)), "地区 3 個、データセット 2 個（読めない値を含む行列は除きます）になります。");
  EXPECT_TRUE(CanRead(dialog));
  EXPECT_EQ(dialog.Chosen().Omx.Lookup, "");  // the reader's own choice
  EXPECT_EQ(dialog.Chosen().Omx.Matrices, (std::vector<std::string>{"zeta", "alpha"}));

  ChooseLookup(dialog, QStringLiteral("taz"));
  MoveUp(dialog, 1);
  TickMatrix(dialog, 1, false);
  EXPECT_EQ(Matrices(dialog).mid(0, 2), (QStringList{"✓alpha", "zeta"}));
  EXPECT_EQ(Utf8(Counts(dialog)), "地区 3 個、データセット 1 個（読めない値を含む行列は除きます）になります。");
  EXPECT_EQ(dialog.Chosen().Omx.Lookup, "taz");
  EXPECT_EQ(dialog.Chosen().Omx.Matrices, std::vector<std::string>{"alpha"});
  // Nothing ticked: nothing to read, and said so.
  TickMatrix(dialog, 0, false);
  EXPECT_FALSE(CanRead(dialog));
  EXPECT_EQ(Utf8(Counts(dialog)), "読み込む行列を 1 つ以上チェックしてください。");

  // Opened again on that choice, the dialog starts from it.
  ODInputChoice current;
  current.Omx = {"taz", {"alpha", "zeta"}};
  ReadSettingsDialog again(dir.filePath(QStringLiteral("ordered.omx")), current);
  EXPECT_TRUE(Lookups(again).value(again.findChild<QComboBox*>(QStringLiteral("cboOmxLookup"))->currentIndex()).startsWith("taz"));
  EXPECT_EQ(Matrices(again).mid(0, 2), (QStringList{"✓alpha", "✓zeta"}));
  EXPECT_EQ(again.Chosen().Omx.Matrices, (std::vector<std::string>{"alpha", "zeta"}));
  // zeta alone, of int32: every value reads.
  TickMatrix(again, 0, false);
  EXPECT_EQ(Utf8(Counts(again)), "地区 3 個、データセット 1 個になります。");
}

class ReadSettingsMenuTest : public testing::ShownWindowTest<MainWindow> {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }
  void ReadOD(const QString& path, int filter) {
    platform_.Answers.push_back(path);
    platform_.FilterAnswer = filter;
    QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  }
  // 「読み込み設定…」 as the ファイル menu shows it.
  QAction* Item() {
    emit Find<QMenu>("mnuFile")->aboutToShow();
    return Find<QAction>("actReadSettings");
  }
  std::vector<std::string> DataSetNames() const {
    std::vector<std::string> names;
    for (const DataSetInfo& info : window_->Form().Store().DataSets) names.push_back(info.Name);
    return names;
  }
  std::vector<std::string> Ticked(const char* list) const {
    std::vector<std::string> texts;
    const CheckListModel& entries = Find<CheckList>(list)->Entries();
    for (const int row : entries.TickedRows()) texts.push_back(Utf8(entries.Text(row)));
    return texts;
  }
};

TEST_F(ReadSettingsMenuTest, OmxEntryAsksAndTheMenuItemReadsAgainWithTheTicksKept) {
  if (!OmxAvailable()) GTEST_SKIP() << "built without HDF5";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString omx = WriteOmxFiles(dir);
  EXPECT_FALSE(Item()->isEnabled());  // nothing loaded

  // As it stands the file does not read (a matrix is not of its size): the
  // dialog is offered, and declined, the file is forgotten.
  ReadOD(omx, 0);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Action), "読み込み設定を開く");
  EXPECT_TRUE(Utf8(platform_.Messages[0].Text).starts_with("OMX ファイルとして読み込めません。")) << Utf8(platform_.Messages[0].Text);
  EXPECT_TRUE(platform_.DialogsRun.empty());
  EXPECT_TRUE(HiddenValue(Find<QLabel>("lblODFileName")).isEmpty());

  // The OMX entry of the file dialog opens the dialog; read as chosen there.
  platform_.DialogAnswer = [](QDialog& dialog) {
    auto& settings = dynamic_cast<ReadSettingsDialog&>(dialog);
    ChooseLookup(settings, QStringLiteral("taz"));
    MoveUp(settings, 1);
    return true;
  };
  ReadOD(omx, 1);
  ASSERT_EQ(platform_.DialogsRun, std::vector<QString>{QStringLiteral("readSettingsDialog")});
  EXPECT_EQ(DataSetNames(), (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_EQ(Find<CheckList>("lstOrigin(0)")->Entries().Texts(), (QStringList{"1", "2", "3"}));

  // From the recent files: read as chosen, without asking again.
  platform_.DialogsRun.clear();
  ASSERT_TRUE(window_->Form().ReadRecentFile(FileKind::ODMatrix, omx));
  EXPECT_TRUE(platform_.DialogsRun.empty());
  EXPECT_EQ(DataSetNames(), (std::vector<std::string>{"alpha", "zeta"}));

  // The menu item: the dialog starts from the choice, and the file read
  // again as changed there keeps the ticks.
  Tick("lstOrigin(0)", {"2"});
  QStringList shownMatrices;
  platform_.DialogAnswer = [&shownMatrices](QDialog& dialog) {
    auto& settings = dynamic_cast<ReadSettingsDialog&>(dialog);
    shownMatrices = Matrices(settings).mid(0, 2);
    TickMatrix(settings, 0, false);
    return true;
  };
  ASSERT_TRUE(Item()->isEnabled());
  Item()->trigger();
  EXPECT_EQ(shownMatrices, (QStringList{"✓alpha", "✓zeta"}));
  EXPECT_EQ(DataSetNames(), std::vector<std::string>{"zeta"});
  EXPECT_EQ(Ticked("lstOrigin(0)"), std::vector<std::string>{"2"});
  // Cancelled there, nothing is read again.
  platform_.DialogAnswer = [](QDialog& dialog) {
    TickMatrix(dynamic_cast<ReadSettingsDialog&>(dialog), 1, true);
    return false;
  };
  Item()->trigger();
  EXPECT_EQ(DataSetNames(), std::vector<std::string>{"zeta"});
}

TEST_F(ReadSettingsMenuTest, MenuItemOpensTheLongTableAsReadAndNotForAMatrixFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = WriteTable(dir);
  SwapSidesWhenAsked(platform_);
  ReadOD(table, 2);
  ASSERT_EQ(DataSetNames().size(), 1u);
  std::vector<std::string> roles;
  platform_.DialogAnswer = [&roles](QDialog& dialog) {
    roles = Roles(dynamic_cast<ReadSettingsDialog&>(dialog));
    return false;
  };
  ASSERT_TRUE(Item()->isEnabled());
  Item()->trigger();
  EXPECT_EQ(roles, (std::vector<std::string>{"着地", "発地名", "発地", "着地名", "値"}));

  // A matrix file has nothing the dialog chooses.
  ReadOD(QString::fromUtf8(CORVANE_TEST_DATA_DIR "/window_od.csv"), 0);
  ASSERT_FALSE(HiddenValue(Find<QLabel>("lblODFileName")).isEmpty());
  EXPECT_FALSE(Item()->isEnabled());
}

}  // namespace
}  // namespace corvane
