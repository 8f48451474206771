// Zone geometry for the map: a GeoJSON, Shapefile or GeoPackage file of
// polygons (or of points, the zones' centroids), read through GDAL/OGR into
// plain planar coordinates, and the join of its features to the OD zones.
//
// Built only with GDAL (CORVANE_WITH_MAP); without it the read gives the
// message that this build cannot read zone files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/store/notice.h"
#include "core/store/read_result.h"

namespace corvane {

// True when this build reads zone files.
bool ZoneFilesAvailable();

struct MapPoint {
  double X = 0;
  double Y = 0;
};

// A polygon: its outer ring, then its holes; each ring closed (the last
// point equals the first).
using MapRing = std::vector<MapPoint>;
using MapPolygon = std::vector<MapRing>;

// How the texts of a Shapefile's .dbf are decoded. Auto: what its .cpg
// names, else CP932 when every text decodes as CP932 and not every one is
// valid UTF-8, else UTF-8. The other formats are always UTF-8.
enum class ZoneTextEncoding { Auto, Cp932, Utf8 };

struct ZoneFeature {
  std::vector<std::string> Values;  // one per ZoneFile::Fields, as text ("" when unset)
  std::vector<MapPolygon> Parts;    // empty for a point
  // The centroid of the largest part, or a point on its surface when the
  // centroid falls outside it; a point feature's own point.
  MapPoint Centroid;
  double LargestArea = 0;  // the area of that part; 0 for a point
};

struct ZoneFile {
  std::vector<std::string> Fields;  // the attribute fields, in the layer's order
  std::vector<ZoneFeature> Features;  // those with a polygon or a point, in file order
  bool Points = false;        // every feature is a point: the file gives centroids only
  bool Reprojected = false;   // geographic coordinates, projected onto a plane around the data
  ZoneTextEncoding Encoding = ZoneTextEncoding::Utf8;  // how the texts were decoded
  int64_t SkippedFeatures = 0;  // features without a polygon or a point (lines, empty geometry)
};

// Reads the first layer of the zone file at `path` into `file`. Geographic
// coordinates (EPSG:4326, EPSG:6668, …) are projected onto a transverse
// Mercator plane centred on the layer, so that distances and shapes are true
// enough to draw; projected ones are kept. Refused with a message that names
// the path when GDAL cannot open it, when it has no layer, no feature with
// a polygon or a point, or no attribute field.
[[nodiscard]] ReadResult ReadZoneFile(const std::string& path, ZoneFile& file,
                                      ZoneTextEncoding encoding = ZoneTextEncoding::Auto);

// The OD zones matched to the features of a zone file.
struct ZoneJoin {
  std::string Field;        // the field the features were matched by
  bool ByLabel = false;     // matched by the zones' labels (a long table's names) rather than their names
  // One per OD zone: the features whose field value is the zone's key,
  // in file order; empty when the file has none.
  std::vector<std::vector<int32_t>> Features;
  // One per OD zone: the centroid of the largest part among its features;
  // meaningful only where Features is not empty.
  std::vector<MapPoint> Centroids;
  int64_t Matched = 0;
  std::vector<std::string> OnlyInOD;     // OD zones without a feature
  std::vector<std::string> OnlyInFile;   // field values no OD zone has, each once, in file order
};

// Matches `zones` (the OD zones' names) and, when not empty, `labels` (their
// labels, one per zone) to the features by the field named `field`, or,
// when `field` is empty, by the field that matches most zones (the first of
// equals). A field matches a zone when its value, without white space at
// either end, equals the zone's name, or its label when the labels match
// more zones. Gives false with `message` set when the field is not one of
// the file's.
bool JoinZones(const ZoneFile& file, const std::vector<std::string>& zones, const std::vector<std::string>& labels,
               const std::string& field, ZoneJoin& join, std::string& message);

// The map-zones notice of a join with zones on one side only; nothing when
// every OD zone and every feature found its match.
std::vector<Notice> ZoneJoinNotices(const ZoneJoin& join, const std::string& path);

}  // namespace corvane
