#include "core/text/text_input.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/text/utf8.h"

namespace corvane {
namespace {

constexpr size_t kLookedAt = size_t{64} << 10;  // bytes looked at for a TAB-separated first line

// UTF-16 code units from `bytes` (after the mark) to UTF-8.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t k) -> char32_t {
    return bigEndian ? static_cast<char32_t>((p[2 * k] << 8) | p[2 * k + 1])
                     : static_cast<char32_t>(p[2 * k] | (p[2 * k + 1] << 8));
  };
  for (size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00), out);
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(u, out);
    }
  }
  if (bytes.size() % 2 != 0) AppendUtf8(0xFFFD, out);  // a last byte without its pair
  return out;
}

// Whether the first line that holds a TAB or a comma holds TABs and no comma.
bool IsTabSeparated(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.find(',') != std::string_view::npos) return false;
    if (line.find('\t') != std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// The text with commas for TABs; a cell that holds a comma and no quote is
// quoted. Line ends stay as they are.
std::string TabsToCommas(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view cell = text.substr(start, end - start);
    if (cell.find(',') != std::string_view::npos && cell.find('"') == std::string_view::npos) {
      out += '"';
      out += cell;
      out += '"';
    } else {
      out += cell;
    }
    if (end == text.size()) break;
    out += text[end] == '\t' ? ',' : text[end];
    start = end + 1;
  }
  return out;
}

bool ReadAll(const ByteSource& source, uint64_t from, std::string& bytes) {
  const uint64_t size = source.Size();
  bytes.resize(static_cast<size_t>(size - from));
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t got = source.ReadAt(from + done, bytes.data() + done, bytes.size() - done);
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return done == size - from && !source.ReadError();
}

}  // namespace

TextRemake RemakeText(const ByteSource& source, TabInput tabs, std::string& text) {
  char head[kLookedAt];
  const size_t got = source.ReadAt(0, head, source.Size() < kLookedAt ? static_cast<size_t>(source.Size()) : kLookedAt);
  const auto* h = reinterpret_cast<const unsigned char*>(head);
  const bool littleEndian = got >= 2 && h[0] == 0xFF && h[1] == 0xFE;
  const bool bigEndian = got >= 2 && h[0] == 0xFE && h[1] == 0xFF;
  if (littleEndian || bigEndian) {
    std::string bytes;
    if (!ReadAll(source, 2, bytes)) return TextRemake::ReadError;
    text = DecodeUtf16(bytes, bigEndian);
    if (tabs == TabInput::ToCommas && IsTabSeparated(text)) text = TabsToCommas(text);
    return TextRemake::Remade;
  }
  // A NUL among the first bytes is no text of either encoding.
  if (tabs == TabInput::Keep || std::memchr(head, '\0', got) != nullptr || !IsTabSeparated(std::string_view(head, got))) {
    return TextRemake::None;
  }
  std::string bytes;
  if (!ReadAll(source, 0, bytes)) return TextRemake::ReadError;
  text = TabsToCommas(bytes);
  return TextRemake::Remade;
}

}  // namespace corvane
