#include "cell_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace corvane {
namespace {

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

CellNumber FromRounded(double value) {
  // Halves to even, whatever the floating-point environment says.
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return {0, false};
  return {static_cast<int32_t>(whole), true};
}

CellNumber ParseGeneral(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto peek = [&]() -> char {
    while (i < n && IsIgnored(text[i])) ++i;
    return i < n ? text[i] : '\0';
  };

  bool negative = false;
  if (char c = peek(); c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  // The digits of mantissa, leading zeros dropped, in a small buffer; the
  // decimal exponent is tracked apart so no digit count can overflow it.
  // Digits past the first 800 cannot move the nearest double of a value
  // below 10^10 except in ties far finer than any cell is written with.
  constexpr size_t kMaxDigits = 800;
  char digits[kMaxDigits + 1];
  size_t digitCount = 0;
  bool anyDigit = false;
  int64_t pointShift = 0;  // value = 0.digits × 10^(pointShift + exponent)
  for (char c = peek(); IsDigit(c); ++i, c = peek()) {
    anyDigit = true;
    if (digitCount == 0 && c == '0') continue;
    if (digitCount < kMaxDigits) digits[digitCount++] = c;
    ++pointShift;
  }
  if (peek() == '.') {
    ++i;
    for (char c = peek(); IsDigit(c); ++i, c = peek()) {
      anyDigit = true;
      if (digitCount == 0 && c == '0') {
        --pointShift;
        continue;
      }
      if (digitCount < kMaxDigits) digits[digitCount++] = c;
    }
  }
  if (!anyDigit) return {0, true};
  int64_t exponent = 0;
  if (char c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    bool negativeExponent = false;
    if (char s = peek(); s == '+' || s == '-') {
      negativeExponent = s == '-';
      ++i;
    }
    for (char d = peek(); IsDigit(d); ++i, d = peek()) {
      if (exponent < 1000000000) exponent = exponent * 10 + (d - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (digitCount == 0) return {0, true};
  const int64_t magnitude = pointShift + exponent;  // value < 10^magnitude
  if (magnitude > 10) return {0, false};            // at least 10^10
  if (magnitude < -1) return {0, true};             // below 0.01: rounds to 0
  char buffer[kMaxDigits + 16];
  size_t length = 0;
  buffer[length++] = '0';
  buffer[length++] = '.';
  for (size_t k = 0; k < digitCount; ++k) buffer[length++] = digits[k];
  buffer[length++] = 'e';
  const auto [end, ec] = std::to_chars(buffer + length, buffer + sizeof buffer, magnitude);
  length = static_cast<size_t>(end - buffer);
  double value = 0.0;
  std::from_chars(buffer, buffer + length, value);
  if (negative) value = -value;
  return FromRounded(value);
}

}  // namespace

CellNumber ParseCellNumber(std::string_view text) {
  // Plain unsigned integers of up to nine digits are by far the most common
  // cell; they need neither the general reading nor rounding.
  const size_t n = text.size();
  if (n > 0 && n <= 9) {
    int32_t value = 0;
    size_t i = 0;
    for (; i < n; ++i) {
      const char c = text[i];
      if (!IsDigit(c)) break;
      value = value * 10 + (c - '0');
    }
    if (i == n) return {value, true};
  }
  return ParseGeneral(text);
}

}  // namespace corvane
