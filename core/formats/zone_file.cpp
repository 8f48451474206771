// Zone files through GDAL/OGR: the first layer's features, their texts
// decoded, their polygons flattened into rings of planar points.
#include "core/formats/zone_file.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>

#include "core/messages/messages.h"
#include "core/text/utf8.h"
#include "core/text/windows31j_decoder.h"

namespace corvane {
namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

void RegisterDriversOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    // GDAL's own messages would go to stderr in English; the read gives
    // ours instead.
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

// The encoding a .cpg beside a Shapefile names, if it names one we know.
std::optional<ZoneTextEncoding> CpgEncoding(const std::string& path) {
  const std::string cpg = CPLResetExtension(path.c_str(), "cpg");
  VSILFILE* file = VSIFOpenL(cpg.c_str(), "rb");
  if (file == nullptr) {
    const std::string upper = CPLResetExtension(path.c_str(), "CPG");
    file = VSIFOpenL(upper.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
  }
  char buffer[64] = {};
  const size_t read = VSIFReadL(buffer, 1, sizeof(buffer) - 1, file);
  VSIFCloseL(file);
  std::string name;
  for (size_t i = 0; i < read; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (std::isalnum(c)) name += static_cast<char>(std::toupper(c));
  }
  if (name == "UTF8" || name == "65001") return ZoneTextEncoding::Utf8;
  if (name == "932" || name == "CP932" || name == "SJIS" || name == "SHIFTJIS" || name == "WINDOWS31J" ||
      name == "MS932") {
    return ZoneTextEncoding::Cp932;
  }
  return std::nullopt;
}

bool IsShapefile(GDALDataset& dataset) {
  const GDALDriver* driver = dataset.GetDriver();
  return driver != nullptr && EQUAL(driver->GetDescription(), "ESRI Shapefile");
}

// Appends the polygons of `geometry` (a polygon, a multi-polygon, a curve
// polygon, a collection of them) to `parts`.
void CollectPolygons(const OGRGeometry& geometry, std::vector<std::unique_ptr<OGRPolygon>>& parts) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPolygon) {
    parts.emplace_back(geometry.toPolygon()->clone());
  } else if (type == wkbCurvePolygon || type == wkbMultiSurface) {
    std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
    if (linear) CollectPolygons(*linear, parts);
  } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    for (const OGRGeometry* member : *geometry.toGeometryCollection()) {
      if (member != nullptr) CollectPolygons(*member, parts);
    }
  }
}

const OGRPoint* FirstPoint(const OGRGeometry& geometry) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPoint) return geometry.IsEmpty() ? nullptr : geometry.toPoint();
  if (type == wkbMultiPoint) {
    for (const OGRGeometry* member : *geometry.toGeometryCollection()) {
      if (member != nullptr && !member->IsEmpty()) return member->toPoint();
    }
  }
  return nullptr;
}

MapRing RingPoints(const OGRLinearRing& ring) {
  MapRing points;
  points.reserve(static_cast<size_t>(ring.getNumPoints()) + 1);
  for (int i = 0; i < ring.getNumPoints(); ++i) points.push_back({ring.getX(i), ring.getY(i)});
  if (!points.empty() && (points.front().X != points.back().X || points.front().Y != points.back().Y)) {
    points.push_back(points.front());
  }
  return points;
}

// The centroid of the largest of `parts`, or a point on its surface when
// the centroid lies outside it (a crescent, a ring of land round a bay).
void SetCentroid(const std::vector<std::unique_ptr<OGRPolygon>>& parts, ZoneFeature& feature) {
  const OGRPolygon* largest = nullptr;
  for (const auto& part : parts) {
    const double area = part->get_Area();
    if (largest == nullptr || area > feature.LargestArea) {
      largest = part.get();
      feature.LargestArea = area;
    }
  }
  if (largest == nullptr) return;
  OGRPoint centre;
  if (largest->Centroid(&centre) != OGRERR_NONE || centre.IsEmpty()) return;
  if (!centre.Within(largest)) {
    const OGRGeometryH inside = OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRPolygon*>(largest)));
    if (inside != nullptr) {
      const OGRGeometry* point = OGRGeometry::FromHandle(inside);
      if (!point->IsEmpty() && wkbFlatten(point->getGeometryType()) == wkbPoint) centre = *point->toPoint();
      OGR_G_DestroyGeometry(inside);
    }
  }
  feature.Centroid = {centre.getX(), centre.getY()};
}

// A plane for geographic coordinates: transverse Mercator on GRS80 with its
// central meridian and origin at the middle of the layer's extent, in
// metres.
std::unique_ptr<OGRCoordinateTransformation> PlaneFor(const OGRSpatialReference& source, const OGREnvelope& extent) {
  const double lon = (extent.MinX + extent.MaxX) / 2;
  const double lat = (extent.MinY + extent.MaxY) / 2;
  OGRSpatialReference plane;
  plane.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const std::string proj = "+proj=tmerc +lat_0=" + std::to_string(lat) + " +lon_0=" + std::to_string(lon) +
                           " +k=1 +x_0=0 +y_0=0 +ellps=GRS80 +units=m +no_defs";
  if (plane.importFromProj4(proj.c_str()) != OGRERR_NONE) return nullptr;
  return std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(&source, &plane));
}

ReadResult Refused(const std::string& path, std::string_view reason) {
  return ReadResult{ReadStatus::Rejected, messages::NotAZoneFile(path, reason)};
}

}  // namespace

bool ZoneFilesAvailable() { return true; }

