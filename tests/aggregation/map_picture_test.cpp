// The map's pairs: the stated cut against a plain restatement, the caption,
// a group's weighted point, differences from a base, and where the lines of
// a pair's two directions stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "aggregation/map_picture.h"
#include "test_stores.h"

namespace corvane {
namespace {

using testing::GroupsOf;
using testing::StoreOf;
using testing::Ticked;

// A zone file with one unit square per zone, zone i at (10 i, 0), joined.
struct Shapes {
  ZoneFile File;
  ZoneJoin Join;
  explicit Shapes(const std::vector<std::string>& zones) {
    File.Fields = {"name"};
    for (size_t i = 0; i < zones.size(); ++i) {
      ZoneFeature feature;
      const double x = 10.0 * static_cast<double>(i);
      feature.Values = {zones[i]};
      feature.Parts = {{{{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}}}};
      feature.Centroid = {x + 0.5, 0.5};
      feature.LargestArea = 1;
      File.Features.push_back(feature);
    }
    std::string message;
    EXPECT_TRUE(JoinZones(File, zones, {}, "name", Join, message));
  }
};

MapInput InputOf(const ODStore& store, const GroupTable& groups, const Shapes& shapes,
                 const std::vector<std::string>& names) {
  MapInput input;
  input.Store = &store;
  input.Groups = &groups;
  input.Zones = &shapes.File;
  input.Join = &shapes.Join;
  input.ZoneNames = names;
  return input;
}

std::string RandomMatrix(size_t zones, uint32_t seed, std::vector<std::string>& names) {
  std::mt19937 random(seed);
  std::string text = "d";
  for (size_t z = 0; z < zones; ++z) {
    names.push_back("z" + std::to_string(z));
    text += "," + names.back();
  }
  text += "\n";
  for (size_t r = 0; r < zones; ++r) {
    text += names[r];
    // Small values so that ties are many, a third of the cells 0.
    for (size_t c = 0; c < zones; ++c) text += "," + std::to_string(random() % 3 == 0 ? 0 : random() % 20);
    text += "\n";
  }
  return text;
}

struct Plain {
  int32_t o, d;
  int64_t v;
};

TEST(MapCutTest, TopMinAndShareAgainstAPlainRestatement) {
  std::vector<std::string> names;
  // Over 1,024 pairs: the share orders more than one block.
  const ODStore store = StoreOf(RandomMatrix(40, 7, names));;
  const GroupTable groups;
  const Shapes shapes(names);
  // Every nonzero cell (the own-zone flow on the diagonal), largest first,
  // ties by origin then destination.
  std::vector<Plain> all;
  const DataSetInfo& d = store.DataSets[0];
  int64_t total = 0;
  for (int32_t r = 0; r < d.RowCount; ++r) {
    for (int32_t c = 0; c < d.ColCount; ++c) {
      const int64_t v = r == c ? store.IntraFlows[static_cast<size_t>(r)] : store.Cell(d, r, c);
      if (v != 0) all.push_back({r, c, v}), total += v;
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Plain& a, const Plain& b) { return a.v > b.v; });
  const struct {
    const char* cut;
    size_t expected;  // how many of `all` the cut keeps; SIZE_MAX: work it out below
  } cases[] = {{"top:0", 0}, {"top:5", 5}, {"top:100000", all.size()}, {"min:15", SIZE_MAX}, {"min:0", all.size()},
               {"share:0", 0}, {"share:50", SIZE_MAX}, {"share:90", SIZE_MAX}, {"share:100", SIZE_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    MapInput input = InputOf(store, groups, shapes, names);
    ASSERT_TRUE(ParseMapCut(c.cut, input.Cut));
    size_t expected = c.expected;
    if (expected == SIZE_MAX && input.Cut.Kind == MapCutKind::Min) {
      expected = static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Plain& p) { return p.v >= 15; }));
    } else if (expected == SIZE_MAX) {
      int64_t sum = 0;
      expected = 0;
      while (expected < all.size() && static_cast<double>(sum) < static_cast<double>(total) * input.Cut.Value / 100) {
        sum += all[expected++].v;
      }
    }
    const MapData data = BuildMapData(input);
    ASSERT_EQ(data.Pairs.size(), expected);
    int64_t shown = 0;
    for (size_t i = 0; i < expected; ++i) {
      EXPECT_EQ(data.Pairs[i].Origin, all[i].o) << i;
      EXPECT_EQ(data.Pairs[i].Destination, all[i].d) << i;
      EXPECT_EQ(data.Pairs[i].Value, all[i].v) << i;
      shown += all[i].v;
    }
    EXPECT_EQ(data.All, all.size());
    EXPECT_EQ(data.Total, total);
    EXPECT_EQ(data.Caption, MapCaption(expected, all.size(), shown, total));
  }
}

