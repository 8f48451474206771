// Where the map's pieces stand on a page: the zones fitted into the map's
// area, the lines offset to either side, the circles, the labels that fit,
// the legend and the caption.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "aggregation/map_picture.h"
#include "aggregation/map_texts.h"
#include "core/messages/messages.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

constexpr double kMargin = 18;
constexpr double kLegendWidth = 215;
// Height of one caption line; LayoutMap also reserves the bottom strip from it, so the map's area
// shrinks as source lines are added.
constexpr double kCaptionLine = 12;
constexpr double kMaxLineWidth = 10;
constexpr double kMinLineWidth = 0.3;
// Free space between a line and the straight path it runs beside. Opposite lines each keep it on
// their own side, so they stand 1.2 apart.
constexpr double kLineGap = 0.6;
constexpr double kMaxCircle = 14;
constexpr double kMinCircle = 1.5;  // between the two directions of a pair

constexpr MapColor kSequential[] = {0xFEEDDE, 0xFDBE85, 0xFD8D3C, 0xE6550D, 0xA63603};
// The colour at index 2 belongs to the class around 0, and the two on either side to falling and
// rising values, so the order must match the bounds in ClassesOf.
constexpr MapColor kDiverging[] = {0x2166AC, 0x92C5DE, 0xF7F7F7, 0xF4A582, 0xB2182B};
constexpr MapColor kNoValue = 0xD9D9D9;
constexpr MapColor kOutside = 0xF0F0F0;
constexpr MapColor kPlain = 0xFFFFFF;
constexpr MapColor kFlowLine = 0xC81F4E9D;
constexpr MapColor kIncreaseLine = 0xD0B2182B;
constexpr MapColor kDecreaseLine = 0xD02166AC;

struct Box {
  double Left, Top, Right, Bottom;
  // Boxes that only touch do not meet. An inverted box, such as one no point was added to, meets
  // nothing.
  bool Meets(const Box& o) const { return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom; }
};

// About how wide a text is: a full-width character as wide as the size, an
// ASCII one a little over half.
double TextWidth(std::string_view text, double size) {
  // At size 10, one ASCII letter and one full-width character come to 5.6 + 10 = 15.6.
  double width = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    width += c.Code < 0x80 ? 0.56 * size : size;
    i += c.Length;
  }
  return width;
}

std::string Grouped(double value) {
  // The sign is decided after rounding, so -0.4 gives "0" and not "−0", while -0.6 gives "−1".
  const double rounded = std::round(std::abs(value));
  std::string text = messages::GroupedDigits(static_cast<uint64_t>(rounded));
  return value < 0 && rounded > 0 ? "−" + text : text;
}

std::string FillNumber(double value, MapFill fill) {
  // Only the share keeps a decimal; the other fills are shown as whole numbers with grouped
  // digits.
  if (fill != MapFill::OwnShare) return Grouped(value);
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

// A round number at or below `value`: 1, 2 or 5 times a power of ten.
double RoundDown(double value) {
  if (value <= 0) return 0;
  // For 308.5 the power is 100: 500 is too large, 200 fits, so the result is 200.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {5.0, 2.0, 1.0}) {
    if (step * power <= value) return step * power;
  }
  // Reached for a finite value only when rounding in log10 and pow leaves the power just above the
  // value.
  return power;
}

// The value at fraction q of the sorted values.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  // Nearest rank, counted from 1: with 10 values and q = 0.2 the rank is 2, so sorted[1] is taken.
  // The result is always one of the values, never a mean of two, and the clamps keep the index
  // inside the vector.
  const double rank = std::ceil(q * static_cast<double>(sorted.size()));
  const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(std::max(1.0, rank)) - 1);
  return sorted[at];
}

// The fill's five classes: their upper bounds (the last open) and colours.
struct FillClasses {
  double Bounds[4] = {};
  const MapColor* Colors = kSequential;
  bool Diverging = false;
  MapColor ColorOf(double value) const {
    for (size_t c = 0; c < 4; ++c) {
      // A sequential bound is itself one of the values and belongs to the class below it, hence
      // the <= there. With a first bound of 20, a value of 20 takes the lightest colour.
      if (Diverging ? value < Bounds[c] : value <= Bounds[c]) return Colors[c];
    }
    return Colors[4];
  }
};

