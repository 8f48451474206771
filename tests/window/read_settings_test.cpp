// 「読み込み設定」: the long table's first lines with the guess of each
// column's role, changed by the user, and the window's read by that choice,
// kept for the file among the recent files.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "file_choice.h"
#include "frm_od.h"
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
  platform_.DialogAnswer = [](QDialog& dialog) {
    SwapSides(dynamic_cast<ReadSettingsDialog&>(dialog));
    return true;
  };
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

}  // namespace
}  // namespace corvane
