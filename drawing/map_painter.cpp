/*
 * Draws a finished map layout through one painting routine and turns the result into picture bytes
 * or a file. PaintMap works in page points on whatever painter it gets, and MapPictureBytes sets
 * up a PNG, SVG or PDF device so that one painter unit is one point there too. SaveMapPicture
 * picks the format from the path, asks for the bytes and writes them. Text goes through TextPath,
 * which makes outlines from a font, so a Qt application object must exist first;
 * OffscreenApplication creates one where there is none.
 */
#include "drawing/map_painter.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>

#include "aggregation/map_texts.h"
#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/platform/system_error.h"

namespace corvane {
namespace {

constexpr double kPngDpi = 300;
const QColor kText(0x22, 0x22, 0x22);
const QColor kZoneEdge(0x80, 0x80, 0x80);
const QColor kGroupEdge(0x33, 0x33, 0x33);

// Reads the colour as 0xAARRGGBB, with a top byte of 0 meaning opaque: 0x00FF8000 gives solid
// (255, 128, 0), and 0x80FF8000 gives the same colour at alpha 128. A fully transparent colour can
// therefore not be expressed.
QColor ColorOf(MapColor color) {
  const int alpha = static_cast<int>(color >> 24);
  QColor out(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF));
  if (alpha != 0) out.setAlpha(alpha);
  return out;
}

QPointF PointOf(MapPoint p) { return {p.X, p.Y}; }

// The program's Japanese face at a large pixel size, scaled to each text's
// size, so that the outlines do not hang on the device's resolution.
constexpr int kFacePixels = 100;
// Qt takes the families in order of preference. Hinting would fit the outlines to the 100-pixel
// grid, and that distortion would remain after scaling.
QFont Face(bool bold) {
  QFont face;
  face.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
  face.setPixelSize(kFacePixels);
  face.setHintingPreference(QFont::PreferNoHinting);
  face.setKerning(false);
  if (bold) face.setWeight(QFont::Bold);
  return face;
}

// The outline of `text` at `size` points, its baseline starting at `at`;
// `centred`: `at` is the middle of the baseline.
QPainterPath TextPath(const std::string& text, double size, MapPoint at, bool bold, bool centred) {
  QPainterPath path;
  path.addText(0, 0, Face(bold), QString::fromStdString(text));
  const double scale = size / kFacePixels;
  // The width is measured at 100 pixels, so it is scaled before halving: an outline 400 wide at
  // size 9 is 36 points wide and moves left by 18.
  const double shift = centred ? -path.boundingRect().width() * scale / 2 : 0;
  QTransform transform;
  // Qt applies the later call to the points first, so the outline is scaled about its baseline
  // start and then moved; the shift is thus in page points.
  transform.translate(at.X + shift, at.Y);
  transform.scale(scale, scale);
  return transform.map(path);
}

void PaintText(QPainter& painter, const std::string& text, double size, MapPoint at, bool bold, bool centred,
               bool halo) {
  const QPainterPath path = TextPath(text, size, at, bold, centred);
  // The pen straddles the outline, so an eighth of the size shows outside it: 1 point for 8-point
  // text. The fill must come second, to cover the half that lies inside the glyphs.
  if (halo) painter.strokePath(path, QPen(Qt::white, size / 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, kText);
}

// With the odd-even rule a ring inside another is a hole whichever way its points run. An empty
// ring has no first point to move to and is skipped.
QPainterPath RingsPath(const std::vector<std::vector<MapPoint>>& rings) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const auto& ring : rings) {
    if (ring.empty()) continue;
    path.moveTo(PointOf(ring.front()));
    for (size_t i = 1; i < ring.size(); ++i) path.lineTo(PointOf(ring[i]));
    path.closeSubpath();
  }
  return path;
}

