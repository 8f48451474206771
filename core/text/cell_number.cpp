#include "core/text/cell_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/text/byte_search.h"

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
  CellNumber number;
  number.Value = static_cast<int32_t>(whole);
  number.RoundingShift = whole - value;
  return number;
}

// Whether `text`, without its ignored characters, is a number written with
// digit-group commas: [+-]? d{1,3} (, ddd)+ (. d+)?
bool IsDigitGrouped(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto peek = [&]() -> char {
    while (i < n && IsIgnored(text[i])) ++i;
    return i < n ? text[i] : '\0';
  };
  if (char c = peek(); c == '+' || c == '-') ++i;
  int lead = 0;
  for (; IsDigit(peek()); ++i) ++lead;
  if (lead < 1 || lead > 3) return false;
  int groups = 0;
  while (peek() == ',') {
    ++i;
    for (int k = 0; k < 3; ++k, ++i) {
      if (!IsDigit(peek())) return false;
    }
    ++groups;
  }
  if (groups == 0 || IsDigit(peek())) return false;
  if (peek() == '.') {
    ++i;
    int decimals = 0;
    for (; IsDigit(peek()); ++i) ++decimals;
    if (decimals == 0) return false;
  }
  return peek() == '\0' && i >= n;
}

// The decimal digits of `count` digits at `digits` (no leading zero), worth
// 0.digits × 10^magnitude, in millionths, rounded half to even: the value
// exactly as written, with no double in between. Out of range beyond
// kMaxCellMicros.
CellNumber FromDigitsInMicros(const char* digits, size_t count, int64_t magnitude, bool negative) {
  const int64_t whole = magnitude + 6;  // digits before the millionths' point
  if (whole > 17) return {0, false};
  int64_t micros = 0;
  for (int64_t k = 0; k < whole; ++k) micros = micros * 10 + (static_cast<size_t>(k) < count ? digits[k] - '0' : 0);
  // The digits after the millionths: the first decides, the others break a tie.
  int next = 0;
  bool sticky = false;
  double rest = 0.0;  // the part beyond the millionths, in millionths
  for (size_t k = whole > 0 ? static_cast<size_t>(whole) : 0; k < count; ++k) {
    const int64_t place = static_cast<int64_t>(k) - whole + 1;  // 1: the first digit after the millionths
    const int digit = digits[k] - '0';
    if (place == 1) {
      next = digit;
    } else {
      sticky = sticky || digit != 0;
    }
    if (digit != 0 && place <= 20) rest += digit * std::pow(10.0, static_cast<double>(-place));
  }
  const bool beyond = next != 0 || sticky;
  const bool up = next > 5 || (next == 5 && (sticky || (micros & 1) != 0));
  if (up) ++micros;
  if (micros > kMaxCellMicros) return {0, false};
  CellNumber number;
  number.Micros = negative ? -micros : micros;
  number.Rounded = beyond;
  if (beyond) number.RoundingShift = (up ? 1.0 - rest : -rest) * 1e-6 * (negative ? -1.0 : 1.0);
  return number;
}

