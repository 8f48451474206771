// SplitFields on any line. Checks the shape of the field list and, for
// lines of valid UTF-8, compares every field with a character-by-character
// walk of the splitting rules over whole Unicode characters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/split_fields.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"

namespace {

// The code points of `bytes`, or nothing when it is not valid UTF-8.
std::optional<std::u32string> CodePoints(std::string_view bytes) {
  std::u32string out;
  for (size_t i = 0; i < bytes.size();) {
    const corvane::Utf8Char c = corvane::DecodeUtf8(bytes, i);
    if (!c.Valid) return std::nullopt;
    out.push_back(c.Code);
    i += c.Length;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) corvane::AppendUtf8(c, out);
  return out;
}

// The splitting rules stated position by position: positions count from 1
// over the text with one comma appended; a quoted field is the
// i - start - 2 characters after the opening quote.
std::vector<std::string> ReferenceSplit(const std::u32string& line) {
  std::vector<std::string> fields;
  if (line.empty()) return fields;
  const std::u32string text = line + U',';
  bool inQuotes = false, quoteSeen = false;
  size_t start = 1;
  for (size_t i = 1; i <= text.size(); ++i) {
    const char32_t c = text[i - 1];
    if (c == U'"') {
      inQuotes = !inQuotes;
      quoteSeen = true;
      if (inQuotes) start = i;
    } else if (c == U',' && !inQuotes) {
      std::u32string field;
      if (!quoteSeen) {
        field = text.substr(start - 1, i - start);
        while (!field.empty() && field.front() == U' ') field.erase(0, 1);
        while (!field.empty() && field.back() == U' ') field.pop_back();
      } else {
        FUZZ_CHECK(i >= start + 2);
        field = text.substr(start, i - start - 2);
        quoteSeen = false;
      }
      fields.push_back(EncodeUtf8(field));
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // A field list left from a longer line must not leak into this one.
  std::vector<std::string> fields(150, "stale");
  const int32_t count = corvane::SplitFields(line, fields);
  FUZZ_CHECK(count >= 0);
  FUZZ_CHECK(!fields.empty());
  if (count == 0) {
    FUZZ_CHECK(fields[0].empty());
    FUZZ_CHECK(fields.size() == (line.empty() ? 101u : 1u));
  } else {
    FUZZ_CHECK(fields.size() == static_cast<size_t>(count));
  }
  size_t bytes = 0;
  for (const std::string& field : fields) bytes += field.size();
  FUZZ_CHECK(bytes <= line.size());

  std::vector<std::string_view> views;
  FUZZ_CHECK(corvane::SplitFieldViews(line, views) == count);
  FUZZ_CHECK(!views.empty());
  for (int32_t k = 0; k < count; ++k) FUZZ_CHECK(views[static_cast<size_t>(k)] == fields[static_cast<size_t>(k)]);
  for (std::string_view view : views) {
    FUZZ_CHECK(view.empty() || (view.data() >= line.data() && view.data() + view.size() <= line.data() + line.size()));
  }
  FUZZ_CHECK(corvane::FirstField(line) == views[0]);

  if (const auto text = CodePoints(line)) {
    const std::vector<std::string> expected = ReferenceSplit(*text);
    FUZZ_CHECK(expected.size() == static_cast<size_t>(count));
    for (size_t k = 0; k < expected.size(); ++k) FUZZ_CHECK(expected[k] == fields[k]);
  }
  return 0;
}