// Walks down the rows from the top edge at LegendAt, each row's symbol and text placed about its
// middle. The line, circle and swatch all centre on x + 18, and their texts start at x + 44.
void PaintLegend(QPainter& painter, const MapLayout& layout) {
  using Item = MapLayout::LegendItem;
  const double size = layout.TextSize;
  double y = layout.LegendAt.Y;
  const double x = layout.LegendAt.X;
  for (const Item& item : layout.Legend) {
    // Rows grow with their symbol. For a circle, Width is the radius: at text size 8 and radius 10
    // the row is max(14, 24) = 24 points high, which leaves 2 above and below the circle.
    const double rowHeight = item.Of == Item::Kind::LineWidth ? std::max(size + 5, item.Width + 5)
                             : item.Of == Item::Kind::Circle  ? std::max(size + 6, 2 * item.Width + 4)
                                                              : size + 6;
    const double middle = y + rowHeight / 2;
    switch (item.Of) {
      case Item::Kind::Heading:
        // The baseline lies 0.35 of the text size below the row's middle, so that the glyphs
        // themselves look centred on it.
        PaintText(painter, item.Text, size, {x, middle + size * 0.35}, false, false, false);
        break;
      case Item::Kind::LineWidth:
        painter.setPen(QPen(ColorOf(item.Color), item.Width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, middle), QPointF(x + 36, middle));
        PaintText(painter, item.Text, size, {x + 44, middle + size * 0.35}, false, false, false);
        break;
      case Item::Kind::Circle:
        painter.setPen(QPen(ColorOf(item.Color), 1));
        // The fill takes only the red, green and blue, with a fixed alpha of 60; the edge keeps
        // the colour's own alpha.
        painter.setBrush(QColor(ColorOf(item.Color).red(), ColorOf(item.Color).green(), ColorOf(item.Color).blue(), 60));
        painter.drawEllipse(QPointF(x + 18, middle), item.Width, item.Width);
        PaintText(painter, item.Text, size, {x + 44, middle + size * 0.35}, false, false, false);
        break;
      case Item::Kind::Swatch:
        painter.setPen(QPen(kZoneEdge, 0.5));
        painter.setBrush(ColorOf(item.Color));
        painter.drawRect(QRectF(x + 8, middle - size / 2, 20, size));
        PaintText(painter, item.Text, size, {x + 44, middle + size * 0.35}, false, false, false);
        break;
    }
    y += rowHeight;
  }
}

}  // namespace

// Later steps cover earlier ones, so the order of the loops is the stacking order: zones, group
// outlines, circles, lines with arrows, then labels.
void PaintMap(QPainter& painter, const MapLayout& layout) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(QRectF(0, 0, layout.Width, layout.Height), Qt::white);
  const QRectF area(PointOf(layout.Clip[0]), PointOf(layout.Clip[1]));
  // The clip holds only up to the matching restore; the frame, legend and caption are painted
  // after it.
  painter.save();
  painter.setClipRect(area);
  // Zones, then the outlines of the ticked groups' members on top.
  painter.setPen(QPen(kZoneEdge, 0.4));
  for (const MapLayout::Shape& shape : layout.Shapes) {
    painter.setBrush(ColorOf(shape.Fill));
    painter.drawPath(RingsPath(shape.Rings));
  }
  // Without a brush the second pass leaves the zone colours visible. It is a pass of its own
  // because a neighbour filled later would cover part of an outline.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kGroupEdge, 1.4));
  for (const MapLayout::Shape& shape : layout.Shapes) {
    if (shape.Outlined) painter.drawPath(RingsPath(shape.Rings));
  }
  for (const MapLayout::Circle& circle : layout.Circles) {
    const QColor color = ColorOf(circle.Color);
    painter.setPen(QPen(color, 1.2));
    painter.setBrush(QColor(color.red(), color.green(), color.blue(), 50));
    painter.drawEllipse(PointOf(circle.Centre), circle.Radius, circle.Radius);
  }
  for (const MapLayout::Line& line : layout.Lines) {
    const QColor color = ColorOf(line.Color);
    // The pen is set anew for each line, since the arrow below switches it off. A flat cap ends
    // the line exactly at To.
    painter.setPen(QPen(color, line.Width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(PointOf(line.From), PointOf(line.To));
    // With no pen the arrow keeps the exact size of its three points instead of growing by half
    // the line's width.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF arrow[3] = {PointOf(line.Arrow[0]), PointOf(line.Arrow[1]), PointOf(line.Arrow[2])};
    painter.drawPolygon(arrow, 3);
  }
  for (const MapLayout::Label& label : layout.Labels) PaintText(painter, label.Text, label.Size, label.At, label.Bold, true, true);
  // Lifting the clip first lets the frame show its full width; half of it lies outside the area.
  painter.restore();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kZoneEdge, 0.5));
  painter.drawRect(area);
  PaintLegend(painter, layout);
  // CaptionAt is the baseline of the first line; each further one sits the text size plus 3 points
  // lower.
  MapPoint at = layout.CaptionAt;
  for (const std::string& line : layout.CaptionLines) {
    PaintText(painter, line, layout.TextSize, at, false, false, false);
    at.Y += layout.TextSize + 3;
  }
}

std::optional<MapFormat> MapFormatOf(std::string_view path) {
  // The last dot of the whole path counts, folders included: "out.d/map" yields the suffix
  // "d/map", which matches no format.
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string suffix(path.substr(dot + 1));
  // tolower is undefined for negative values, which bytes of a non-ASCII name can be where char is
  // signed; hence the cast.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == "png") return MapFormat::Png;
  if (suffix == "svg") return MapFormat::Svg;
  if (suffix == "pdf") return MapFormat::Pdf;
  return std::nullopt;
}

