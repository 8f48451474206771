// Zone files: the centroid rules, geographic coordinates put onto a plane,
// a Shapefile's .dbf in CP932 or UTF-8 with and without its .cpg (the
// Shapefiles made by GDAL's own ogr2ogr), a points file, and the join to
// the OD zones with its notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/formats/zone_file.h"
#include "core/notices/notices.h"
#include "../scratch_folder.h"

namespace corvane {
namespace {

using testing_support::ScratchFolder;

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a test reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Feature("a", g) gives the properties name "a" and code "c-a" around the geometry g. The name
// goes into the JSON unescaped, so it must hold no quote or backslash.
std::string Feature(const std::string& name, const std::string& geometry) {
  return R"({"type":"Feature","properties":{"name":")" + name + R"(","code":"c-)" + name + R"("},"geometry":)" +
         geometry + "}";
}

std::string Collection(const std::string& crs, const std::vector<std::string>& features) {
  std::string text = R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":")" + crs +
                     R"("}},"features":[)";
  // The comma goes before every feature but the first, since JSON allows none after the last.
  for (size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
  return text + "]}";
}

// A plane CRS, so that coordinates stay as written.
const char kPlane[] = "urn:ogc:def:crs:EPSG::6677";

// Counts the edges that a ray from p towards larger X crosses; an odd count means inside.
// Horizontal edges fail the first test, which also keeps the division from having a zero divisor.
// A ring that repeats its first point adds an edge of no length, which is never crossed. An empty
// ring gives false, as the loop does not run.
bool Inside(const MapRing& ring, MapPoint p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if ((ring[i].Y > p.Y) != (ring[j].Y > p.Y) &&
        p.X < (ring[j].X - ring[i].X) * (p.Y - ring[i].Y) / (ring[j].Y - ring[i].Y) + ring[i].X) {
      inside = !inside;
    }
  }
  return inside;
}

TEST(ZoneFileTest, CentroidOfTheLargestPartOrAPointOnTheSurface) {
  ScratchFolder folder("zone_centroid_");
  const std::string path = folder.Path() + "/zones.geojson";
  // square: its centroid; U: its centroid (2, 2.4) lies in the notch, so a
  // point on its surface; two parts: the centroid of the large one.
  Write(path, Collection(kPlane, {
      Feature("square", R"({"type":"Polygon","coordinates":[[[0,0],[2,0],[2,2],[0,2],[0,0]]]})"),
      Feature("U", R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[3,4],[3,1],[1,1],[1,4],[0,4],[0,0]]]})"),
      Feature("parts", R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,1],[0,0]]],)"
                       R"([[[10,10],[14,10],[14,14],[10,14],[10,10]]]]})"),
  }));
  ZoneFile file;
  ASSERT_TRUE(ReadZoneFile(path, file).Ok());
  ASSERT_EQ(file.Features.size(), 3u);
  // A plane CRS is left as it is, which is what lets the checks below use the numbers written in
  // the file.
  EXPECT_FALSE(file.Reprojected);
  EXPECT_FALSE(file.Points);
  EXPECT_EQ(file.Fields, (std::vector<std::string>{"name", "code"}));
  EXPECT_NEAR(file.Features[0].Centroid.X, 1, 1e-9);
  EXPECT_NEAR(file.Features[0].Centroid.Y, 1, 1e-9);
  const ZoneFeature& u = file.Features[1];
  // The U is a 4 by 4 square less a notch of 2 by 3, area 10, so its centroid has Y (16 * 2 - 6 *
  // 2.5) / 10 = 1.7 at X 2, inside the notch. From there the ray crosses the edges at X 3 and X 4,
  // an even count, so Inside would reject the plain centroid.
  EXPECT_TRUE(Inside(u.Parts[0][0], u.Centroid)) << u.Centroid.X << "," << u.Centroid.Y;
  // The parts have areas 1 and 16. A centroid weighted over both would lie near 11.3, so 12 shows
  // that the small part has no say, although it is kept in Parts.
  EXPECT_NEAR(file.Features[2].Centroid.X, 12, 1e-9);
  EXPECT_NEAR(file.Features[2].Centroid.Y, 12, 1e-9);
  EXPECT_NEAR(file.Features[2].LargestArea, 16, 1e-9);
  EXPECT_EQ(file.Features[2].Parts.size(), 2u);
}

