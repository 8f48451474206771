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
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/formats/group_reader.h"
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
  QString seenBar;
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
      seenBar = box->findChild<QProgressBar*>(QStringLiteral("barProgress"))->text();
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
      [] { return WorkProgress{QStringLiteral("読み込み中"), 40}; });
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(seenText.toStdString(), "読み込み中");
  EXPECT_EQ(seenBar.toStdString(), "40%");
  EXPECT_EQ(VisibleProgressBox(), nullptr);  // gone once the work has ended
}

TEST(RunResponsively, ShortWorkShowsNoBox) {
  EnsureApplication();
  int asked = 0;
  bool ran = false;
  RunResponsively(nullptr, [&] { ran = true; }, [&] {
    ++asked;
    return WorkProgress();
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(asked, 0);
}

TEST(RunResponsively, TheWorksFailureReachesTheCaller) {
  EnsureApplication();
  EXPECT_THROW(RunResponsively(nullptr, [] { throw std::runtime_error("failed"); }, [] { return WorkProgress(); }),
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
                   []() -> WorkProgress { throw std::runtime_error("no text"); }),
               std::runtime_error);
  EXPECT_TRUE(finished.load());
}

// The counted read is the reader's own file read; the share it gives runs
// over the reader's passes to the whole, never beyond, for every reader.
TEST(ReadFileCounting, GivesTheReadersResultAndTheShareOfTheWholeRead) {
  const std::string path = CORVANE_TEST_DATA_DIR "/window_od.csv";
  const auto size = static_cast<uint64_t>(QFileInfo(QString::fromStdString(path)).size());
  ODStore plain;
  ASSERT_TRUE(ReadODFile(path, plain).Ok());
  ODStore counted;
  ReadCount count;
  EXPECT_EQ(count.Percent(size), -1);  // no pass told of yet
  const ReadResult result = ReadFileCounting(path, counted, count, [](const ByteSource& source, ODStore& store) {
    return ReadODSource(source, store);
  });
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(counted.RowNames, plain.RowNames);
  EXPECT_EQ(counted.Flows, plain.Flows);
  EXPECT_EQ(count.Percent(size), 100);

  const std::string groupPath = CORVANE_TEST_DATA_DIR "/window_groups.csv";
  GroupTable groups;
  ReadCount groupCount;
  ASSERT_TRUE(ReadFileCounting(groupPath, groups, groupCount, [](const ByteSource& source, GroupTable& table) {
                return ReadGroupDefSource(source, table);
              }).Ok());
  EXPECT_EQ(groupCount.Percent(static_cast<uint64_t>(QFileInfo(QString::fromStdString(groupPath)).size())), 100);

  ODStore missing;
  EXPECT_EQ(ReadFileCounting(path + ".gone", missing, count, [](const ByteSource& source, ODStore& store) {
              return ReadODSource(source, store);
            }).Status,
            ReadStatus::Unreadable);
}

TEST(ReadCount, ShareOfEachPassInTheWhole) {
  const struct {
    int pass, passes;
    uint64_t bytes;  // read in this pass, of 1,000
    int percent;
  } rows[] = {
      {0, 3, 0, 0},       {0, 3, 500, 16},   {0, 3, 1000, 33},  {1, 3, 0, 33},   {1, 3, 1500, 66},  // a pass counts at most whole
      {2, 3, 999, 99},    {2, 3, 1000, 100}, {2, 3, 3000, 100}, {1, 2, 500, 75}, {0, 1, 250, 25},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.pass) + "/" + std::to_string(row.passes) + " " + std::to_string(row.bytes));
    ReadCount count;
    count.Add(12345);  // before the pass: not counted in it
    count.BeginPass(row.pass, row.passes);
    count.Add(row.bytes);
    EXPECT_EQ(count.Percent(1000), row.percent);
  }
}

TEST(ReadProgress, NamesTheFileAndGroupsTheDigits) {
  ReadCount count;
  count.BeginPass(1, 2);
  const WorkProgress progress = ReadProgress(QStringLiteral("od.csv"), 1000, count);
  EXPECT_EQ(progress.Text.toStdString(), "「od.csv」（1,000 バイト）を読み込んでいます…");
  EXPECT_EQ(progress.Percent, 50);
}

}  // namespace
}  // namespace corvane