std::string MapPictureBytes(const MapLayout& layout, MapFormat format, std::string_view title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString name = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  switch (format) {
    case MapFormat::Png: {
      const double scale = kPngDpi / 72;
      // Rounded up so that a fraction of a pixel at the edge is not cut off: 595 by 842 points at
      // 300/72 become 2480 by 3509 pixels.
      QImage image(static_cast<int>(std::ceil(layout.Width * scale)), static_cast<int>(std::ceil(layout.Height * scale)),
                   QImage::Format_RGB32);
      image.setDotsPerMeterX(static_cast<int>(std::lround(kPngDpi / 0.0254)));
      image.setDotsPerMeterY(static_cast<int>(std::lround(kPngDpi / 0.0254)));
      image.fill(Qt::white);
      {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.scale(scale, scale);
        PaintMap(painter, layout);
      }
      if (!image.save(&buffer, "PNG")) return {};
      break;
    }
    case MapFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      // At 72 dpi one unit is one point. The size must be whole and is rounded up, while the view
      // box keeps the exact page.
      svg.setResolution(72);
      svg.setSize(QSize(static_cast<int>(std::ceil(layout.Width)), static_cast<int>(std::ceil(layout.Height))));
      svg.setViewBox(QRectF(0, 0, layout.Width, layout.Height));
      svg.setTitle(name);
      QPainter painter;
      if (!painter.begin(&svg)) return {};
      PaintMap(painter, layout);
      // Ending the painter completes the document in the buffer, so it has to happen before the
      // bytes are read below.
      painter.end();
      break;
    }
    case MapFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(72);
      pdf.setTitle(name);
      pdf.setCreator(QStringLiteral("Corvane"));
      pdf.setPageSize(QPageSize(QSizeF(layout.Width, layout.Height), QPageSize::Point));
      // Without margins the painter's origin is the page's corner, as PaintMap expects.
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter;
      if (!painter.begin(&pdf)) return {};
      PaintMap(painter, layout);
      painter.end();
      break;
    }
  }
  std::string out(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (format == MapFormat::Pdf) {
    // The writer stamps the time and a fresh identifier; the same map gives
    // the same bytes with both fixed (of the same length, so that the
    // cross-reference offsets stand).
    static const std::regex date(R"(/CreationDate \(D:[^)]*\))");
    std::smatch found;
    if (std::regex_search(out, found, date)) {
      std::string fixed = "/CreationDate (D:20000101000000Z";
      // Cuts or pads to one less than the match, leaving room for the bracket: for a 39-character
      // match the 32-character start gets six zeros, and ")" makes 39.
      fixed.resize(static_cast<size_t>(found.length(0)) - 1, '0');
      fixed += ')';
      out.replace(static_cast<size_t>(found.position(0)), static_cast<size_t>(found.length(0)), fixed);
    }
    static const std::regex id(R"(/ID \[<([0-9a-fA-F]*)> <([0-9a-fA-F]*)>\])");
    if (std::regex_search(out, found, id)) {
      // Each half is zeroed at its own captured length, so the two need not be equally long.
      const std::string zeros = "/ID [<" + std::string(static_cast<size_t>(found.length(1)), '0') + "> <" +
                                std::string(static_cast<size_t>(found.length(2)), '0') + ">]";
      out.replace(static_cast<size_t>(found.position(0)), static_cast<size_t>(found.length(0)), zeros);
    }
  }
  return out;
}

// The suffix is checked before any painting. Empty bytes count as a failure and leave the file at
// `path` untouched; `message` is set only when the result is false.
bool SaveMapPicture(const MapLayout& layout, const std::string& path, std::string_view title, std::string& message) {
  const std::optional<MapFormat> format = MapFormatOf(path);
  if (!format) {
    message = std::string(map_texts::kPictureSuffixes) + "\r\n" + path + "\r\n";
    return false;
  }
  const std::string bytes = MapPictureBytes(layout, *format, title);
  SystemError error;
  if (bytes.empty()) {
    message = messages::CannotWrite(path, messages::kReasonWriteIoError);
    return false;
  }
  if (!platform::WriteWholeFile(path, bytes, error)) {
    message = messages::CannotWrite(path, WriteErrorText(error));
    return false;
  }
  return true;
}

std::unique_ptr<QGuiApplication> OffscreenApplication() {
  // Null here means that an application is already there, not that creating one failed.
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // Qt keeps referring to argc and argv for as long as the application lives, so they must outlast
  // this call. The name is an array because argv needs writable characters.
  static int argc = 1;
  static char name[] = "corvane-report";
  static char* argv[] = {name, nullptr};
  // The platform is chosen while the application is constructed, so this must come first; it
  // replaces any value already set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own notes (a missing runtime folder, fonts) are not for the user
  // of a command that writes a picture.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace corvane
