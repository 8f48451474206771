// The cell-to-number rules on any text, against the same rules written
// plainly: drop spaces, tabs and line feeds, drop the commas of a number
// written with digit groups, take the longest leading number, read it with
// strtod, round halves to even.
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

corvane::CellNumber Reference(std::string_view text) {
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
  if (!anyDigit) return {0, true};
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
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return {0, false};
  return {static_cast<int32_t>(rounded), true};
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