// A square of 0.01° by 0.01° near 35.7° N is about 904 m wide and 1,109 m
// high: on the plane the ratio is cos(35.7°), whichever geographic CRS.
TEST(ZoneFileTest, GeographicCoordinatesAreProjectedOntoAPlane) {
  ScratchFolder folder("zone_geographic_");
  // Longitude is written first for all three. EPSG:6668 and EPSG:4326 officially put latitude
  // first, so a reader that followed that order would take 139.7 for a latitude, beyond the pole.
  for (const char* crs : {"urn:ogc:def:crs:OGC:1.3:CRS84", "urn:ogc:def:crs:EPSG::6668", "urn:ogc:def:crs:EPSG::4326"}) {
    SCOPED_TRACE(crs);
    const std::string path = folder.Path() + "/geo.geojson";
    Write(path, Collection(crs, {Feature("a", R"({"type":"Polygon","coordinates":[[[139.70,35.70],[139.71,35.70],)"
                                              R"([139.71,35.71],[139.70,35.71],[139.70,35.70]]]})")}));
    ZoneFile file;
    ASSERT_TRUE(ReadZoneFile(path, file).Ok());
    EXPECT_TRUE(file.Reprojected);
    const MapRing& ring = file.Features[0].Parts[0][0];
    const auto [minX, maxX] = std::minmax_element(ring.begin(), ring.end(), [](MapPoint a, MapPoint b) { return a.X < b.X; });
    const auto [minY, maxY] = std::minmax_element(ring.begin(), ring.end(), [](MapPoint a, MapPoint b) { return a.Y < b.Y; });
    const double width = maxX->X - minX->X, height = maxY->Y - minY->Y;
    EXPECT_NEAR(height, 1109, 5);
    // 35.705 is the latitude at the middle of the square. The cosine is that of a sphere, so the
    // tolerance leaves room for the ellipsoid, on which the ratio is slightly larger.
    EXPECT_NEAR(width / height, std::cos(35.705 * M_PI / 180), 0.005);
  }
}

