#include "core/text/utf8.h"

namespace corvane {

bool IsAscii(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) return false;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
    ++p;
    --n;
  }
  return true;
}

namespace {

// The length of the valid UTF-8 character at the start of `p` (n > 0
// bytes), or 0 with `subpart` set to how many bytes form the longest start
// of one (at least 1): that many become one U+FFFD.
size_t Utf8CharLength(const unsigned char* p, size_t n, size_t& subpart) {
  if (p[0] < 0x80) return 1;
  int following = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (!Utf8Lead(p[0], following, low, high)) {
    subpart = 1;
    return 0;
  }
  const size_t length = static_cast<size_t>(following) + 1;
  for (size_t k = 1; k < length; ++k) {
    if (k >= n || p[k] < low || p[k] > high) {
      subpart = k;
      return 0;
    }
    low = 0x80, high = 0xBF;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return validator.Finish();
}

size_t RepairUtf8(std::string_view bytes, std::string& out) {
  out.clear();
  size_t replaced = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    size_t subpart = 0;
    const size_t length = Utf8CharLength(p + i, n - i, subpart);
    if (length > 0) {
      out.append(bytes.data() + i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++replaced;
      i += subpart;
    }
  }
  return replaced;
}

}  // namespace corvane
