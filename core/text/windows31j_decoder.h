// Windows-31J (Shift_JIS as Windows writes it) to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace corvane {

// Turns Windows-31J bytes into UTF-8 through the system's converter. ASCII
// is copied as it stands; only the runs of other bytes go through the
// converter. A byte that does not decode becomes U+FFFD and the conversion
// goes on after it. Not thread-safe: use one decoder per thread.
class Windows31JDecoder {
 public:
  // Replaces `out` with the UTF-8 form of `bytes`; gives how many U+FFFD
  // it put in for bytes that did not decode.
  size_t Decode(std::string_view bytes, std::string& out);

 private:
  platform::Windows31JRunDecoder runs_;
};

}  // namespace corvane
