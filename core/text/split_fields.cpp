#include "core/text/split_fields.h"

namespace corvane {
namespace {

// Start of the UTF-8 character that ends just before byte `pos`.
size_t PreviousCharStart(std::string_view text, size_t pos) {
  size_t p = pos - 1;
  while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
  return p;
}

// Walks `text` as if a separator had been appended to it and calls
// onField(view) for every field that a separator outside quotes completes.
// onField returns false to stop the walk early.
template <typename OnField>
void WalkFields(std::string_view text, char separator, OnField onField) {
  bool inQuotes = false;
  bool quoteSeen = false;
  size_t start = 0;  // byte offset of the field start (or of its opening quote)
  const size_t length = text.size();
  for (size_t i = 0; i <= length; ++i) {
    const char c = i < length ? text[i] : separator;  // the appended separator
    if (c == '"') {
      inQuotes = !inQuotes;
      quoteSeen = true;
      if (inQuotes) start = i;
    } else if (c == separator && !inQuotes) {
      std::string_view field;
      if (!quoteSeen) {
        field = TrimSpaces(text.substr(start, i - start));
      } else {
        // From after the opening quote up to the character before the one
        // standing just before the comma; that one plays the closing quote.
        // Between the opening quote and the comma stand at least the closing
        // quote, so the character before the comma begins after `start`.
        const size_t end = PreviousCharStart(text, i);
        field = text.substr(start + 1, end - (start + 1));
        quoteSeen = false;
      }
      if (!onField(field)) return;
      start = i + 1;
    }
  }
}

}  // namespace

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

int32_t SplitFieldViews(std::string_view text, std::vector<std::string_view>& fields, char separator) {
  fields.clear();
  if (!text.empty()) {
    WalkFields(text, separator, [&](std::string_view field) {
      fields.push_back(field);
      return true;
    });
  }
  const auto count = static_cast<int32_t>(fields.size());
  if (count == 0) fields.emplace_back();
  return count;
}

int32_t SplitFields(std::string_view text, std::vector<std::string>& fields) {
  if (text.empty()) {
    fields.assign(101, std::string());
    return 0;
  }
  std::vector<std::string_view> views;
  const int32_t count = SplitFieldViews(text, views);
  fields.assign(views.begin(), views.end());
  return count;
}

std::string_view FirstField(std::string_view text) {
  std::string_view first;
  if (!text.empty()) {
    WalkFields(text, ',', [&](std::string_view field) {
      first = field;
      return false;
    });
  }
  return first;
}

}  // namespace corvane
