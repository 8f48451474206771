// The window on Windows' own platform plugin, with a display (under Wine on
// an X server here): it starts and shows in a Japanese face, reads a file of
// a Japanese name in a Japanese folder, and its report reaches the Windows
// clipboard as `corvane-report matrix` writes it, read back through the
// system's own clipboard calls.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "../cli/process.h"
#include "fake_platform.h"
#include "file_choice.h"
#include "frm_od.h"
#include "main_window.h"
#include "qt_platform.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::Utf8;

const std::string kData = CORVANE_TEST_DATA_DIR;

// The clipboard's Unicode text as any other Windows program reads it.
// Another program may hold the clipboard open for a moment: a few tries.
std::optional<QString> WindowsClipboardText() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::OpenClipboard(nullptr)) {
      std::optional<QString> text;
      if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
          text = QString::fromWCharArray(chars);
          ::GlobalUnlock(data);
        }
      }
      ::CloseClipboard();
      return text;
    }
    QTest::qWait(50);
  }
  return std::nullopt;
}

class WindowsDesktopTest : public testing::ShownWindowTest<MainWindow> {
 protected:
  static void SetUpTestSuite() {
    // The system's plugin rather than the offscreen one the other tests use.
    qputenv("QT_QPA_PLATFORM", "windows");
    testing::EnsureApplication();
    ApplyDefaultFont();
  }
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    // A first window under Wine starts its desktop first: slow on a busy machine.
    ASSERT_NO_FATAL_FAILURE(ShowWindow(60000));
  }
};

TEST_F(WindowsDesktopTest, StartsAsAWindowOfTheSystemInAJapaneseFace) {
  const auto window = reinterpret_cast<HWND>(window_->winId());
  EXPECT_TRUE(::IsWindowVisible(window));
  wchar_t caption[64] = {};
  ::GetWindowTextW(window, caption, 64);
  EXPECT_EQ(QString::fromWCharArray(caption), window_->windowTitle());
  // On a screen with room the whole form shows, with no scroll bar.
  QTest::qWait(1000);  // after the window has been fitted to its frame, once told
  const auto* scroll = window_->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << window_->height() << " high for a form of "
                                                         << scroll->widget()->height();
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  // The face the fallback settles on draws Japanese: no empty boxes.
  const QString face = QFontInfo(Find<QPushButton>("cmdReadODFile")->font()).family();
  EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese)) << Utf8(face);
}

TEST_F(WindowsDesktopTest, ReadsAJapanesePathAndPutsTheReportOnTheWindowsClipboard) {
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/東京都市圏の調査-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const QString od = folder.filePath(QStringLiteral("平成30年ＯＤ表（全目的）.csv"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(kData + "/window_od.csv"), od));

  platform_.Answers.push_back(od);
  QTest::mouseClick(Find<QPushButton>("cmdReadODFile"), Qt::LeftButton);
  ASSERT_TRUE(platform_.Messages.empty()) << Utf8(platform_.Messages.front().Text);
  EXPECT_EQ(HiddenValue(Find<QLabel>("lblODFileName")), od);
  Find<QListWidget>("lstDataSet")->item(1)->setSelected(true);
  Tick("lstOrigin(0)", {"A", "B"});
  Tick("lstDestination(0)", {"C"});
  Find<QAction>("actODTable")->trigger();
  ASSERT_FALSE(platform_.Clipboard.isEmpty());

  // The program's own way to the clipboard, then another program's look.
  QtPlatform().SetClipboardText(platform_.Clipboard);
  const auto matrix = testing::RunReportTool({"matrix", "--od", Utf8(od), "--dataset-index", "1", "--origin-zone", "A",
                                              "--origin-zone", "B", "--dest-zone", "C"});
  ASSERT_EQ(matrix.exitCode, 0) << matrix.err;
  const std::optional<QString> text = WindowsClipboardText();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(Utf8(*text), matrix.out);
  EXPECT_TRUE(text->contains(QStringLiteral("\r\n")));
}

}  // namespace
}  // namespace corvane
