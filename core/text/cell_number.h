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

// What a cell's text was, as far as its reading can tell.
enum class CellShape : uint8_t {
  Number,   // a number and nothing else (or nothing at all)
  Text,     // no leading number: read as 0
  Partial,  // a leading number followed by other text: read as that number
  Form,     // a number in a Japanese form (１２３, －５, ▲5, △1.5): read as that number; a dash alone (-, －, ー): 0
  Suppressed,  // a suppression mark alone (X, x, *, …): read as 0
};

struct CellNumber {
  int32_t Value = 0;      // 0 when out of range
  bool InRange = true;    // false when the rounded value does not fit 32 bits
  CellShape Shape = CellShape::Number;
  bool Rounded = false;  // the number had a fraction and was rounded
  // The rounded value minus the exact one (as a double gives it); 0 when
  // not Rounded.
  double RoundingShift = 0.0;
  // In millionths, for the readings that keep decimals (ParseCellMicros,
  // MicrosOfDouble); there Rounded says that the number had digits past the
  // sixth decimal, rounded away, and Value stays 0.
  int64_t Micros = 0;
};

// The decimals mode keeps every value as a whole number of millionths in 64
// bits, so that sums are exact in any order. A cell's value must stay below
// 2^31 in size, as in the whole-number reading.
inline constexpr int64_t kMicrosPerUnit = 1000000;
inline constexpr int64_t kMaxCellMicros = int64_t{2147483647} * kMicrosPerUnit + (kMicrosPerUnit - 1);

// The common cell's fast path: reads the digits at `p`, at most nine and
// not past `end`, into `value` and gives where they stop. Nine digits
// always fit 32 bits; a text made of them alone is its own number.
inline const char* ReadShortDigits(const char* p, const char* end, uint32_t& value) {
  const char* const limit = end - p > 9 ? p + 9 : end;
  uint32_t digits = 0;
  while (p < limit && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<uint32_t>(*p++ - '0');
  value = digits;
  return p;
}

// Reads the leading number of a cell and rounds it to the nearest 32-bit
// integer, halves to the even neighbour.
//
// Spaces, tabs and line feeds are ignored wherever they stand. Then come an
// optional sign, digits, an optional '.' with digits, and an optional
// exponent (E or D, an optional sign, digits); reading stops at the first
// character that cannot continue the number, and a text that does not begin
// with a number gives 0. The value is the double nearest to the decimal
// text, as a double-precision reading would give it. "&H" and "&O" prefixes
// are not numbers here.
//
// A text that is, once the ignored characters are gone, a number written
// with digit-group commas (an optional sign, one to three digits, one or
// more groups of a comma and three digits, optionally a '.' and digits:
// "17,384", "-1,234.5") reads as that number without its commas; every
// other comma ends the number ("1,23" gives 1).
//
// A text with no leading number is tried in the Japanese forms of
// published tables, in UTF-8 or in Windows-31J bytes alike: full-width
// digits, signs, point and commas (１２３, －５) and a leading ▲ or △ for a
// minus sign give the number with Shape Form, and so does a dash alone (-,
// －, −, ー), a zero, with 0; a suppression mark alone (X,
// x, *, …, or their full-width forms, white space around them allowed)
// gives 0 with Shape Suppressed. Does not allocate.
CellNumber ParseCellNumber(std::string_view text);

// Plain unsigned integers of one to nine digits are by far the most common
// cell; they need neither the general reading nor rounding. True, with
// `value` set, for such a text; ParseCellNumber gives the same value. Inline
// so that a reader's own loop can take them without a call.
inline bool ParsePlainDigits(std::string_view text, int32_t& value) {
  const size_t n = text.size();
  if (n == 0 || n > 9) return false;
  uint32_t digits = 0;
  if (ReadShortDigits(text.data(), text.data() + n, digits) != text.data() + n) return false;
  value = static_cast<int32_t>(digits);
  return true;
}

// The same reading with the decimals kept: the number exactly as written,
// rounded half to even to millionths, in Micros. The rules of the text are
// those of ParseCellNumber; out of range when the value's size is 2^31 or
// more.
CellNumber ParseCellMicros(std::string_view text);

// The exact binary value of `value` in millionths, rounded half to even (no
// double product in between); NaN is Shape Text, 0; out of range as for
// ParseCellMicros (infinities included).
CellNumber MicrosOfDouble(double value);

// Whether `value`, a binary cell of a float32 (`single`) or float64
// matrix, is the value its type holds nearest to `micros` millionths (the
// reading of MicrosOfDouble): a file that wrote 0.062 or 0.1f holds such a
// value, whose binary digits past the sixth decimal are the type's own, not
// decimals the file had. (A float32 is judged through the double nearest
// the millionths, which can only err on a value midway between two floats.)
inline bool IsNearestToMicros(double value, int64_t micros, bool single) {
  // Exact: |micros| < 2^53, and one division is rounded correctly.
  const double decimal = static_cast<double>(micros) / static_cast<double>(kMicrosPerUnit);
  return single ? static_cast<float>(decimal) == static_cast<float>(value) : decimal == value;
}

// A cell's reading for a store of `Flow` values: whole numbers (int32_t)
// or millionths (int64_t), and the value it stores.
template <typename Flow>
CellNumber ParseCellAs(std::string_view text) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return ParseCellMicros(text);
  } else {
    return ParseCellNumber(text);
  }
}
template <typename Flow>
Flow StoredValue(const CellNumber& number) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return number.Micros;
  } else {
    return number.Value;
  }
}
// The whole number `value` as a `Flow` value.
template <typename Flow>
constexpr Flow WholeAs(uint32_t value) {
  if constexpr (sizeof(Flow) == sizeof(int64_t)) {
    return static_cast<Flow>(value) * kMicrosPerUnit;
  } else {
    return static_cast<Flow>(value);
  }
}

// Rounds `value` as a cell's number is rounded: to the nearest 32-bit
// integer, halves to the even neighbour; out of range (NaN included) when
// the result does not fit.
CellNumber RoundToCell(double value);

}  // namespace corvane