// The general reading. With `groupCommas` the commas count among the
// ignored characters; only for a text that IsDigitGrouped accepted. With
// `kMicros` the number is kept in millionths (Micros), else rounded to a
// whole (Value).
template <bool kMicros>
CellNumber ParseGeneral(std::string_view text, bool groupCommas) {
  size_t i = 0;
  const size_t n = text.size();
  auto peek = [&]() -> char {
    while (i < n && (IsIgnored(text[i]) || (groupCommas && text[i] == ','))) ++i;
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
  if (!anyDigit) {
    // Nothing but ignored characters is an empty cell, not text.
    CellNumber none;
    for (char c : text) {
      if (!IsIgnored(c)) none.Shape = CellShape::Text;
    }
    return none;
  }
  // An exponent letter without digits adds nothing, and the text from the
  // letter on is what follows the number.
  const size_t mantissaEnd = i;
  int64_t exponent = 0;
  if (char c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    bool negativeExponent = false;
    if (char s = peek(); s == '+' || s == '-') {
      negativeExponent = s == '-';
      ++i;
    }
    bool exponentDigits = false;
    for (char d = peek(); IsDigit(d); ++i, d = peek()) {
      exponentDigits = true;
      if (exponent < 1000000000) exponent = exponent * 10 + (d - '0');
    }
    if (negativeExponent) exponent = -exponent;
    if (!exponentDigits) i = mantissaEnd;
  }
  const CellShape shape = peek() == '\0' ? CellShape::Number : CellShape::Partial;
  if (digitCount == 0) {
    CellNumber zero;
    zero.Shape = shape;
    return zero;
  }
  const int64_t magnitude = pointShift + exponent;  // value < 10^magnitude
  if (magnitude > 10) return {0, false, shape};     // at least 10^10
  if constexpr (kMicros) {
    CellNumber number = FromDigitsInMicros(digits, digitCount, magnitude, negative);
    number.Shape = shape;
    return number;
  }
  // A fraction: a digit other than 0 after the first `magnitude` ones.
  bool fraction = false;
  for (size_t k = magnitude > 0 ? static_cast<size_t>(magnitude) : 0; k < digitCount && !fraction; ++k) {
    fraction = digits[k] != '0';
  }
  // Far below 0.01 the double underflows; the value rounds to 0 all the same.
  double value = 0.0;
  if (magnitude >= -400) {
    char buffer[kMaxDigits + 16];
    size_t length = 0;
    buffer[length++] = '0';
    buffer[length++] = '.';
    for (size_t k = 0; k < digitCount; ++k) buffer[length++] = digits[k];
    buffer[length++] = 'e';
    const auto [end, ec] = std::to_chars(buffer + length, buffer + sizeof buffer, magnitude);
    length = static_cast<size_t>(end - buffer);
    std::from_chars(buffer, buffer + length, value);
  }
  if (negative) value = -value;
  CellNumber number = FromRounded(value);
  number.Shape = shape;
  number.Rounded = fraction;
  if (!fraction) number.RoundingShift = 0.0;
  return number;
}

// A character of the Japanese number forms, as the ASCII byte it stands
// for: the full-width forms (U+FF0B + , U+FF0C , U+FF0D - U+FF0E . and
// U+FF10..19 digits), U+2212 minus, ▲ and △ for a minus sign, U+3000 as a
// space; each in UTF-8 and in Windows-31J. `length` is its length in bytes;
// gives 0 for any other multibyte character.
char FormCharacter(const unsigned char* p, size_t left, size_t& length) {
  if (left >= 3 && p[0] == 0xEF && p[1] == 0xBC) {
    length = 3;
    if (p[2] >= 0x90 && p[2] <= 0x99) return static_cast<char>('0' + (p[2] - 0x90));
    if (p[2] >= 0x8B && p[2] <= 0x8E) return "+,-."[p[2] - 0x8B];
    return 0;
  }
  if (left >= 3 && p[0] == 0xE2) {
    length = 3;
    if (p[1] == 0x88 && p[2] == 0x92) return '-';
    if (p[1] == 0x96 && (p[2] == 0xB2 || p[2] == 0xB3)) return '^';  // ▲ △
    return 0;
  }
  if (left >= 3 && p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80) {
    length = 3;
    return ' ';
  }
  if (left >= 2 && p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58) {
    length = 2;
    return static_cast<char>('0' + (p[1] - 0x4F));
  }
  if (left >= 2 && p[0] == 0x81) {
    length = 2;
    switch (p[1]) {
      case 0x7B: return '+';
      case 0x7C: return '-';
      case 0x44: return '.';
      case 0x43: return ',';
      case 0xA2:
      case 0xA3: return '^';  // △ ▲
      case 0x40: return ' ';
      default: return 0;
    }
  }
  length = 1;
  return 0;
}

// `text` without the white space around it (spaces, tabs, line feeds and
// the full-width space, in UTF-8 and in Windows-31J).
std::string_view MarkAlone(std::string_view text) {
  size_t begin = 0, end = text.size();
  auto blankAt = [&](size_t i) -> size_t {  // the length of a space at i, else 0
    if (IsIgnored(text[i])) return 1;
    if (text.compare(i, 3, "\xE3\x80\x80") == 0) return 3;
    if (text.compare(i, 2, "\x81\x40") == 0) return 2;
    return 0;
  };
  for (size_t k; begin < end && (k = blankAt(begin)) > 0;) begin += k;
  while (end > begin && IsIgnored(text[end - 1])) --end;
  while (end >= begin + 3 && text.compare(end - 3, 3, "\xE3\x80\x80") == 0) end -= 3;
  return text.substr(begin, end - begin);
}

// Whether `mark` is one of `marks`.
template <size_t N>
bool IsOneOf(std::string_view mark, const std::string_view (&marks)[N]) {
  for (std::string_view m : marks) {
    if (mark == m) return true;
  }
  return false;
}

// Whether `text` is a suppression mark alone, white space around it.
bool IsSuppressionMark(std::string_view text) {
  static constexpr std::string_view kMarks[] = {
      "X", "x", "*",
      "\xE2\x80\xA6",                                              // … in UTF-8
      "\xEF\xBC\xB8", "\xEF\xBD\x98", "\xEF\xBC\x8A",          // Ｘ ｘ ＊
      "\x81\x63", "\x82\x77", "\x82\x98", "\x81\x96",           // the same in Windows-31J
  };
  return IsOneOf(MarkAlone(text), kMarks);
}

// Whether `text` is a dash alone, white space around it: a published
// table's zero.
bool IsZeroDash(std::string_view text) {
  static constexpr std::string_view kDashes[] = {
      "-",
      "\xEF\xBC\x8D", "\xE2\x88\x92", "\xE3\x83\xBC",  // － − ー
      "\x81\x7C", "\x81\x5B",                           // － ー in Windows-31J
  };
  return IsOneOf(MarkAlone(text), kDashes);
}

// The Japanese forms of a text that gave no leading number (`plain`).
// Out of line: only such texts come here.
template <bool kMicros>
[[gnu::noinline]] CellNumber ParseNumberForm(std::string_view text, const CellNumber& plain) {
  if (IsSuppressionMark(text)) {
    CellNumber suppressed;
    suppressed.Shape = CellShape::Suppressed;
    return suppressed;
  }
  if (IsZeroDash(text)) {
    CellNumber zero;
    zero.Shape = CellShape::Form;
    return zero;
  }
  // The text again in ASCII, as far as it is made of form characters.
  constexpr size_t kMaxLength = 96;
  char ascii[kMaxLength];
  size_t n = 0;
  bool form = false;
  bool leading = true;  // nothing but white space so far
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    size_t length = 1;
    char c = static_cast<char>(p[i]);
    if (p[i] >= 0x80) {
      c = FormCharacter(p + i, text.size() - i, length);
      if (c == 0) break;  // the rest is other text
      // ▲ and △ stand for a minus sign before the number only.
      if (c == '^') {
        if (!leading) break;
        c = '-';
      }
      form = form || c != ' ';
    }
    if (n == kMaxLength) return plain;
    leading = leading && IsIgnored(c);
    ascii[n++] = c;
    i += length;
  }
  if (!form) return plain;
  const std::string_view converted(ascii, n);
  const bool groupCommas = FindByte(ascii, ',', n) != nullptr && IsDigitGrouped(converted);
  CellNumber number = ParseGeneral<kMicros>(converted, groupCommas);
  if (number.Shape == CellShape::Text) return plain;
  // Form characters then other text: a number followed by text, as a
  // plain number followed by text would be.
  number.Shape = number.Shape == CellShape::Number && i == text.size() ? CellShape::Form : CellShape::Partial;
  return number;
}

