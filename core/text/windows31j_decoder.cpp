#include "core/text/windows31j_decoder.h"

namespace corvane {

size_t Windows31JDecoder::Decode(std::string_view bytes, std::string& out) {
  out.clear();
  size_t replaced = 0;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    size_t j = i;
    while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
    out.append(bytes.data() + i, j - i);
    if (j == n) break;
    // A byte below 0x40 is never the second byte of a double-byte
    // character, so the run of non-ASCII text ends before the next one.
    size_t k = j + 1;
    while (k < n && static_cast<unsigned char>(bytes[k]) >= 0x40) ++k;
    const size_t before = out.size();
    runs_.AppendRun(bytes.substr(j, k - j), out);
    // No Windows-31J character decodes to U+FFFD: each one stands for a
    // byte that did not decode.
    for (size_t at = out.find("\xEF\xBF\xBD", before); at != std::string::npos; at = out.find("\xEF\xBF\xBD", at + 3)) {
      ++replaced;
    }
    i = k;
  }
  return replaced;
}

}  // namespace corvane
