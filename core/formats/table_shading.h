// Shading a table's cells by value, the same on screen and in a workbook:
// a sequential scale for values (white at the least, a pale blue at the
// median, a mid blue at the most) and a diverging one for differences
// (blue below the centre, white at it, red above). Every colour is light
// enough for black text (a contrast of 5:1 or more), since a workbook's
// colour scale cannot change the text's colour. Each side of a scale
// runs straight from its end to its middle, as Excel's three-colour scales
// do, so that the workbook's conditional format gives the colours the
// window shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvane {

enum class ShadeScale { None, Sequential, Diverging };

struct Shading {
  ShadeScale Scale = ShadeScale::None;
  double Centre = 0;  // Diverging: the value shown white (0 for differences, 1 for ratios)
  // Above 0: the ends are fixed at Centre ÷ Spread and Centre × Spread
  // rather than the table's least and most (ratios: halved to doubled, so
  // that one pair grown from almost nothing does not wash out the rest).
  double Spread = 0;
};

struct ShadeColour {
  uint8_t R = 255, G = 255, B = 255;
  // 0xRRGGBB, as a workbook gives colours.
  constexpr uint32_t Rgb() const { return (uint32_t{R} << 16) | (uint32_t{G} << 8) | B; }
  friend constexpr bool operator==(const ShadeColour&, const ShadeColour&) = default;
};

// The three colours of each scale: at the least value, the middle, the most.
inline constexpr ShadeColour kSequentialColours[3] = {{255, 255, 255}, {198, 219, 239}, {66, 146, 198}};
inline constexpr ShadeColour kDivergingColours[3] = {{67, 147, 195}, {247, 247, 247}, {214, 96, 77}};

inline const ShadeColour* ScaleColours(ShadeScale scale) {
  return scale == ShadeScale::Diverging ? kDivergingColours : kSequentialColours;
}

// The ends and the middle of a table's values: the least, the middle (the
// median for a sequential scale, the centre for a diverging one) and the
// most.
struct ShadeRange {
  double Least = 0;
  double Middle = 0;
  double Most = 0;
};

// The colour of `value` on `scale` over `range`: each half between its end
// and the middle, a value beyond an end taking that end's colour.
inline ShadeColour ShadeOf(ShadeScale scale, const ShadeRange& range, double value) {
  const ShadeColour* colours = ScaleColours(scale);
  const auto mix = [](const ShadeColour& from, const ShadeColour& to, double share) {
    share = std::clamp(share, 0.0, 1.0);
    const auto channel = [share](uint8_t a, uint8_t b) {
      return static_cast<uint8_t>(static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * share + 0.5);
    };
    return ShadeColour{channel(from.R, to.R), channel(from.G, to.G), channel(from.B, to.B)};
  };
  if (value <= range.Middle) {
    // A middle at the least: a sequential scale's least stays white (a
    // median of 0 in a table of many zeros), a diverging one's centre too.
    const double span = range.Middle - range.Least;
    if (span > 0) return mix(colours[0], colours[1], (value - range.Least) / span);
    const bool low = scale == ShadeScale::Sequential ? value <= range.Least : value < range.Middle;
    return colours[low ? 0 : 1];
  }
  const double span = range.Most - range.Middle;
  return span <= 0 ? colours[1] : mix(colours[1], colours[2], (value - range.Middle) / span);
}

// Whether text on `colour` reads better light than dark: by the colour's
// relative luminance (sRGB weights), so that it stays readable.
inline bool LightTextOn(const ShadeColour& colour) {
  const auto linear = [](uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(colour.R) + 0.7152 * linear(colour.G) + 0.0722 * linear(colour.B);
  // Black text's contrast (L + 0.05) / 0.05 against white's 1.05 / (L + 0.05)
  // is the same at L ≈ 0.179.
  return luminance < 0.179;
}

}  // namespace corvane
