// UTF-8: checking bytes for it, and repairing bytes that are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvane {

// Whether `c` (0x80 or above) starts a UTF-8 character; if so, how many
// bytes follow it and the range the first of them must lie in (the rest lie
// in 0x80..0xBF). The ranges rule out overlong forms, surrogates and
// anything above U+10FFFF.
inline bool Utf8Lead(unsigned char c, int& following, unsigned char& low, unsigned char& high) {
  low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    following = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    following = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    following = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  return true;
}

// One character of UTF-8 text, or bytes that start none.
struct Utf8Char {
  char32_t Code = 0xFFFD;  // the code point; U+FFFD for bytes that start none
  uint32_t Length = 1;     // the bytes taken: the character's, or else the
                           // longest start of one (at least 1 byte), which
                           // stands for one U+FFFD
  bool Valid = false;
};

// The character at byte `i` of `text` (i < text.size()). Overlong forms,
// surrogates and values above U+10FFFF are no characters; U+0080..U+009F
// (C1 controls, C2 80..C2 9F) are.
inline Utf8Char DecodeUtf8(std::string_view text, size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const size_t n = text.size() - i;
  if (p[0] < 0x80) return {p[0], 1, true};
  int following = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (!Utf8Lead(p[0], following, low, high)) return {};
  char32_t code = p[0] & (0x3Fu >> following);
  for (int k = 1; k <= following; ++k) {
    if (static_cast<size_t>(k) >= n || p[k] < low || p[k] > high) return {0xFFFD, static_cast<uint32_t>(k), false};
    code = (code << 6) | (p[k] & 0x3Fu);
    low = 0x80, high = 0xBF;
  }
  return {code, static_cast<uint32_t>(following) + 1, true};
}

// Validates UTF-8 across block boundaries: feed blocks, then ask Finish().
class Utf8Validator {
 public:
  void Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n && valid_) {
      if (pending_ == 0) {
        // Plain ASCII eight bytes at a time.
        while (i + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + i, 8);
          if (word & 0x8080808080808080ULL) break;
          i += 8;
        }
        if (i >= n) break;
        const unsigned char c = p[i++];
        if (c < 0x80) continue;
        if (!Utf8Lead(c, pending_, low_, high_)) valid_ = false;
      } else {
        const unsigned char c = p[i++];
        if (c < low_ || c > high_) {
          valid_ = false;
        } else {
          --pending_;
          low_ = 0x80, high_ = 0xBF;
        }
      }
    }
  }
  bool Finish() const { return valid_ && pending_ == 0; }
  bool Valid() const { return valid_; }

 private:
  bool valid_ = true;
  int pending_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
};

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF).
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Replaces `out` with `bytes` in which every maximal invalid UTF-8
// sequence has become U+FFFD; gives how many did.
size_t RepairUtf8(std::string_view bytes, std::string& out);

// True when `bytes` are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

}  // namespace corvane
