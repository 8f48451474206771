// What a look at the real window found, held in place: long texts cut with
// a tooltip, check-box lists without a selection highlight, Tab entering
// the method pair at the selected option, refills starting at the top.
#include <memory>
#include <string>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "check_list.h"
#include "fake_platform.h"
#include "file_choice.h"
#include "frm_od.h"
#include "help_viewer.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::Utf8;
using testing::FakePlatform;

// Each test gets its own real window on a fake platform, with a temporary folder for the files it
// reads. Tests that need data write a matrix with WriteODFile, load it through the window's own
// button with ReadOD, and then inspect the widgets Find returns.
class WindowLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before any widget is made, so this comes ahead of the
    // window.
    EnsureApplication();
    ApplyDefaultFont();
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<FrmOD>(platform_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  // An OD matrix file of `zones` zones named by `name`, in a file named `fileName`.
  QString WriteODFile(const QString& fileName, int zones, const QString& name) {
    // With two zones and the name "Z%1" the file reads "D,Z0,Z1", then "Z0,1,1" and "Z1,1,1", each
    // line ended by CR LF. Nothing is quoted, so a name must hold no comma.
    QString header = QStringLiteral("D");
    QString body;
    for (int i = 0; i < zones; ++i) header += u',' + name.arg(i);
    for (int i = 0; i < zones; ++i) {
      body += name.arg(i);
      for (int j = 0; j < zones; ++j) body += QStringLiteral(",1");
      body += QStringLiteral("\r\n");
    }
    const QString path = dir_.filePath(fileName);
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when it goes out of scope on return, so the caller can read
    // it at once.
    file.write((header + QStringLiteral("\r\n") + body).toUtf8());
    return path;
  }
  template <typename T>
  T* Find(const char* name) const {
    T* widget = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void ReadOD(const QString& path) {
    // The answer must be queued before the click: the handler runs inside mouseClick and takes it
    // as the file chosen. Each read needs an answer of its own.
    platform_.Answers.push_back(path);
    QTest::mouseClick(Find<QAbstractButton>("cmdReadODFile"), Qt::LeftButton);
  }

  QTemporaryDir dir_;
  FakePlatform platform_;
  // Declared last, so the window is destroyed before the platform it was made with and before the
  // folder is removed.
  std::unique_ptr<FrmOD> window_;
};

TEST_F(WindowLookTest, LongNamesAreCutWithTheWholeTextAsTooltip) {
  const QString longName = QStringLiteral("平成三十年度パーソントリップ調査_現況OD表_全目的_全手段_最終版.csv");
  const QString path = WriteODFile(longName, 2, QStringLiteral("とても長い地区名の地区その%1（旧市街地区画整理事業区域内）"));
  ReadOD(path);
  const QLabel* label = Find<QLabel>("lblODFileName");
  EXPECT_TRUE(label->text().contains(QStringLiteral("…"))) << Utf8(label->text());
  EXPECT_TRUE(label->text().endsWith(QStringLiteral(".csv"))) << Utf8(label->text());  // cut in the middle
  EXPECT_EQ(label->toolTip(), QDir::toNativeSeparators(path));  // as the system writes paths
  EXPECT_EQ(HiddenValue(label), path);

  CheckList* list = Find<CheckList>("lstOrigin(0)");
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Zones are numbered from 0, so row 1 is the one whose name holds その1.
  const QRect entry = list->EntryRect(1);
  EXPECT_LE(entry.right(), list->viewport()->width());
  // Sending the help event directly asks for the tooltip at once, without hovering and waiting for
  // the delay.
  QHelpEvent help(QEvent::ToolTip, entry.center(), list->viewport()->mapToGlobal(entry.center()));
  QCoreApplication::sendEvent(list->viewport(), &help);
  EXPECT_EQ(Utf8(QToolTip::text()), "とても長い地区名の地区その1（旧市街地区画整理事業区域内）");
  // The tooltip is shared by the whole application and would otherwise outlive this window.
  QToolTip::hideText();
}

TEST_F(WindowLookTest, AClickTicksWithoutSelecting) {
  ReadOD(WriteODFile(QStringLiteral("od.csv"), 3, QStringLiteral("Z%1")));
  for (const char* name : {"lstOrigin(0)", "lstOrigin(1)", "lstDestination(0)", "lstDestination(1)"}) {
    EXPECT_EQ(Find<CheckList>(name)->selectionMode(), QAbstractItemView::NoSelection) << name;
  }
  CheckList* list = Find<CheckList>("lstOrigin(0)");
  const QRect entry = list->EntryRect(2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  EXPECT_TRUE(list->Entries().Ticked(2));
  EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(WindowLookTest, TabEntersTheMethodPairAtTheSelectedOption) {
  const struct {
    const char* name;
    const char* select;    // the option the user selects first
    const char* expected;  // where Tab enters the pair
  } rows[] = {
      {"method 1 (at start)", "optShori(1)", "optShori(1)"},
      {"method 0", "optShori(0)", "optShori(0)"},
  };
  window_->activateWindow();
  // Qt reports a focus widget only while one of its windows is active, and the loop below
  // dereferences it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Find<QRadioButton>(row.select)->setChecked(true);
    Find<QWidget>("lstOrigin(0)")->setFocus();
    // At most four Tabs are pressed, stopping at the first option reached. If the pair is never
    // reached, the check below fails and names the widget that has the focus instead.
    for (int step = 0; step < 4 && !QApplication::focusWidget()->objectName().startsWith(QStringLiteral("optShori"));
         ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(Utf8(QApplication::focusWidget()->objectName()), row.expected);
  }
}

TEST_F(WindowLookTest, EveryRefillStartsAtTheTop) {
  const QString path = WriteODFile(QStringLiteral("od.csv"), 60, QStringLiteral("Z%1"));
  ReadOD(path);
  const char* lists[] = {"lstOrigin(0)", "lstDestination(0)"};
  for (const char* name : lists) {
    Find<CheckList>(name)->scrollToBottom();
    // Proves that the list really scrolled; with too few zones the position would be 0 all along
    // and the last check would prove nothing.
    ASSERT_GT(Find<CheckList>(name)->verticalScrollBar()->value(), 0) << name;
  }
  ReadOD(path);
  for (const char* name : lists) EXPECT_EQ(Find<CheckList>(name)->verticalScrollBar()->value(), 0) << name;
}

// Without a desktop program for text files, 解説 says so and then shows the
// document in the program's own viewer; a missing document shows none.
TEST_F(WindowLookTest, HelpFallsBackToTheProgramsOwnViewer) {
  platform_.ProgramDir = dir_.path();
  // The desktop refuses from the start, yet the first click reports a missing file, so that check
  // comes before the refusal.
  platform_.DesktopAccepts = false;
  QTest::mouseClick(Find<QAbstractButton>("cmdHelp"), Qt::LeftButton);
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_EQ(Utf8(platform_.Messages[0].Text), "ファイルが見つかりません。");
  EXPECT_EQ(window_->findChild<QDialog*>(QString::fromLatin1(kHelpViewerName)), nullptr);

  QFile help(dir_.filePath(QStringLiteral("Corvaneの解説.txt")));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.write("Corvane の解説\n地区を探す…\n");
  help.close();
  QTest::mouseClick(Find<QAbstractButton>("cmdHelp"), Qt::LeftButton);
  // Messages add up over both clicks, so the second click's message is at index 1.
  ASSERT_EQ(platform_.Messages.size(), 2u);
  EXPECT_EQ(platform_.Messages[1].Style, MessageStyle::Error);
  EXPECT_EQ(Utf8(platform_.Messages[1].Text), "関連付けが指定されていません。");
  auto* viewer = window_->findChild<QDialog*>(QString::fromLatin1(kHelpViewerName));
  ASSERT_NE(viewer, nullptr);
  // The click has already returned while the viewer is open, so showing it does not block the
  // window's code.
  EXPECT_TRUE(viewer->isVisible());
  const auto* page = viewer->findChild<QPlainTextEdit*>();
  EXPECT_TRUE(page->isReadOnly());
  EXPECT_EQ(Utf8(page->toPlainText()), "Corvane の解説\n地区を探す…\n");
}

}  // namespace
}  // namespace corvane
