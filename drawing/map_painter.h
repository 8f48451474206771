// Painting a laid-out map with QPainter, on the screen or into a PNG (300
// dpi), SVG or PDF file; the texts in the program's Japanese face, as
// outlines, so that a picture shows the same on any machine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QPainter>

#include "aggregation/map_picture.h"

namespace corvane {

// Paints `layout` with its page's point as the painter's unit.
void PaintMap(QPainter& painter, const MapLayout& layout);

enum class MapFormat { Png, Svg, Pdf };
// The format a file name's suffix asks for (.png, .svg, .pdf, any case).
std::optional<MapFormat> MapFormatOf(std::string_view path);

// The bytes of `layout` as a picture of `format`: the same bytes for the
// same layout. Empty when painting failed.
std::string MapPictureBytes(const MapLayout& layout, MapFormat format, std::string_view title);

// Writes the picture to `path` in the format its suffix names, replacing a
// file there only once every byte is written. Gives false with `message`
// (the path and the reason) when the suffix is none of the three or the
// write fails.
bool SaveMapPicture(const MapLayout& layout, const std::string& path, std::string_view title, std::string& message);

// The application object that fonts and painting need where none runs
// (corvane-report): Qt's offscreen platform, no display; kept for as long
// as pictures are made. None when an application already runs.
std::unique_ptr<QGuiApplication> OffscreenApplication();

}  // namespace corvane
