// The map of desire lines and zones, as plain values: which pairs of the
// selection it draws under the stated cut (MapData), and where everything
// stands on a page (MapLayout), which the window and corvane-report paint
// the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/selection.h"
#include "core/formats/zone_file.h"
#include "core/store/group_table.h"
#include "core/store/od_store.h"

namespace corvane {

// The stated cut: the N largest pairs, the pairs of at least X, or the
// largest pairs that together make P % of the flow.
enum class MapCutKind { Top, Min, Share };
struct MapCut {
  MapCutKind Kind = MapCutKind::Top;
  double Value = 500;
};
// "top:500", "min:100", "share:90"; false for anything else.
bool ParseMapCut(std::string_view text, MapCut& cut);

enum class MapWidth { Sqrt, Linear };                     // line width ∝ √flow, or ∝ flow
enum class MapFill { None, Inflow, Outflow, Net, OwnShare };  // what colours the zones

// What the map is drawn from: the same lists and data set as the OD table,
// the zones' shapes joined to ZoneNames (the zone list's texts).
struct MapInput {
  const ODStore* Store = nullptr;
  const GroupTable* Groups = nullptr;
  SelectionLists Lists;
  int32_t DataSet = 0;
  // A comparison base: differences (data set − base) in place of flows.
  const ODStore* Base = nullptr;
  int32_t BaseDataSet = 0;
  std::string BaseName;
  const ZoneFile* Zones = nullptr;
  const ZoneJoin* Join = nullptr;
  std::vector<std::string> ZoneNames;
  // The zones as the lists show them (ListContents::ZoneTexts), position by
  // position; empty: ZoneNames. Ticked entries are found by either, and
  // the map names zones by these.
  std::vector<std::string> ZoneTexts;
  MapCut Cut;
  MapWidth Width = MapWidth::Sqrt;
  MapFill Fill = MapFill::None;
  std::vector<std::string> SourceFiles;  // the files' names, for the caption
};

// One end of the lines: a ticked zone or group, or a zone of the whole data
// set when nothing is ticked.
struct MapEntry {
  std::string Text;
  bool Group = false;
  std::vector<int32_t> Zones;  // the members' positions in ZoneNames
  bool HasPoint = false;       // some member has a shape
  MapPoint Point;              // its centroid; a group's the flow-weighted centroid of its members
};

// One directed pair; Origin == Destination for the flow inside an entry.
struct MapPair {
  int32_t Origin = 0;       // in MapData::Origins
  int32_t Destination = 0;  // in MapData::Destinations
  int64_t Value = 0;        // the flow, or the difference from the base
};

struct MapData {
  std::vector<MapEntry> Origins;
  std::vector<MapEntry> Destinations;
  // The pairs drawn (the cut, among those whose two entries have a point),
  // largest |value| first, then by origin and destination.
  std::vector<MapPair> Pairs;
  size_t All = 0;            // the pairs whose value is not 0, drawn or not
  int64_t Total = 0;         // the sum of |value| over those
  int64_t ShownTotal = 0;    // the same over Pairs
  bool Difference = false;   // values are data set − base
  std::string DataSetName;
  std::string BaseName;
  std::vector<std::string> ZoneNames;  // the zone list's texts, as the input gave them
  // One per zone of ZoneNames: the fill's value, where the zone has a shape
  // and the data set has the zone.
  std::vector<std::optional<double>> FillValues;
  MapFill Fill = MapFill::None;
  MapWidth Width = MapWidth::Sqrt;
  std::vector<bool> Outlined;  // per zone: a member of a ticked group
  std::string Caption;         // 「表示 N 組／全 M 組、移動数の P %」
  std::vector<std::string> SourceLines;  // the data set (and base) and the files

  // The value from origin entry `origin` to destination entry
  // `destination`, summed from the store as BuildMapData does. Valid while
  // the stores of the input live unchanged.
  int64_t ValueBetween(int32_t origin, int32_t destination) const;
  // The same for the entries named `from` and `to`, none when a side has
  // no entry of that text.
  std::optional<int64_t> ValueBetween(std::string_view from, std::string_view to) const;
  // The value of the way back of `pair`: from its destination's zones to
  // its origin's, whether or not those are entries of the sides.
  int64_t ValueBack(const MapPair& pair) const;

