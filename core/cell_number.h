// Cell text to flow value.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

// The smaller of two values, or the first when they are equal.
template <typename T>
constexpr T MinOf(T a, T b) {
  return a > b ? b : a;
}

struct CellNumber {
  int32_t Value = 0;     // 0 when out of range
  bool InRange = true;   // false when the rounded value does not fit 32 bits
};

// Reads the leading number of a cell and rounds it to the nearest 32-bit
// integer, halves to the even neighbour.
//
// Spaces, tabs and line feeds are ignored wherever they stand. Then come an
// optional sign, digits, an optional '.' with digits, and an optional
// exponent (E or D, an optional sign, digits); reading stops at the first
// character that cannot continue the number, and a text that does not begin
// with a number gives 0. The value is the double nearest to the decimal
// text, as a double-precision reading would give it. "&H" and "&O" prefixes
// are not numbers here. Does not allocate.
CellNumber ParseCellNumber(std::string_view text);

}  // namespace corvane
