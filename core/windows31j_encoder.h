// UTF-8 text to Windows-31J (Shift_JIS as Windows writes it), for files a
// spreadsheet on a Japanese Windows machine opens as they are.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Replaces `out` with the Windows-31J form of the UTF-8 text `utf8` and
// gives true. A character that Windows-31J cannot hold exactly (no
// best-fit stand-in such as 0x5C for U+00A5) gives false, with
// `unmappable` set to that character in UTF-8; `out` is then unspecified.
// Invalid UTF-8 gives false the same way. ASCII is copied as it stands.
//
// One implementation per system: iconv on POSIX, checked by decoding each
// character back; on Windows WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS,
// …) with lpUsedDefaultChar, which reports the same characters.
[[nodiscard]] bool EncodeWindows31J(std::string_view utf8, std::string& out, std::string& unmappable);

}  // namespace corvane
