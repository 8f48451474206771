// Text input on any bytes: the detected format, and the lines that a small
// block (so that lines and CR LF pairs straddle block ends) gives, against a
// plain cut of the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/line_reader.h"
#include "fuzz_check.h"

namespace {

// Written apart from the library's own check, so that the two can disagree. `low` and `high`
// narrow only the second byte: E0 80 is refused as overlong, ED A0 as a surrogate and F4 90 as
// above U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) length = 1;
    else if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < low || next > high) return false;
      // From the third byte on, the full continuation range holds again.
      low = 0x80, high = 0xBF;
    }
    i += length;
  }
  return true;
}

// The lines of `text` cut by hand: at LF alone, or at CR LF and lone CR.
std::vector<std::string_view> CutLines(std::string_view text, corvane::LineEnd lineEnd) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  const char terminator = lineEnd == corvane::LineEnd::Lf ? '\n' : '\r';
  while (start < text.size()) {
    const size_t at = text.find(terminator, start);
    // Text after the last terminator is a line, but a terminator at the very end opens no empty
    // one: "a\n\nb\n" gives "a", "" and "b".
    if (at == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
    // Takes the LF of a CR LF pair with its CR; any other LF stays inside its line.
    if (terminator == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

size_t CountOf(std::string_view text, char c) {
  size_t n = 0;
  for (char k : text) n += k == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  corvane::MemoryByteSource source(bytes);
  const corvane::TextFormat format = corvane::DetectTextFormat(source);

  const bool bom = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
  FUZZ_CHECK(format.TextStart == (bom ? 3u : 0u));
  const bool valid = IsValidUtf8(bytes);
  FUZZ_CHECK((format.Encoding == corvane::TextEncoding::Utf8) == valid);
  FUZZ_CHECK((format.Encoding == corvane::TextEncoding::Utf8WithErrors) == (bom && !valid));
  FUZZ_CHECK((format.LineEnding == corvane::LineEnd::CrOrCrLf) == (bytes.find('\r') != std::string_view::npos));

  const std::vector<std::string_view> expected = CutLines(bytes.substr(format.TextStart), format.LineEnding);
  const size_t blockSize = 64 + size % 61;
  corvane::LineReader raw(source, format, format.TextStart, size, blockSize);
  corvane::LineReader decoded(source, format);
  std::string_view line, text;
  size_t k = 0;
  while (raw.NextRaw(line)) {
    FUZZ_CHECK(k < expected.size());
    FUZZ_CHECK(line == expected[k]);
    FUZZ_CHECK(raw.LineOffset() == static_cast<uint64_t>(expected[k].data() - bytes.data()));
    FUZZ_CHECK(raw.AtEnd() == (k + 1 == expected.size()));
    FUZZ_CHECK(decoded.Next(text));
    // Every encoding gives valid text.
    FUZZ_CHECK(IsValidUtf8(text));
    if (format.Encoding != corvane::TextEncoding::Utf8) {
      // Decoding keeps every separator where it was.
      FUZZ_CHECK(CountOf(text, ',') == CountOf(line, ','));
      FUZZ_CHECK(CountOf(text, '"') == CountOf(line, '"'));
      FUZZ_CHECK(CountOf(text, '\n') == CountOf(line, '\n'));
    } else {
      FUZZ_CHECK(text == line);
    }
    ++k;
  }
  FUZZ_CHECK(k == expected.size());
  FUZZ_CHECK(!decoded.Next(text));
  FUZZ_CHECK(raw.Position() == size || expected.empty());

  // Runs of whole lines: together the text, each ending where a line
  // ends (never between a CR and its LF).
  std::vector<uint64_t> starts;
  for (const std::string_view expectedLine : expected) starts.push_back(static_cast<uint64_t>(expectedLine.data() - bytes.data()));
  corvane::LineReader runs(source, format, format.TextStart, size, blockSize);
  std::string_view run;
  uint64_t at = format.TextStart;
  while (runs.NextLines(run)) {
    FUZZ_CHECK(!run.empty());
    FUZZ_CHECK(run == bytes.substr(at, run.size()));
    at += run.size();
    FUZZ_CHECK(at == size || std::binary_search(starts.begin(), starts.end(), at));
  }
  FUZZ_CHECK(at == size);
  return 0;
}
