// The map at the size of a city's survey: a zone file of 3,000 irregular
// polygons with Japanese names (geographic coordinates, so the read also
// projects them), joined to a 3,000-zone OD matrix file, drawn under the
// default cut (the top 500 pairs) as the window draws it. Answers are
// checked before anything is timed.
//   corvane-map-bench [--runs N] [--keep DIR]   (DIR keeps the zone and OD files)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "aggregation/list_contents.h"
#include "aggregation/map_picture.h"
#include "bench_files.h"
#include "core/formats/od_reader.h"
#include "core/formats/zone_file.h"
#include "drawing/map_painter.h"

namespace corvane::bench {
namespace {

constexpr int kColumns = 60, kRows = 50;  // 3,000 zones

void Require(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "corvane-map-bench: " << what << "\n";
    std::exit(1);
  }
}

// A grid of quadrilaterals whose shared corners are moved at random, so
// that neighbours still meet edge to edge; about 400 m a side near 35° N.
std::string ZoneGeoJson() {
  std::mt19937 random(22);
  std::uniform_real_distribution<double> jitter(-0.35, 0.35);
  std::vector<std::vector<std::pair<double, double>>> corners(kColumns + 1, std::vector<std::pair<double, double>>(kRows + 1));
  for (int c = 0; c <= kColumns; ++c) {
    for (int r = 0; r <= kRows; ++r) {
      const double dx = c == 0 || c == kColumns ? 0 : jitter(random), dy = r == 0 || r == kRows ? 0 : jitter(random);
      corners[c][r] = {136.80 + (c + dx) * 0.0044, 35.00 + (r + dy) * 0.0036};
    }
  }
  std::string text = R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::6668"}},"features":[)";
  char point[64];
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int c = i % kColumns, r = i / kColumns;
    // Each edge gets a middle point too, as digitised boundaries have many.
    const std::pair<double, double> ring[] = {corners[c][r], corners[c + 1][r], corners[c + 1][r + 1], corners[c][r + 1]};
    text += std::string(i ? "," : "") + R"({"type":"Feature","properties":{"名称":")" + ZoneName(i) +
            R"(","コード":")" + std::to_string(10000 + i) + R"("},"geometry":{"type":"Polygon","coordinates":[[)";
    for (int k = 0; k <= 4; ++k) {
      const auto a = ring[k % 4], b = ring[(k + 1) % 4];
      std::snprintf(point, sizeof(point), "%s[%.6f,%.6f]", k ? "," : "", a.first, a.second);
      text += point;
      if (k < 4) {
        std::snprintf(point, sizeof(point), ",[%.6f,%.6f]", (a.first + b.first) / 2 + 0.0002 * ((i + k) % 3 - 1),
                      (a.second + b.second) / 2);
        text += point;
      }
    }
    text += "]]}}";
  }
  return text + "]}\n";
}

double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane;
  using namespace corvane::bench;
  int runs = 5;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--keep") keep = argv[i + 1];
  }
  QGuiApplication application(argc, argv);
  const std::filesystem::path folder = keep.empty() ? std::filesystem::temp_directory_path() / "corvane-map-bench"
                                                    : std::filesystem::path(keep);
  std::filesystem::create_directories(folder);
  const std::string zonePath = (folder / "zones_3000.geojson").string();
  const std::string odPath = (folder / "od_3000.csv").string();
  std::ofstream(zonePath, std::ios::binary) << ZoneGeoJson();
  std::ofstream(odPath, std::ios::binary) << MakeODFile({3000, 1, true, true, false, 1});

  ODStore store;
  Require(ReadODFile(odPath, store).Ok(), "the OD file did not read");
  const GroupTable groups;
  const std::vector<std::string> names = BuildListContents(store, groups).ZoneNames;
  ZoneFile zones;
  Require(ReadZoneFile(zonePath, zones).Ok(), "the zone file did not read");
  Require(zones.Features.size() == 3000 && zones.Reprojected, "the zone file read wrong");
  ZoneJoin join;
  std::string message;
  Require(JoinZones(zones, names, {}, "", join, message) && join.Matched == 3000 && join.Field == "名称",
          "the zones did not all join");
  MapInput input;
  input.Store = &store;
  input.Groups = &groups;
  input.Zones = &zones;
  input.Join = &join;
  input.ZoneNames = names;
  MapData data = BuildMapData(input);
  Require(data.Pairs.size() == 500, "the default cut is not 500 pairs");
  MapView screen;
  screen.Width = 1100;
  screen.Height = 700;
  QImage image(1100, 700, QImage::Format_ARGB32_Premultiplied);

  const double read = Best(runs, [&] {
    ZoneFile again;
    Require(ReadZoneFile(zonePath, again).Ok(), "the zone file did not read");
  });
  const double pairs = Best(runs, [&] { data = BuildMapData(input); });
  MapLayout layout;
  const double lay = Best(runs, [&] { layout = LayoutMap(data, zones, join, screen); });
  const double paint = Best(runs, [&] {
    QPainter painter(&image);
    PaintMap(painter, layout);
  });
  const double whole = Best(runs, [&] {
    data = BuildMapData(input);
    layout = LayoutMap(data, zones, join, screen);
    QPainter painter(&image);
    PaintMap(painter, layout);
  });
  // A pan or a zoom lays out and paints again, the pairs as they were.
  const double redraw = Best(runs, [&] {
    screen.Pan.X += 10;
    layout = LayoutMap(data, zones, join, screen);
    QPainter painter(&image);
    PaintMap(painter, layout);
  });
  std::printf("| what | best of %d |\n|---|---|\n", runs);
  std::printf("| reading the 3,000-polygon zone file (GeoJSON, EPSG:6668, projected) | %.0f ms |\n", read * 1000);
  std::printf("| the pairs under the default cut (top 500 of 3,000 × 3,000) | %.0f ms |\n", pairs * 1000);
  std::printf("| laying out, 1,100 × 700 | %.0f ms |\n", lay * 1000);
  std::printf("| painting | %.0f ms |\n", paint * 1000);
  std::printf("| the whole map: pairs, layout, painting | %.0f ms |\n", whole * 1000);
  std::printf("| a pan or zoom: layout and painting | %.0f ms |\n", redraw * 1000);
  if (keep.empty()) std::filesystem::remove_all(folder);
  return 0;
}
