// Bytes in a file's encoding as UTF-8 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/text/text_format.h"
#include "core/text/windows31j_decoder.h"

namespace corvane {

// The UTF-8 form of bytes in a file's encoding, for one line or a piece of
// one cut at an ASCII byte. Valid UTF-8 and plain ASCII come back as they
// stand; anything else goes through a buffer, valid until the next call.
// Not thread-safe: use one decoder per thread.
class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding) : encoding_(encoding) {}
  std::string_view Text(std::string_view bytes);
  // How many U+FFFD all the texts so far were given for bytes that did not
  // decode.
  uint64_t Replacements() const { return replacements_; }

 private:
  TextEncoding encoding_;
  uint64_t replacements_ = 0;
  std::unique_ptr<Windows31JDecoder> windows31J_;
  std::string buffer_;
};

}  // namespace corvane
