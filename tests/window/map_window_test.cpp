// The map window over the samples: 「地区の形を開く…」 reads the zone file
// and opens 「地図」, which follows the ticks, tells a pair both ways,
// ticks the zone clicked, and saves the picture; the zone file stays among
// the recent files.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "check_list.h"
#include "fake_platform.h"
#include "file_history.h"
#include "frm_od.h"
#include "main_window.h"
#include "map_window.h"
#include "shown_window.h"

namespace corvane {
namespace {

using testing::EnsureApplication;
using testing::ShownWindowTest;
using testing::Utf8;

QString Sample(const char* name) { return QStringLiteral(CORVANE_SAMPLES_DIR "/") + QString::fromUtf8(name); }

class MapWindowTest : public ShownWindowTest<MainWindow> {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    window_->Form().ReadODFileAt(Sample("od_sample.csv"));
    window_->Form().ReadGroupDefFileAt(Sample("groups_sample.csv"));
    platform_.Messages.clear();
    platform_.Answers.push_back(Sample("zones_sample.geojson"));
    QAction* open = Find<QAction>("actReadZoneFile");
    EXPECT_EQ(open->shortcut().toString(), QStringLiteral("Ctrl+Shift+M"));
    open->trigger();
    ASSERT_TRUE(platform_.Messages.empty()) << Utf8(platform_.Messages[0].Text);
    ASSERT_NE(window_->Map(), nullptr);
    map_ = window_->Map();
  }

  // The page point of zone `name`'s centroid on the canvas.
  QPoint ZonePoint(const std::string& name) {
    const auto& names = map_->Data().ZoneNames;
    const size_t z = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    const MapLayout& layout = map_->Canvas().Layout();
    const MapPoint c = map_->Join().Centroids.at(z);
    return QPoint(static_cast<int>(layout.MapOrigin.X + c.X * layout.Scale),
                  static_cast<int>(layout.MapOrigin.Y - c.Y * layout.Scale));
  }

  MapWindow* map_ = nullptr;
};

TEST_F(MapWindowTest, FollowsTheTicksAndTellsEachPairBothWays) {
  EXPECT_TRUE(map_->isVisible());
  EXPECT_EQ(Find<QAction>("actMap")->shortcut().toString(), QStringLiteral("Ctrl+M"));
  EXPECT_EQ(map_->Join().Matched, 5);
  // Nothing ticked: every pair of the data set under the default cut.
  EXPECT_EQ(map_->Data().Caption, "表示 25 組／全 25 組、移動数の 100.0 %");
  Tick("lstOrigin(0)", {"中央区"});
  Tick("lstDestination(0)", {"北区", "中央区"});
  QTest::qWait(100);
  ASSERT_EQ(map_->Data().Pairs.size(), 2u);
  const size_t toNorth = map_->Data().Pairs[0].Value == 291 ? 0 : 1;
  // The hover names both directions, though 北区 is no origin here: the
  // way back is what the data set holds.
  EXPECT_EQ(Utf8(map_->PairText(toNorth)), "中央区 → 北区: 291\n北区 → 中央区: 32");
  EXPECT_EQ(Utf8(map_->PairText(1 - toNorth)), "中央区 → 中央区: 1,550");
}

TEST_F(MapWindowTest, ClickTicksTheZoneAndShiftClickTheDestination) {
  CheckListModel& origins = window_->Form().OriginList(0)->Entries();
  CheckListModel& destinations = window_->Form().DestinationList(0)->Entries();
  const int east = static_cast<int>(origins.Texts().indexOf(QStringLiteral("東区")));
  QTest::mouseClick(&map_->Canvas(), Qt::LeftButton, Qt::NoModifier, ZonePoint("東区"));
  EXPECT_TRUE(origins.Ticked(east));
  EXPECT_FALSE(destinations.Ticked(east));
  QTest::mouseClick(&map_->Canvas(), Qt::LeftButton, Qt::ShiftModifier, ZonePoint("東区"));
  EXPECT_TRUE(destinations.Ticked(east));
  QTest::mouseClick(&map_->Canvas(), Qt::LeftButton, Qt::NoModifier, ZonePoint("東区"));
  EXPECT_FALSE(origins.Ticked(east));
}

TEST_F(MapWindowTest, SavesThePictureAndKeepsTheZoneFileAmongTheRecent) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("地図.svg"));
  platform_.SaveAnswers.push_back(SaveChoice{path, 1});
  QTest::mouseClick(map_->findChild<QPushButton*>(QStringLiteral("cmdMapSave")), Qt::LeftButton);
  EXPECT_TRUE(platform_.Messages.empty());
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("<title>表示 25 組／全 25 組、移動数の 100.0 %</title>"));

  EXPECT_EQ(FileHistory().RecentFiles(FileKind::Zones).value(0), QFileInfo(Sample("zones_sample.geojson")).absoluteFilePath());
  // A zone file that does not read leaves the one read before.
  platform_.Answers.push_back(Sample("od_sample.csv"));
  Find<QAction>("actReadZoneFile")->trigger();
  ASSERT_EQ(platform_.Messages.size(), 1u);
  EXPECT_TRUE(Utf8(platform_.Messages[0].Text).starts_with("地区の形のファイルとして読み込めません。"));
  EXPECT_EQ(map_->Join().Matched, 5);
}

}  // namespace
}  // namespace corvane
