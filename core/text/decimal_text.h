// Values kept in millionths (the decimals mode), written with a fixed
// number of decimals.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace corvane {

// The decimals a report may show: 1 … 6; 0 is the whole-number mode.
inline constexpr int kMaxDecimals = 6;

// `micros` (millionths) in units of 10^-decimals, rounded half to even.
inline int64_t RoundMicros(int64_t micros, int decimals) {
  int64_t step = 1;
  for (int k = decimals; k < kMaxDecimals; ++k) step *= 10;
  if (step == 1) return micros;
  const bool negative = micros < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(micros) : static_cast<uint64_t>(micros);
  const uint64_t ustep = static_cast<uint64_t>(step);
  uint64_t units = magnitude / ustep;
  const uint64_t rest = magnitude % ustep;
  if (rest * 2 > ustep || (rest * 2 == ustep && (units & 1) != 0)) ++units;
  return negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
}

// The most characters WriteDecimal writes: 20 digits, a sign and a point.
inline constexpr size_t kMaxDecimalText = 22;

// Writes `micros` rounded to `decimals` (1 … 6) places, half to even, with
// exactly that many decimals ("12.500", "-0.25", "0.000"; no minus sign on
// a value that rounds to zero) at `out`, which has room for
// kMaxDecimalText characters; gives the end of what it wrote.
inline char* WriteDecimal(char* out, int64_t micros, int decimals) {
  const int64_t units = RoundMicros(micros, decimals);
  uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  if (units < 0) *out++ = '-';
  uint64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  out = std::to_chars(out, out + 20, magnitude / scale).ptr;
  *out++ = '.';
  uint64_t fraction = magnitude % scale;
  for (int k = decimals - 1; k >= 0; --k) {
    out[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return out + decimals;
}

// The double nearest to `micros` rounded to `decimals` places: the value
// a reader of the written text would get.
inline double DecimalValue(int64_t micros, int decimals) {
  char text[kMaxDecimalText];
  char* end = WriteDecimal(text, micros, decimals);
  double value = 0.0;
  std::from_chars(text, end, value);
  return value;
}

inline std::string DecimalText(int64_t micros, int decimals) {
  char text[kMaxDecimalText];
  return std::string(text, WriteDecimal(text, micros, decimals));
}

}  // namespace corvane
