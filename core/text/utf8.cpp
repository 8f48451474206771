/*
 * Checks or repairs a whole buffer in one pass, keeping no state between calls.
 */
#include "core/text/utf8.h"

namespace corvane {

bool IsAscii(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 8) {
    uint64_t word;
    // memcpy because `p` may not be aligned for a uint64_t.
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

bool IsValidUtf8(std::string_view bytes) {
  Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Feed alone accepts a character cut off at the end; Finish rejects it.
  return validator.Finish();
}

size_t RepairUtf8(std::string_view bytes, std::string& out) {
  // `bytes` must not view `out`, emptied here before they are read.
  out.clear();
  size_t replaced = 0;
  for (size_t i = 0; i < bytes.size();) {
    const Utf8Char c = DecodeUtf8(bytes, i);
    if (c.Valid) {
      out.append(bytes.data() + i, c.Length);
    } else {
      out += "\xEF\xBF\xBD";
      ++replaced;
    }
    // E3 81 41 gives one U+FFFD for two bytes, then A.
    i += c.Length;
  }
  return replaced;
}

}  // namespace corvane
