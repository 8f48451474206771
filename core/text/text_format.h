// The encoding and the line end of an input file.
//
// Files come from Japanese Windows machines (Windows-31J, lines ending in
// CR LF) and from other tools (UTF-8, often LF alone). The decision is made
// once per file:
//   - a UTF-8 byte-order mark, or bytes that are valid UTF-8 throughout,
//     mean UTF-8 (the mark is skipped); anything else is Windows-31J;
//   - a file that holds a CR ends its lines at CR LF or at a lone CR, and a
//     lone LF stays in the line; a file without any CR ends them at LF.
// Whether a file holds a CR is known only once every byte has been looked
// at. The encoding of a Windows-31J file is settled at its first byte that
// is not UTF-8, so a reader that reads every byte anyway need not look at
// them once more first: it reads with LF line ends, its line readers watch
// for a CR (CrWatch), and it starts again with CR line ends if one turns up.
#pragma once

#include <atomic>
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

// Whether a line reader met a CR in the bytes it read. Any thread.
struct CrWatch {
  std::atomic<bool> Seen{false};
};

struct TextFormat {
  TextEncoding Encoding = TextEncoding::Utf8;
  LineEnd LineEnding = LineEnd::CrOrCrLf;
  uint64_t TextStart = 0;  // 3 after a UTF-8 byte-order mark, else 0
  // Set when the line ends are LF only as far as the look went: every line
  // reader of this format then notes here a CR in the bytes it reads.
  CrWatch* Watch = nullptr;
};

// Looks at every byte of the source once. With `threads` above 1 the bytes
// are looked at in that many ranges at once; the answer is the same.
TextFormat DetectTextFormat(const ByteSource& source);
TextFormat DetectTextFormat(const ByteSource& source, int threads);
// The same, except that the look may stop once the encoding is settled:
// if it has met no CR by then, the line ends are LF and `watch` is the
// format's Watch, which the reader must ask once its line readers have
// read every byte (or, when it stops before that, ask SourceHoldsCr).
// `crKnown`: the source is known to hold a CR, as `watch` said of it.
TextFormat DetectTextFormat(const ByteSource& source, int threads, CrWatch& watch, bool crKnown);
// Whether any byte of the source is a CR.
bool SourceHoldsCr(const ByteSource& source, int threads);

}  // namespace corvane