FillClasses ClassesOf(const MapData& data) {
  FillClasses classes;
  std::vector<double> values;
  // Zones without a value do not shift the class bounds; LayoutMap paints them in kNoValue.
  for (const auto& value : data.FillValues) {
    if (value) values.push_back(*value);
  }
  // Net movements and differences can be negative, so they need colours that part at 0.
  classes.Diverging = data.Fill == MapFill::Net || data.Difference;
  if (classes.Diverging) {
    // Symmetric about 0: the thirds of the sizes of the values.
    std::vector<double> sizes;
    // Zeros are left out so that many unchanged zones do not pull the thirds down to 0. The lower
    // third is therefore 0 only when there is no other value at all.
    for (const double v : values) {
      if (v != 0) sizes.push_back(std::abs(v));
    }
    std::sort(sizes.begin(), sizes.end());
    // Sizes 5, 10, 20, 30, 40, 60 give low = 10 and high = 30, so the bounds become -30, -10, 10,
    // 30.
    const double low = Quantile(sizes, 1.0 / 3), high = Quantile(sizes, 2.0 / 3);
    classes.Colors = kDiverging;
    classes.Bounds[0] = -high;
    classes.Bounds[1] = -low;
    classes.Bounds[2] = low;
    classes.Bounds[3] = high;
    // A value of 0 (or all equal) falls in the middle class.
    if (low == 0) classes.Bounds[1] = -std::numeric_limits<double>::min(), classes.Bounds[2] = std::numeric_limits<double>::min();
  } else {
    std::sort(values.begin(), values.end());
    // Equal values can make neighbouring bounds equal; ColorOf then never reaches the class
    // between them, and the legend leaves it out.
    for (size_t c = 0; c < 4; ++c) classes.Bounds[c] = Quantile(values, 0.2 * static_cast<double>(c + 1));
  }
  return classes;
}

double LineWidth(const MapData& data, int64_t value, double largest) {
  // No flow sets a scale here, so the division below must not run.
  if (largest <= 0) return kMinLineWidth;
  const double share = std::abs(static_cast<double>(value)) / largest;
  // A flow of a quarter of the largest is 5 wide by square root and 2.5 in proportion. The minimum
  // below keeps tiny flows visible, so widths at that floor no longer tell values apart.
  const double width = kMaxLineWidth * (data.Width == MapWidth::Sqrt ? std::sqrt(share) : share);
  return std::max(kMinLineWidth, width);
}

double CircleRadius(const MapData& data, int64_t value, double largest) {
  if (largest <= 0) return kMinCircle;
  // With the square root the circle's area, not its radius, follows the value: a quarter of the
  // largest gives radius 7 of 14.
  const double share = std::abs(static_cast<double>(value)) / largest;
  return std::max(kMinCircle, kMaxCircle * (data.Width == MapWidth::Sqrt ? std::sqrt(share) : share));
}

}  // namespace