// Both readings of a text that is not plain digits.
template <bool kMicros>
CellNumber ParseAnyNumber(std::string_view text) {
  const size_t n = text.size();
  // An unquoted comma ends a field, so only a quoted cell holds one.
  const bool groupCommas = n > 0 && FindByte(text.data(), ',', n) != nullptr && IsDigitGrouped(text);
  const CellNumber number = ParseGeneral<kMicros>(text, groupCommas);
  if (number.Shape == CellShape::Text) return ParseNumberForm<kMicros>(text, number);
  return number;
}

}  // namespace

CellNumber RoundToCell(double value) { return FromRounded(value); }

CellNumber ParseCellNumber(std::string_view text) {
  if (int32_t value = 0; ParsePlainDigits(text, value)) return {value, true};
  return ParseAnyNumber<false>(text);
}

CellNumber ParseCellMicros(std::string_view text) {
  if (int32_t value = 0; ParsePlainDigits(text, value)) {
    CellNumber number;
    number.Micros = int64_t{value} * kMicrosPerUnit;
    return number;
  }
  return ParseAnyNumber<true>(text);
}

CellNumber MicrosOfDouble(double value) {
  CellNumber number;
  if (std::isnan(value)) {
    number.Shape = CellShape::Text;
    return number;
  }
  if (!(std::fabs(value) < 4294967296.0)) return {0, false};
  // value = mantissa × 2^exponent exactly, the mantissa a 53-bit integer;
  // its millionths are mantissa × 10^6 × 2^exponent, rounded half to even.
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  __extension__ typedef unsigned __int128 Wide;
  const Wide scaled = static_cast<Wide>(mantissa) * static_cast<Wide>(kMicrosPerUnit);
  Wide micros = 0;
  bool beyond = false;
  double shift = 0.0;
  if (exponent >= 0) {
    micros = scaled << exponent;
  } else if (-exponent < 100) {
    const int s = -exponent;
    micros = scaled >> s;
    const Wide rest = scaled - (micros << s);
    const Wide half = static_cast<Wide>(1) << (s - 1);
    beyond = rest != 0;
    const double restShare = std::ldexp(static_cast<double>(rest), -s);
    if (rest > half || (rest == half && (micros & 1) != 0)) {
      ++micros;
      shift = 1.0 - restShare;
    } else {
      shift = -restShare;
    }
  } else {
    beyond = mantissa != 0;
    shift = -std::ldexp(static_cast<double>(scaled), exponent);
  }
  if (micros > static_cast<Wide>(kMaxCellMicros)) return {0, false};
  const bool negative = value < 0;
  number.Micros = negative ? -static_cast<int64_t>(micros) : static_cast<int64_t>(micros);
  number.Rounded = beyond;
  if (beyond) number.RoundingShift = shift * 1e-6 * (negative ? -1.0 : 1.0);
  return number;
}

}  // namespace corvane