TEST(ZoneFileTest, PointsFileGivesTheCentroids) {
  ScratchFolder folder("zone_points_");
  const std::string path = folder.Path() + "/points.geojson";
  Write(path, Collection(kPlane, {Feature("a", R"({"type":"Point","coordinates":[5,7]})"),
                                  Feature("b", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})")}));
  ZoneFile file;
  ASSERT_TRUE(ReadZoneFile(path, file).Ok());
  EXPECT_TRUE(file.Points);
  ASSERT_EQ(file.Features.size(), 1u);
  // A line has neither an area nor a single point to stand for a zone, so it is counted as skipped
  // and the point beside it is still read.
  EXPECT_EQ(file.SkippedFeatures, 1);
  // Compared exactly: in a plane CRS the point is taken over without any arithmetic that could
  // round it.
  EXPECT_EQ(file.Features[0].Centroid.X, 5);
  EXPECT_EQ(file.Features[0].Centroid.Y, 7);
}

// A file that cannot be opened is Unreadable; one that opens but holds nothing usable is Rejected.
// The line that was merely skipped beside a point in the test above leads to a refusal here,
// because no other feature is left.
TEST(ZoneFileTest, RefusedFilesSayWhy) {
  ScratchFolder folder("zone_refused_");
  const std::string text = folder.Path() + "/notes.txt";
  Write(text, "not a zone file\n");
  const std::string lines = folder.Path() + "/lines.geojson";
  Write(lines, Collection(kPlane, {Feature("a", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})")}));
  const struct {
    std::string path;
    ReadStatus status;
    const char* says;
  } cases[] = {
      {folder.Path() + "/none.geojson", ReadStatus::Unreadable, "見つかりません"},
      {text, ReadStatus::Rejected, "GeoJSON、Shapefile、GeoPackage"},
      {lines, ReadStatus::Rejected, "面（ポリゴン）も点もありません"},
  };
  for (const auto& c : cases) {
    ZoneFile file;
    const ReadResult read = ReadZoneFile(c.path, file);
    EXPECT_EQ(read.Status, c.status) << c.path;
    EXPECT_NE(read.Message.find(c.says), std::string::npos) << read.Message;
    // The path has to be in the message as well as the reason, so that the user can tell which
    // file is meant.
    EXPECT_NE(read.Message.find(c.path), std::string::npos) << read.Message;
  }
}

// Shapefiles written by ogr2ogr in either encoding, with or without the
// .cpg that names it, read with each choice.
TEST(ZoneFileTest, ShapefileTextsInCp932OrUtf8) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  ScratchFolder folder("zone_dbf_");
  const std::string source = folder.Path() + "/source.geojson";
  Write(source, R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"名称":"中央区"},)"
                R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]}}]})");
  // With Auto the text must come out right even without the .cpg, so the encoding has to be found
  // from the bytes. An explicit choice is obeyed even when it is wrong, and then the text is
  // expected to be garbled.
  const struct {
    const char* written;
    bool keepCpg;
    ZoneTextEncoding choice;
    bool readsRight;
  } cases[] = {
      {"CP932", true, ZoneTextEncoding::Auto, true},   {"CP932", false, ZoneTextEncoding::Auto, true},
      {"UTF-8", true, ZoneTextEncoding::Auto, true},   {"UTF-8", false, ZoneTextEncoding::Auto, true},
      {"UTF-8", false, ZoneTextEncoding::Cp932, false}, {"CP932", false, ZoneTextEncoding::Utf8, false},
      {"CP932", true, ZoneTextEncoding::Cp932, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written) + (c.keepCpg ? " with .cpg" : " without .cpg") + " choice " +
                 std::to_string(static_cast<int>(c.choice)));
    // A new name for each case, so that no .cpg or .dbf of an earlier case can be picked up.
    const std::string shp = folder.Path() + "/z" + std::to_string(n++) + ".shp";
    const std::string command = "ogr2ogr -f \"ESRI Shapefile\" -lco ENCODING=" + std::string(c.written) + " " + shp + " " +
                                source + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string cpg = shp.substr(0, shp.size() - 4) + ".cpg";
    // Checked before the removal: the cases that keep the .cpg mean something only if ogr2ogr
    // wrote one.
    ASSERT_TRUE(std::filesystem::exists(cpg));
    if (!c.keepCpg) std::filesystem::remove(cpg);
    ZoneFile file;
    // The read succeeds even with the wrong encoding; the difference shows in the texts, not in
    // the status.
    ASSERT_TRUE(ReadZoneFile(shp, file, c.choice).Ok());
    ASSERT_EQ(file.Features.size(), 1u);
    // Comparing the match with readsRight checks both directions: a wrong choice that still read
    // correctly would fail too. The field name and the value are checked separately, as either
    // could be decoded without the other.
    EXPECT_EQ(file.Fields[0] == "名称", c.readsRight) << file.Fields[0];
    EXPECT_EQ(file.Features[0].Values[0] == "中央区", c.readsRight) << file.Features[0].Values[0];
  }
}

// Row i gets the centroid (i, 0) and the area area * (i + 1). A centroid thus tells which row it
// came from, and with a positive area the later of two rows of one name is the larger. Parts stay
// empty, as the join tests look at names, areas and centroids.
ZoneFile PlainFile(const std::vector<std::vector<std::string>>& rows, double area = 1) {
  ZoneFile file;
  file.Fields = {"name", "code"};
  for (size_t i = 0; i < rows.size(); ++i) {
    ZoneFeature feature;
    feature.Values = rows[i];
    feature.Centroid = {static_cast<double>(i), 0};
    feature.LargestArea = area * static_cast<double>(i + 1);
    file.Features.push_back(feature);
  }
  return file;
}

