// The encoding and the line end of an input file.
//
// Files come from Japanese Windows machines (Windows-31J, lines ending in
// CR LF) and from other tools (UTF-8, often LF alone). The decision is made
// once per file:
//   - a UTF-8 byte-order mark, or bytes that are valid UTF-8 throughout,
//     mean UTF-8 (the mark is skipped); anything else is Windows-31J;
//   - a file that holds a CR ends its lines at CR LF or at a lone CR, and a
//     lone LF stays in the line; a file without any CR ends them at LF.
#pragma once

#include <cstdint>

#include "core/platform/byte_source.h"

namespace corvane {

enum class TextEncoding {
  Utf8,
  // A UTF-8 byte-order mark over bytes that are not valid UTF-8 throughout:
  // still UTF-8, with each invalid sequence read as U+FFFD.
  Utf8WithErrors,
  Windows31J,
};
enum class LineEnd { CrOrCrLf, Lf };

struct TextFormat {
  TextEncoding Encoding = TextEncoding::Utf8;
  LineEnd LineEnding = LineEnd::CrOrCrLf;
  uint64_t TextStart = 0;  // 3 after a UTF-8 byte-order mark, else 0
};

// Looks at every byte of the source once. With `threads` above 1 the bytes
// are looked at in that many ranges at once; the answer is the same.
TextFormat DetectTextFormat(const ByteSource& source);
TextFormat DetectTextFormat(const ByteSource& source, int threads);

}  // namespace corvane