MapLayout LayoutMap(const MapData& data, const ZoneFile& zones, const ZoneJoin& join, const MapView& view) {
  MapLayout layout;
  layout.Width = view.Width;
  layout.Height = view.Height;
  // One line for the caption, one for each source line, and 6 to spare: two source lines take 12 ×
  // 3 + 6 = 42. The lines added at the end must stay the ones counted here.
  const double captionHeight = view.Legend ? kCaptionLine * static_cast<double>(1 + data.SourceLines.size()) + 6 : 0;
  const double right = view.Width - kMargin - (view.Legend ? kLegendWidth : 0);
  const double bottom = view.Height - kMargin - captionHeight;
  layout.Clip[0] = {kMargin, kMargin};
  // The area stays at least 1 by 1 even on a page smaller than its margins and legend, so the
  // scale below stays positive.
  layout.Clip[1] = {std::max(kMargin + 1, right), std::max(kMargin + 1, bottom)};

  // The zones of the list each feature belongs to.
  std::vector<int32_t> zoneOf(zones.Features.size(), -1);
  // Turns the join round, from zone to features into feature to zone. A feature that no zone
  // claims keeps -1, which marks it as outside the list from here on.
  for (size_t z = 0; z < join.Features.size(); ++z) {
    for (const int32_t f : join.Features[z]) zoneOf[static_cast<size_t>(f)] = static_cast<int32_t>(z);
  }

  // The extent: every feature of the file and every entry's point.
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  const auto extend = [&](MapPoint p) {
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  };
  for (const ZoneFeature& feature : zones.Features) {
    if (feature.Parts.empty()) extend(feature.Centroid);
    for (const MapPolygon& part : feature.Parts) {
      // Only the first ring of a part is measured; its other rings do not widen the extent.
      if (!part.empty()) std::for_each(part.front().begin(), part.front().end(), extend);
    }
  }
  for (const auto* entries : {&data.Origins, &data.Destinations}) {
    for (const MapEntry& entry : *entries) {
      if (entry.HasPoint) extend(entry.Point);
    }
  }
  // Still inverted means that nothing was measured. Without this reset the spans and the middle
  // would be worked out from the numeric limits.
  if (minX > maxX) minX = maxX = minY = maxY = 0;
  const double areaWidth = layout.Clip[1].X - layout.Clip[0].X, areaHeight = layout.Clip[1].Y - layout.Clip[0].Y;
  // The floor avoids a division by 0 when all points share one X or one Y.
  const double spanX = std::max(maxX - minX, 1e-9), spanY = std::max(maxY - minY, 1e-9);
  // The smaller ratio fits both directions without distortion, and 0.96 leaves a little air at
  // zoom 1. An area of 400 × 300 and an extent of 2 × 1 give min(200, 300) × 0.96 = 192.
  layout.Scale = std::min(areaWidth / spanX, areaHeight / spanY) * 0.96 * view.Zoom;
  // The pan is added after scaling, so it is in page units and shifts the map equally far at every
  // zoom.
  const double midX = (layout.Clip[0].X + layout.Clip[1].X) / 2 + view.Pan.X;
  const double midY = (layout.Clip[0].Y + layout.Clip[1].Y) / 2 + view.Pan.Y;
  // The page position of map point (0, 0), chosen so that the middle of the extent lands on (midX,
  // midY). Y is added here and subtracted in `page` because map Y grows upwards and page Y
  // downwards.
  layout.MapOrigin = {midX - (minX + maxX) / 2 * layout.Scale, midY + (minY + maxY) / 2 * layout.Scale};
  const auto page = [&](MapPoint p) { return MapPoint{layout.MapOrigin.X + p.X * layout.Scale, layout.MapOrigin.Y - p.Y * layout.Scale}; };
  const Box clip{layout.Clip[0].X, layout.Clip[0].Y, layout.Clip[1].X, layout.Clip[1].Y};

  // The zones, those outside the map's area left out.
  const FillClasses classes = ClassesOf(data);
  for (size_t f = 0; f < zones.Features.size(); ++f) {
    const ZoneFeature& feature = zones.Features[f];
    if (feature.Parts.empty()) continue;
    MapLayout::Shape shape;
    shape.Zone = zoneOf[f];
    // Starts inverted so that the first point sets all four sides; a feature whose rings hold no
    // points stays inverted and is dropped below.
    Box box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max()};
    for (const MapPolygon& part : feature.Parts) {
      for (const MapRing& ring : part) {
        std::vector<MapPoint>& out = shape.Rings.emplace_back();
        out.reserve(ring.size());
        for (const MapPoint p : ring) {
          const MapPoint q = page(p);
          box = {std::min(box.Left, q.X), std::min(box.Top, q.Y), std::max(box.Right, q.X), std::max(box.Bottom, q.Y)};
          out.push_back(q);
        }
      }
    }
    if (!box.Meets(clip)) continue;
    if (shape.Zone < 0) {
      shape.Fill = kOutside;
    } else {
      // FillValues and Outlined are indexed by the zone's place in the list, so both must have an
      // entry for each joined zone, even when no fill is chosen.
      const auto& value = data.FillValues[static_cast<size_t>(shape.Zone)];
      shape.Fill = data.Fill == MapFill::None ? kPlain : value ? classes.ColorOf(*value) : kNoValue;
      shape.Outlined = data.Outlined[static_cast<size_t>(shape.Zone)];
    }
    layout.Shapes.push_back(std::move(shape));
  }

  // The lines and circles, the smallest first so that the largest lie on top.
  // Lines and circles each have their own scale, so that large flows inside
  // the zones do not thin every line.
  double largest = 0, largestInside = 0;
  // The two maxima need a pass of their own, because each width and radius below is a share of
  // them. Sizes count without sign, so a large decrease sets the scale as well.
  for (const MapPair& pair : data.Pairs) {
    const MapEntry& from = data.Origins[static_cast<size_t>(pair.Origin)];
    const MapEntry& to = data.Destinations[static_cast<size_t>(pair.Destination)];
    const bool inside = from.Text == to.Text || (from.Point.X == to.Point.X && from.Point.Y == to.Point.Y);
    double& top = inside ? largestInside : largest;
    top = std::max(top, std::abs(static_cast<double>(pair.Value)));
  }
  // Walking backwards draws the smallest first only if Pairs comes sorted with the largest first.
  // The index k is kept in each line and circle, and PairAt hands it back.
  for (size_t k = data.Pairs.size(); k-- > 0;) {
    const MapPair& pair = data.Pairs[k];
    const MapEntry& from = data.Origins[static_cast<size_t>(pair.Origin)];
    const MapEntry& to = data.Destinations[static_cast<size_t>(pair.Destination)];
    const double width = LineWidth(data, pair.Value, largest);
    const MapColor color = !data.Difference ? kFlowLine : pair.Value > 0 ? kIncreaseLine : kDecreaseLine;
    const MapPoint a = page(from.Point), b = page(to.Point);
    const double dx = b.X - a.X, dy = b.Y - a.Y, length = std::hypot(dx, dy);
    // An entry to itself, or to another at the same point (a group of one
    // zone and that zone), is a circle.
    if (from.Text == to.Text || length < 1e-6) {
      layout.Circles.push_back({k, a, CircleRadius(data, pair.Value, largestInside), color});
      continue;
    }
    const double ux = dx / length, uy = dy / length;
    // The left of the direction of travel, on a page whose y runs down.
    const double nx = uy, ny = -ux;
    // Half the width is included so that the line's edge, not its centre, keeps the gap: a width
    // of 10 moves the centre by 5.6.
    const double offset = width / 2 + kLineGap;
    // The cap of a third keeps a visible shaft on short lines: at width 10 and length 30 the arrow
    // is 10 long, not 22.
    const double arrowLength = std::min(length / 3, std::max(5.0, 2.2 * width));
    const double arrowHalf = std::max(2.5, 1.1 * width);
    MapLayout::Line line;
    line.Pair = k;
    line.Width = width;
    line.Color = color;
    // Both ends stop 2 short of their points along the direction of travel.
    const MapPoint tip{b.X + nx * offset - ux * 2, b.Y + ny * offset - uy * 2};
    line.From = {a.X + nx * offset + ux * 2, a.Y + ny * offset + uy * 2};
    // The shaft ends at the arrow's base, so that a wide line does not stick out around the tip.
    line.To = {tip.X - ux * arrowLength, tip.Y - uy * arrowLength};
    line.Arrow[0] = tip;
    line.Arrow[1] = {line.To.X + nx * arrowHalf, line.To.Y + ny * arrowHalf};
    line.Arrow[2] = {line.To.X - nx * arrowHalf, line.To.Y - ny * arrowHalf};
    layout.Lines.push_back(line);
  }

  // Labels: the groups first, then the largest zones, each only where it
  // meets no label placed before it.
  struct Candidate {
    std::string Text;
    MapPoint At;
    double Size;
    bool Bold;
  };
  std::vector<Candidate> candidates;
  std::vector<std::string_view> groupsNamed;
  for (const auto* entries : {&data.Origins, &data.Destinations}) {
    for (const MapEntry& entry : *entries) {
      if (!entry.Group || !entry.HasPoint) continue;
      // A group chosen both as origin and as destination gets one label. The views point into the
      // entries of `data`, which outlive them.
      if (std::find(groupsNamed.begin(), groupsNamed.end(), entry.Text) != groupsNamed.end()) continue;
      groupsNamed.push_back(entry.Text);
      candidates.push_back({entry.Text, page(entry.Point), 9, true});
    }
  }
  std::vector<size_t> byArea;
  for (size_t z = 0; z < join.Features.size(); ++z) {
    if (!join.Features[z].empty()) byArea.push_back(z);
  }
  const auto areaOf = [&](size_t z) {
    double area = 0;
    // A zone made of several features ranks by its largest single one, not by their sum.
    for (const int32_t f : join.Features[z]) area = std::max(area, zones.Features[static_cast<size_t>(f)].LargestArea);
    return area;
  };
  std::vector<double> areas(join.Features.size(), 0);
  for (const size_t z : byArea) areas[z] = areaOf(z);
  // The stable sort keeps zones of equal area in list order, so the same input gives the same
  // labels.
  std::stable_sort(byArea.begin(), byArea.end(), [&](size_t a, size_t b) { return areas[a] > areas[b]; });
  // The largest zones only, so that names do not cover the lines.
  constexpr size_t kZoneLabels = 50;
  // Groups do not use up the zones' allowance of labels.
  const size_t groupLabels = candidates.size();
  for (const size_t z : byArea) {
    if (candidates.size() >= groupLabels + kZoneLabels) break;
    const MapPoint at = page(join.Centroids[z]);
    // Zones out of view are passed over before they count towards the limit, so zooming in gives
    // smaller zones their names.
    const bool inView = at.X > clip.Left && at.X < clip.Right && at.Y > clip.Top && at.Y < clip.Bottom;
    if (inView && z < data.ZoneNames.size()) candidates.push_back({data.ZoneNames[z], at, 7, false});
  }
  std::vector<Box> placed;
  for (const Candidate& candidate : candidates) {
    const double width = TextWidth(candidate.Text, candidate.Size);
    // The estimated text box, centred on the point with 1 to spare on each side.
    const Box box{candidate.At.X - width / 2 - 1, candidate.At.Y - candidate.Size, candidate.At.X + width / 2 + 1,
                  candidate.At.Y + candidate.Size * 0.3};
    if (box.Left < clip.Left || box.Right > clip.Right || box.Top < clip.Top || box.Bottom > clip.Bottom) continue;
    // The order of the candidates is their priority: a label once placed is never moved or removed
    // for a later one.
    if (std::any_of(placed.begin(), placed.end(), [&](const Box& other) { return other.Meets(box); })) continue;
    placed.push_back(box);
    layout.Labels.push_back({candidate.Text, {candidate.At.X, candidate.At.Y - 3}, candidate.Size, candidate.Bold});
  }

  // Without a legend there is no caption either, which is why captionHeight is 0 in that case.
  if (!view.Legend) return layout;
  // The legend: the lines' widths, the circles, the fill's classes.
  using Item = MapLayout::LegendItem;
  layout.LegendAt = {view.Width - kMargin - kLegendWidth + 10, kMargin};
  layout.Legend.push_back({Item::Kind::Heading, 0, 0, data.Difference ? map_texts::kLegendDifferences : map_texts::kLegendFlows});
  if (largest > 0) {
    const MapColor sample = data.Difference ? kIncreaseLine : kFlowLine;
    double last = -1;
    // By square root these fractions are drawn at full, about half and about a fifth of the width.
    // A largest flow of 1234 gives samples for 1234, 200 and 20.
    for (const double fraction : {1.0, 0.25, 0.04}) {
      const double value = fraction == 1.0 ? largest : RoundDown(largest * fraction);
      if (value <= 0 || value == last) continue;
      last = value;
      layout.Legend.push_back({Item::Kind::LineWidth, sample, LineWidth(data, static_cast<int64_t>(value), largest), Grouped(value)});
    }
    if (data.Difference) {
      layout.Legend.push_back({Item::Kind::Swatch, kIncreaseLine, 0, map_texts::kLegendIncrease});
      layout.Legend.push_back({Item::Kind::Swatch, kDecreaseLine, 0, map_texts::kLegendDecrease});
    }
    layout.Legend.push_back({Item::Kind::Heading, 0, 0, map_texts::kLegendArrow});
  }
  if (largestInside > 0) {
    layout.Legend.push_back({Item::Kind::Circle, kFlowLine, kMaxCircle,
                             map_texts::LegendCircle(Grouped(largestInside))});
  }
  // Shapes holds only what meets the map's area, so this note goes away when the outlined zones
  // are panned out of view.
  if (std::any_of(layout.Shapes.begin(), layout.Shapes.end(), [](const MapLayout::Shape& s) { return s.Outlined; })) {
    layout.Legend.push_back({Item::Kind::Heading, 0, 0, map_texts::kLegendOutlined});
  }
  if (data.Fill != MapFill::None) {
    // MapFill::None has no heading, hence the shift by one; the order of the enumerators and of
    // kFillHeadings must agree.
    std::string heading = map_texts::kFillHeadings[static_cast<size_t>(data.Fill) - 1];
    if (data.Difference) heading += map_texts::kFillDifferenceSuffix;
    layout.Legend.push_back({Item::Kind::Heading, 0, 0, heading});
    const std::string lowest = "〜 ";
    for (size_t c = 0; c < 5; ++c) {
      std::string text;
      if (c == 0) {
        text = lowest + FillNumber(classes.Bounds[0], data.Fill);
      } else if (c == 4) {
        text = FillNumber(classes.Bounds[3], data.Fill) + " 〜";
      } else {
        text = FillNumber(classes.Bounds[c - 1], data.Fill) + " 〜 " + FillNumber(classes.Bounds[c], data.Fill);
      }
      // Replaces the text made above so that both ends come from one bound and carry the same
      // minus sign: a bound of 10 reads "−10 〜 10".
      if (classes.Diverging && c == 2) text = "−" + FillNumber(classes.Bounds[2], data.Fill) + " 〜 " + FillNumber(classes.Bounds[2], data.Fill);
      // A class that no value can fall in (few zones, equal bounds) is left out.
      if (!classes.Diverging && c > 0 && c < 4 && classes.Bounds[c - 1] == classes.Bounds[c]) continue;
      layout.Legend.push_back({Item::Kind::Swatch, classes.Colors[c], 0, text});
    }
    layout.Legend.push_back({Item::Kind::Swatch, kNoValue, 0, map_texts::kLegendNoData});
  }
  layout.CaptionLines.push_back(data.Caption);
  layout.CaptionLines.insert(layout.CaptionLines.end(), data.SourceLines.begin(), data.SourceLines.end());
  // The first line's position, 16 below the top of the strip reserved by captionHeight.
  layout.CaptionAt = {kMargin, view.Height - kMargin - captionHeight + kCaptionLine + 4};
  return layout;
}

