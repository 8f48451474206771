// Long work off the user-interface thread: the progress box after the
// delay, none for short work, and the work's failure handed back.
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/formats/od_reader.h"
#include "fake_platform.h"
#include "read_progress.h"
#include "responsive_run.h"

namespace corvane {
namespace {

using testing::EnsureApplication;

QWidget* VisibleProgressBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(kProgressBoxName) && widget->isVisible()) return widget;
  }
  return nullptr;
}

TEST(RunResponsively, LongWorkShowsTheProgressBoxAndRunsOnAnotherThread) {
  EnsureApplication();
  QWidget owner;
  owner.show();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread::id workThread;
  QString seenText;
  // The work lasts until the box has been seen (or, should it never come,
  // a long while), so the test depends on no timing of its own.
  QTimer watch;
  bool releasedOnce = false;
  const auto releaseOnce = [&] {
    if (releasedOnce) return;
    releasedOnce = true;
    release.set_value();
  };
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* box = VisibleProgressBox()) {
      seenText = box->findChild<QLabel*>(QStringLiteral("lblProgress"))->text();
      releaseOnce();
    }
  });
  watch.start(20);
  QTimer::singleShot(std::chrono::seconds(20), [&] { releaseOnce(); });

  RunResponsively(
      &owner, [&] {
        workThread = std::this_thread::get_id();
        released.wait();
      },
      [] { return QStringLiteral("読み込み中"); });
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(seenText.toStdString(), "読み込み中");
  EXPECT_EQ(VisibleProgressBox(), nullptr);  // gone once the work has ended
}

TEST(RunResponsively, ShortWorkShowsNoBox) {
  EnsureApplication();
  int asked = 0;
  bool ran = false;
  RunResponsively(nullptr, [&] { ran = true; }, [&] {
    ++asked;
    return QString();
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(asked, 0);
}

TEST(RunResponsively, TheWorksFailureReachesTheCaller) {
  EnsureApplication();
  EXPECT_THROW(RunResponsively(nullptr, [] { throw std::runtime_error("failed"); }, [] { return QString(); }),
               std::runtime_error);
}

// When the window's side fails (here the progress text), the failure comes
// back too, once the work has finished: it must never end the program.
TEST(RunResponsively, TheWindowsFailureWaitsForTheWork) {
  EnsureApplication();
  std::atomic<bool> finished{false};
  EXPECT_THROW(RunResponsively(
                   nullptr,
                   [&] {
                     std::this_thread::sleep_for(kProgressDelay * 2);
                     finished = true;
                   },
                   []() -> QString { throw std::runtime_error("no text"); }),
               std::runtime_error);
  EXPECT_TRUE(finished.load());
}

// The counted read is the reader's own file read, and counts every byte the
// reader took, which is at least the whole file.
TEST(ReadFileCounting, GivesTheReadersResultAndCountsItsBytes) {
  const std::string path = CORVANE_TEST_DATA_DIR "/window_od.csv";
  ODStore plain;
  ASSERT_TRUE(ReadODFile(path, plain).Ok());
  ODStore counted;
  std::atomic<uint64_t> bytes{0};
  const ReadResult result = ReadFileCounting(path, counted, bytes, [](const ByteSource& source, ODStore& store) {
    return ReadODSource(source, store);
  });
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(counted.RowNames, plain.RowNames);
  EXPECT_EQ(counted.Flows, plain.Flows);
  EXPECT_GE(bytes.load(), static_cast<uint64_t>(QFileInfo(QString::fromStdString(path)).size()));

  ODStore missing;
  EXPECT_EQ(ReadFileCounting(path + ".gone", missing, bytes, [](const ByteSource& source, ODStore& store) {
              return ReadODSource(source, store);
            }).Status,
            ReadStatus::Unreadable);
}

TEST(ReadProgressText, NamesTheFileAndGroupsTheDigits) {
  EXPECT_EQ(ReadProgressText(QStringLiteral("od.csv"), 1000, 1234567).toStdString(),
            "「od.csv」（1,000 バイト）を読み込んでいます…\n読み込んだバイト数: 1,234,567");
}

}  // namespace
}  // namespace corvane
