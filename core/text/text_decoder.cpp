/*
 * Gives a file's bytes as UTF-8 text: the caller's own view where no conversion is needed,
 * otherwise a view of one buffer that all conversions share.
 */
#include "core/text/text_decoder.h"

#include "core/text/utf8.h"

namespace corvane {

std::string_view TextDecoder::Text(std::string_view bytes) {
  switch (encoding_) {
    case TextEncoding::Utf8:
      return bytes;
    case TextEncoding::Utf8WithErrors:
      if (IsValidUtf8(bytes)) return bytes;
      replacements_ += RepairUtf8(bytes, buffer_);
      return buffer_;
    case TextEncoding::Windows31J:
      if (IsAscii(bytes)) return bytes;
      // Made at the first non-ASCII text and kept for the later ones.
      if (windows31J_ == nullptr) windows31J_ = std::make_unique<Windows31JDecoder>();
      replacements_ += windows31J_->Decode(bytes, buffer_);
      return buffer_;
  }
  return bytes;
}

}  // namespace corvane
