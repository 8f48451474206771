// The cell-to-number rules on any text, against the same rules written
// plainly: drop spaces, tabs and line feeds, drop the commas of a number
// written with digit groups, take the longest leading number, read it with
// strtod, round halves to even. A text without a leading number is read
// again with its Japanese number forms (full-width digits and signs, U+2212,
// a leading ▲ or △, the full-width space; in UTF-8 and in Windows-31J) as
// the ASCII they stand for, up to the first other character.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "core/text/cell_number.h"
#include "fuzz_check.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The ASCII a form character at `p` stands for ('^' for ▲ △), with its
// length; 0 for any other character of two bytes or more.
char Form(std::string_view p, size_t& length) {
  static const struct {
    const char* bytes;
    char ascii;
  } kForms[] = {
      {"\xEF\xBC\x8B", '+'}, {"\xEF\xBC\x8C", ','}, {"\xEF\xBC\x8D", '-'}, {"\xEF\xBC\x8E", '.'},
      {"\xE2\x88\x92", '-'}, {"\xE2\x96\xB2", '^'}, {"\xE2\x96\xB3", '^'}, {"\xE3\x80\x80", ' '},
      {"\x81\x7B", '+'}, {"\x81\x7C", '-'}, {"\x81\x44", '.'}, {"\x81\x43", ','},
      {"\x81\xA2", '^'}, {"\x81\xA3", '^'}, {"\x81\x40", ' '},
  };
  for (const auto& form : kForms) {
    const std::string_view b(form.bytes);
    if (p.substr(0, b.size()) == b) {
      length = b.size();
      return form.ascii;
    }
  }
  for (char d = 0; d < 10; ++d) {
    const std::string utf8 = {'\xEF', '\xBC', static_cast<char>(0x90 + d)};
    const std::string w31j = {'\x82', static_cast<char>(0x4F + d)};
    if (p.substr(0, 3) == utf8) return length = 3, static_cast<char>('0' + d);
    if (p.substr(0, 2) == w31j) return length = 2, static_cast<char>('0' + d);
  }
  // Any other lead byte of UTF-8 (3 bytes: E0..EF; else 2 or 4) or Windows-31J.
  length = 1;
  return 0;
}

struct Plain {
  corvane::CellNumber Number;
  bool AnyDigit;
};

Plain PlainReference(std::string_view text);

corvane::CellNumber Reference(std::string_view text) {
  const Plain plain = PlainReference(text);
  if (plain.AnyDigit) return plain.Number;
  std::string ascii;
  bool form = false, leading = true;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      c = Form(text.substr(i), length);
      if (c == 0 || (c == '^' && !leading)) break;
      if (c == '^') c = '-';
      form = form || c != ' ';
    }
    if (ascii.size() == 96) return plain.Number;
    leading = leading && (c == ' ' || c == '\t' || c == '\n');
    ascii += c;
    i += length;
  }
  if (!form) return plain.Number;
  const Plain converted = PlainReference(ascii);
  return converted.AnyDigit ? converted.Number : plain.Number;
}

Plain PlainReference(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  }
  static const std::regex grouped(R"([+-]?[0-9]{1,3}(,[0-9]{3})+(\.[0-9]+)?)");
  if (std::regex_match(s, grouped)) s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool anyDigit = false;
  while (i < s.size() && IsDigit(s[i])) number += s[i++], anyDigit = true;
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && IsDigit(s[i])) number += s[i++], anyDigit = true;
  }
  if (!anyDigit) return {{0, true}, false};
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool anyExponentDigit = false;
    while (j < s.size() && IsDigit(s[j])) exponent += s[j++], anyExponentDigit = true;
    if (anyExponentDigit) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return {{0, false}, true};
  return {{static_cast<int32_t>(rounded), true}, true};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Cells of more than 700 characters are far beyond any real one; the
  // reader keeps only the first 800 significant digits.
  if (size > 700) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvane::CellNumber got = corvane::ParseCellNumber(text);
  const corvane::CellNumber expected = Reference(text);
  if (got.Value != expected.Value || got.InRange != expected.InRange) {
    std::fprintf(stderr, "text [%.*s]: got %d/%d, expected %d/%d\n", static_cast<int>(size), text.data(), got.Value,
                 got.InRange, expected.Value, expected.InRange);
  }
  FUZZ_CHECK(got.Value == expected.Value);
  FUZZ_CHECK(got.InRange == expected.InRange);
  FUZZ_CHECK(got.InRange || got.Value == 0);
  return 0;
}
