#include "windows31j_encoder.h"

#include <algorithm>

#include <iconv.h>

#include "text_input.h"

namespace corvane {
namespace {

// The length of the UTF-8 character that starts with `lead`; 1 for a byte
// that starts none, so that a broken sequence is reported byte by byte.
size_t CharLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

bool EncodeWindows31J(std::string_view utf8, std::string& out, std::string& unmappable) {
  out.clear();
  out.reserve(utf8.size());
  const iconv_t cd = ::iconv_open("CP932", "UTF-8");
  Windows31JDecoder decoder;
  std::string decoded;
  bool ok = true;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const size_t length = std::min(CharLength(lead), utf8.size() - i);
    const std::string_view character = utf8.substr(i, length);
    // One character takes at most two bytes in Windows-31J.
    char encoded[8];
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char* outPtr = encoded;
    size_t outLeft = sizeof encoded;
    ok = cd != reinterpret_cast<iconv_t>(-1) && ::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
         inLeft == 0;
    // iconv maps some characters to a near neighbour (U+2212 to the
    // full-width minus); only a character that comes back as itself is
    // held exactly, which is what the Windows side's no-best-fit flag says.
    const std::string_view bytes(encoded, static_cast<size_t>(outPtr - encoded));
    if (ok) {
      decoder.Decode(bytes, decoded);
      ok = decoded == character;
    }
    if (!ok) {
      unmappable.assign(character);
      break;
    }
    out += bytes;
    i += length;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  return ok;
}

}  // namespace corvane