TEST(ZoneJoinTest, FieldByNameOrBestMatchAndLabels) {
  // "b" twice: the zone takes the centroid of its larger feature.
  const ZoneFile file = PlainFile({{"a", "01"}, {" b ", "02"}, {"b", "02"}, {"x", "09"}});
  // An empty field asks for the best match: "01" and "02" match two values of code and none of
  // name, so code is chosen. A named field is kept even when nothing matches. " b " counts as "b",
  // and a name found in two rows is listed once in onlyInFile.
  const struct {
    std::vector<std::string> zones, labels;
    std::string field;
    std::string chosen;
    bool byLabel;
    int64_t matched;
    std::vector<std::string> onlyInOD, onlyInFile;
  } cases[] = {
      {{"a", "b", "c"}, {}, "name", "name", false, 2, {"c"}, {"x"}},
      {{"a", "b", "c"}, {}, "", "name", false, 2, {"c"}, {"x"}},
      {{"01", "02"}, {}, "", "code", false, 2, {}, {"09"}},
      {{"01", "02"}, {}, "name", "name", false, 0, {"01", "02"}, {"a", "b", "x"}},
      // A long table's codes with their names: the names match.
      {{"13101", "13102"}, {"a", "x"}, "", "name", true, 2, {}, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen + " " + std::to_string(c.matched));
    ZoneJoin join;
    std::string message;
    ASSERT_TRUE(JoinZones(file, c.zones, c.labels, c.field, join, message));
    EXPECT_EQ(join.Field, c.chosen);
    EXPECT_EQ(join.ByLabel, c.byLabel);
    EXPECT_EQ(join.Matched, c.matched);
    EXPECT_EQ(join.OnlyInOD, c.onlyInOD);
    EXPECT_EQ(join.OnlyInFile, c.onlyInFile);
  }
  ZoneJoin join;
  std::string message;
  ASSERT_TRUE(JoinZones(file, {"b"}, {}, "name", join, message));
  // Rows 1 and 2 both carry "b" and both belong to the zone. Their areas are 2 and 3, so the
  // centroid is that of row 2, at X 2.
  EXPECT_EQ(join.Features[0], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(join.Centroids[0].X, 2);
  // An unknown field is an error and does not fall back to the best match; the message lists the
  // columns that could be named instead.
  EXPECT_FALSE(JoinZones(file, {"a"}, {}, "名称", join, message));
  EXPECT_NE(message.find("「名称」がありません。列: name、code"), std::string::npos) << message;
}

TEST(ZoneJoinTest, NoticeNamesTheZonesOnOneSide) {
  const ZoneFile file = PlainFile({{"a", "1"}, {"x", "2"}});
  ZoneJoin join;
  std::string message;
  ASSERT_TRUE(JoinZones(file, {"a", "b", "c"}, {}, "name", join, message));
  const std::vector<Notice> notices = ZoneJoinNotices(join, "zones.geojson");
  // One notice for each side that has leftovers, the OD side first: "b" and "c" have no shape, and
  // the shape "x" has no zone.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(NoticeKindId(notices[0].Kind), "map-zones");
  EXPECT_EQ(NoticeLine(notices[0]), "地区の形のファイルの列「name」にない OD の地区が 2 個あり、地図に描きません（「b」「c」）");
  EXPECT_EQ(NoticeLine(notices[1]), "OD行列ファイルにない地区の形が 1 個あり、流れなしで描きます（「x」）");
  // The same join object is used again, so JoinZones has to replace the leftovers of the first
  // call. With every zone matched on both sides no notice may remain.
  ASSERT_TRUE(JoinZones(file, {"a", "x"}, {}, "name", join, message));
  EXPECT_TRUE(ZoneJoinNotices(join, "zones.geojson").empty());
}

}  // namespace
}  // namespace corvane