namespace {

double SegmentDistance(MapPoint p, MapPoint a, MapPoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
  // Where p falls along the segment, 0 at a and 1 at b. For a = (0, 0), b = (10, 0) and p = (13,
  // 4) it is 1.3, clamped to 1, so the distance is 5. A segment of no length is measured from a.
  double t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

bool InsideRings(const std::vector<std::vector<MapPoint>>& rings, MapPoint p) {
  bool inside = false;
  for (const auto& ring : rings) {
    // j trails i and starts at the last point, which closes the ring. For an empty ring the
    // subtraction wraps, but the loop does not run.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const MapPoint a = ring[i], b = ring[j];
      // Each edge crossed to the right of p flips the answer, so a hole turns it back to outside.
      // The first test also rules out level edges, which keeps the division from meeting 0, and
      // counts a shared corner once.
      if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

std::optional<size_t> PairAt(const MapLayout& layout, MapPoint at, double tolerance) {
  // The topmost first: the last drawn.
  for (size_t i = layout.Lines.size(); i-- > 0;) {
    const MapLayout::Line& line = layout.Lines[i];
    // Measured up to the arrow's tip, not just the shaft's end. Lines are tried before circles, so
    // a line wins where both are within reach.
    if (SegmentDistance(at, line.From, line.Arrow[0]) <= line.Width / 2 + tolerance) return line.Pair;
  }
  for (size_t i = layout.Circles.size(); i-- > 0;) {
    const MapLayout::Circle& circle = layout.Circles[i];
    if (std::hypot(at.X - circle.Centre.X, at.Y - circle.Centre.Y) <= circle.Radius + tolerance) return circle.Pair;
  }
  return std::nullopt;
}

std::optional<int32_t> ZoneAt(const MapLayout& layout, MapPoint at) {
  for (size_t i = layout.Shapes.size(); i-- > 0;) {
    const MapLayout::Shape& shape = layout.Shapes[i];
    // Shapes outside the list are passed over, so they cannot hide a listed zone beneath them.
    if (shape.Zone >= 0 && InsideRings(shape.Rings, at)) return shape.Zone;
  }
  return std::nullopt;
}

}  // namespace corvane