  // Where each entry's members stand in the data set and the base (-1 where absent).
  struct Members {
    std::vector<int32_t> Here, InBase;
  };
  std::vector<Members> OriginMembers, DestinationMembers;
  const ODStore* Store = nullptr;
  const ODStore* Base = nullptr;
  int32_t DataSet = 0, BaseDataSet = 0;

 private:
  int64_t SumOf(const Members& from, const Members& to) const;
};

// The pairs of the selection and the stated cut; a data set or base the
// store lacks draws nothing. When neither side has a ticked entry, every
// zone of the data set is an entry of both; when one side has none, every
// zone is an entry of that side.
MapData BuildMapData(const MapInput& input);

// The label of each zone of `zoneNames` (a long table's name column), all
// empty when the store has none.
std::vector<std::string> ZoneLabelsOf(const ODStore& store, const std::vector<std::string>& zoneNames);

// The last part of a path, after its last / or \.
std::string FileNameOf(std::string_view path);

// The caption of a cut: 「表示 N 組／全 M 組、移動数の P %」 (P to one decimal).
std::string MapCaption(size_t shown, size_t all, int64_t shownTotal, int64_t total);

// Colours as 0xRRGGBB, with an alpha byte on top where not opaque.
using MapColor = uint32_t;

struct MapLayout {
  double Width = 0;   // the page, in points
  double Height = 0;
  MapPoint MapOrigin;  // page = MapOrigin + (x, -y) * Scale
  double Scale = 1;
  struct Shape {
    int32_t Zone = 0;
    std::vector<std::vector<MapPoint>> Rings;  // page coordinates
    MapColor Fill = 0;
    bool Outlined = false;
  };
  struct Line {
    size_t Pair = 0;  // position in MapData::Pairs
    MapPoint From, To;  // offset to the left of the direction of travel
    double Width = 0;
    MapColor Color = 0;
    MapPoint Arrow[3];  // the arrowhead: tip, then the two barbs
  };
  struct Circle {
    size_t Pair = 0;
    MapPoint Centre;
    double Radius = 0;
    MapColor Color = 0;
  };
  struct Label {
    std::string Text;
    MapPoint At;  // the middle of its baseline
    double Size = 0;
    bool Bold = false;
  };
  struct LegendItem {
    enum class Kind { Swatch, LineWidth, Circle, Heading } Of = Kind::Heading;
    MapColor Color = 0;
    double Width = 0;  // LineWidth: the line's width; Circle: its radius
    std::string Text;
  };
  MapPoint Clip[2];  // the map's area on the page (top left, bottom right)
  std::vector<Shape> Shapes;
  std::vector<Line> Lines;
  std::vector<Circle> Circles;
  std::vector<Label> Labels;
  std::vector<LegendItem> Legend;
  MapPoint LegendAt;  // the legend's top left
  std::vector<std::string> CaptionLines;
  MapPoint CaptionAt;  // the first caption line's baseline, left
  double TextSize = 9;
};

// How the map's area is fitted: the view of the data's extent in the map
// area, then zoomed by Zoom about the area's middle and moved by Pan (in
// points).
struct MapView {
  double Width = 842;  // A4 landscape, in points
  double Height = 595;
  double Zoom = 1;
  MapPoint Pan;
  bool Legend = true;  // a legend panel on the right and the caption below
};

MapLayout LayoutMap(const MapData& data, const ZoneFile& zones, const ZoneJoin& join, const MapView& view);

// The drawn pair under the page point `at` (a line or a circle within
// `tolerance` points), or none.
std::optional<size_t> PairAt(const MapLayout& layout, MapPoint at, double tolerance);
// The zone whose shape holds the page point `at`, or none.
std::optional<int32_t> ZoneAt(const MapLayout& layout, MapPoint at);

}  // namespace corvane