TEST(MapCutTest, ParsesOnlyTheThreeForms) {
  MapCut cut;
  EXPECT_TRUE(ParseMapCut("share:90.5", cut));
  EXPECT_EQ(cut.Kind, MapCutKind::Share);
  EXPECT_EQ(cut.Value, 90.5);
  for (const char* bad : {"top", "top:", "top:1.5", "top:-1", "share:101", "max:3", "min:x", "min:1x"}) {
    EXPECT_FALSE(ParseMapCut(bad, cut)) << bad;
  }
  EXPECT_EQ(MapCaption(500, 12345, 2, 3), "表示 500 組／全 12,345 組、移動数の 66.7 %");
}

TEST(MapDataTest, GroupsDifferencesAndZonesWithoutShapes) {
  const ODStore store = StoreOf("d,a,b,c\na,5,31,10\nb,1,0,2\nc,3,4,9\n\nbase,a,b,c\na,5,10,10\nb,1,0,2\nc,3,4,9\n");
  const GroupTable groups = GroupsOf("zone,ab\na,1\nb,1\n");
  const std::vector<std::string> names = {"a", "b", "c"};
  const Shapes shapes(names);
  MapInput input = InputOf(store, groups, shapes, names);
  input.Lists.OriginGroups = Ticked({"ab"}, {"ab"});
  input.Lists.DestZones = Ticked(names, {"c"});
  MapData data = BuildMapData(input);
  ASSERT_EQ(data.Origins.size(), 1u);
  // The group's point: its members' centroids weighted by their flows
  // (a: in 4 + out 41 + own 5 = 50, b: in 35 + out 3 = 38).
  EXPECT_NEAR(data.Origins[0].Point.X, (50 * 0.5 + 38 * 10.5) / 88, 1e-9);
  ASSERT_EQ(data.Pairs.size(), 1u);
  EXPECT_EQ(data.Pairs[0].Value, 12);
  EXPECT_EQ(data.Outlined, (std::vector<bool>{true, true, false}));

  // Against the base: a → b rose from 10 to 31, nothing else moved.
  input.Lists = {};
  input.Base = &store;
  input.BaseDataSet = 1;
  input.Fill = MapFill::Outflow;
  data = BuildMapData(input);
  EXPECT_TRUE(data.Difference);
  ASSERT_EQ(data.Pairs.size(), 1u);
  EXPECT_EQ(data.Pairs[0].Value, 21);
  EXPECT_EQ(data.FillValues, (std::vector<std::optional<double>>{21.0, 0.0, 0.0}));
  EXPECT_EQ(data.ValueBetween("b", "a"), 0);

  // A zone without a shape: its pairs count in the caption but are not drawn.
  ZoneJoin partial = shapes.Join;
  partial.Features[2].clear();
  input.Base = nullptr;
  input.Join = &partial;
  data = BuildMapData(input);
  EXPECT_EQ(data.All, 8u);
  EXPECT_EQ(data.Pairs.size(), 3u);
  EXPECT_EQ(data.Caption, "表示 3 組／全 8 組、移動数の 56.9 %");
}

// The two directions of a pair stand to the left of their direction of
// travel, side by side: parallel, apart by half of each width and the gap.
TEST(MapLayoutTest, TheTwoDirectionsAreOffsetToEitherSide) {
  const ODStore store = StoreOf("d,a,b\na,0,400\nb,100,0\n");
  const GroupTable groups;
  const Shapes shapes({"a", "b"});
  const MapData data = BuildMapData(InputOf(store, groups, shapes, {"a", "b"}));
  const MapLayout layout = LayoutMap(data, shapes.File, shapes.Join, MapView());
  ASSERT_EQ(layout.Lines.size(), 2u);
  const MapLayout::Line& back = layout.Lines[0];  // b → a, the smaller, drawn first
  const MapLayout::Line& ahead = layout.Lines[1];
  EXPECT_NEAR(ahead.Width / back.Width, 2.0, 1e-9);  // √(400 / 100)
  // a → b runs to the right of the page: its left is up (y smaller).
  EXPECT_LT(ahead.From.X, ahead.Arrow[0].X);
  EXPECT_NEAR(ahead.From.Y, ahead.Arrow[0].Y, 1e-9);
  EXPECT_GT(back.From.Y, ahead.From.Y);
  EXPECT_NEAR(back.From.Y - ahead.From.Y, (ahead.Width + back.Width) / 2 + 2 * 0.6, 1e-9);
  // The hover finds each line, and nothing away from them.
  EXPECT_EQ(PairAt(layout, {(ahead.From.X + ahead.To.X) / 2, ahead.From.Y}, 0.5), ahead.Pair);
  EXPECT_EQ(PairAt(layout, {(back.From.X + back.To.X) / 2, back.From.Y}, 0.5), back.Pair);
  EXPECT_EQ(PairAt(layout, {(back.From.X + back.To.X) / 2, back.From.Y + 40}, 0.5), std::nullopt);
}

}  // namespace
}  // namespace corvane