ReadResult ReadZoneFile(const std::string& path, ZoneFile& file, ZoneTextEncoding encoding) {
  file = ZoneFile();
  RegisterDriversOnce();
  if (VSIStatBufL stat; VSIStatL(path.c_str(), &stat) != 0) {
    return ReadResult{ReadStatus::Unreadable, messages::CannotOpen(path, messages::kReasonNotFound)};
  }
  // A Shapefile's texts come as they stand in the .dbf; the choice of
  // encoding is ours, not GDAL's.
  const char* const openOptions[] = {"ENCODING=", nullptr};
  std::unique_ptr<GDALDataset, DatasetCloser> dataset(static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, openOptions, nullptr)));
  if (!dataset) return Refused(path, messages::kZoneReasonUnknownFormat);
  if (dataset->GetLayerCount() < 1) return Refused(path, messages::kZoneReasonNoLayer);
  OGRLayer* layer = dataset->GetLayer(0);
  const OGRFeatureDefn* definition = layer->GetLayerDefn();
  for (int f = 0; f < definition->GetFieldCount(); ++f) {
    file.Fields.emplace_back(definition->GetFieldDefn(f)->GetNameRef());
  }
  if (file.Fields.empty()) return Refused(path, messages::kZoneReasonNoField);

  // Geographic coordinates go onto a plane around the layer.
  std::unique_ptr<OGRCoordinateTransformation> toPlane;
  if (const OGRSpatialReference* source = layer->GetSpatialRef(); source != nullptr && source->IsGeographic()) {
    OGRSpatialReference traditional(*source);
    traditional.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGREnvelope extent;
    if (layer->GetExtent(&extent, TRUE) == OGRERR_NONE) {
      toPlane = PlaneFor(traditional, extent);
      if (!toPlane) return Refused(path, messages::kZoneReasonProjection);
      file.Reprojected = true;
    }
  }

  const bool shapefile = IsShapefile(*dataset);
  std::vector<std::vector<std::string>> rawValues;
  bool points = true;
  layer->ResetReading();
  for (auto& feature : *layer) {
    const OGRGeometry* geometry = feature->GetGeometryRef();
    if (geometry == nullptr || geometry->IsEmpty()) {
      ++file.SkippedFeatures;
      continue;
    }
    std::unique_ptr<OGRGeometry> planar;
    if (toPlane) {
      planar.reset(geometry->clone());
      if (planar->transform(toPlane.get()) != OGRERR_NONE) return Refused(path, messages::kZoneReasonProjection);
      geometry = planar.get();
    }
    ZoneFeature out;
    std::vector<std::unique_ptr<OGRPolygon>> parts;
    CollectPolygons(*geometry, parts);
    if (!parts.empty()) {
      points = false;
      for (const auto& part : parts) {
        MapPolygon polygon;
        if (const OGRLinearRing* outer = part->getExteriorRing(); outer != nullptr) polygon.push_back(RingPoints(*outer));
        for (int h = 0; h < part->getNumInteriorRings(); ++h) polygon.push_back(RingPoints(*part->getInteriorRing(h)));
        out.Parts.push_back(std::move(polygon));
      }
      SetCentroid(parts, out);
    } else if (const OGRPoint* point = FirstPoint(*geometry); point != nullptr) {
      out.Centroid = {point->getX(), point->getY()};
    } else {
      ++file.SkippedFeatures;
      continue;
    }
    std::vector<std::string> values(file.Fields.size());
    for (size_t f = 0; f < values.size(); ++f) {
      const int index = static_cast<int>(f);
      if (feature->IsFieldSetAndNotNull(index)) values[f] = feature->GetFieldAsString(index);
    }
    rawValues.push_back(std::move(values));
    file.Features.push_back(std::move(out));
  }
  if (file.Features.empty()) return Refused(path, messages::kZoneReasonNoShape);
  file.Points = points;

  // Texts: GeoJSON and GeoPackage are UTF-8; a Shapefile's .dbf is what the
  // choice or its .cpg says, else CP932 when every text decodes as CP932.
  ZoneTextEncoding use = ZoneTextEncoding::Utf8;
  if (shapefile) {
    use = encoding != ZoneTextEncoding::Auto ? encoding : CpgEncoding(path).value_or(ZoneTextEncoding::Auto);
  }
  Windows31JDecoder cp932;
  std::string decoded;
  if (use == ZoneTextEncoding::Auto) {
    // CP932 first; but Japanese in CP932 is almost never valid UTF-8 as a
    // whole, while UTF-8 often decodes as CP932 (into other characters), so
    // texts that are all valid UTF-8 are taken as UTF-8.
    bool allCp932 = true, allUtf8 = true;
    const auto look = [&](const std::string& text) {
      if (IsAscii(text)) return;
      allUtf8 = allUtf8 && IsValidUtf8(text);
      allCp932 = allCp932 && cp932.Decode(text, decoded) == 0;
    };
    std::for_each(file.Fields.begin(), file.Fields.end(), look);
    for (const auto& values : rawValues) std::for_each(values.begin(), values.end(), look);
    use = allCp932 && !allUtf8 ? ZoneTextEncoding::Cp932 : ZoneTextEncoding::Utf8;
  }
  file.Encoding = use;
  auto decode = [&](std::string& value) {
    if (IsAscii(value)) return;
    if (use == ZoneTextEncoding::Cp932) {
      cp932.Decode(value, decoded);
      value = decoded;
    } else if (!IsValidUtf8(value)) {
      RepairUtf8(value, decoded);
      value = decoded;
    }
  };
  std::for_each(file.Fields.begin(), file.Fields.end(), decode);
  for (size_t i = 0; i < rawValues.size(); ++i) {
    std::for_each(rawValues[i].begin(), rawValues[i].end(), decode);
    file.Features[i].Values = std::move(rawValues[i]);
  }
  return ReadResult();
}

}  // namespace corvane
