#include "core/text/text_format.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/platform/parallel.h"
#include "core/text/byte_search.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

constexpr size_t kBlockSize = 1 << 20;

// What one range of the bytes says about the whole: whether it holds a CR
// and whether it is valid UTF-8 on its own. Ranges begin at a byte that
// starts a character, so the whole is valid UTF-8 exactly when every range is.
struct FormatScan {
  std::atomic<bool> SawCr{false};
  std::atomic<bool> Invalid{false};
  // The CR is watched for by the reader (or known), not looked for here.
  bool EncodingOnly = false;
  // Once both questions are settled the rest need not be read.
  bool Settled() const {
    return (EncodingOnly || SawCr.load(std::memory_order_relaxed)) && Invalid.load(std::memory_order_relaxed);
  }
};

// Moves `offset` past UTF-8 continuation bytes (at most three can follow a
// lead byte). Four in a row are invalid, and the range starts at the fourth.
uint64_t CharacterStart(const ByteSource& source, uint64_t offset, FormatScan& scan) {
  unsigned char bytes[4];
  const size_t n = source.ReadAt(offset, reinterpret_cast<char*>(bytes), sizeof bytes);
  size_t skip = 0;
  while (skip < n && (bytes[skip] & 0xC0) == 0x80) ++skip;
  if (skip == 4) scan.Invalid.store(true, std::memory_order_relaxed);
  return offset + std::min<size_t>(skip, 3);
}

void ScanFormatRange(const ByteSource& source, uint64_t begin, uint64_t end, FormatScan& scan) {
  std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(kBlockSize, end - begin)));
  Utf8Validator validator;
  for (uint64_t offset = begin; offset < end && !scan.Settled();) {
    const size_t n = source.ReadAt(offset, block.data(), static_cast<size_t>(std::min<uint64_t>(block.size(), end - offset)));
    if (n == 0) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    if (!scan.SawCr.load(std::memory_order_relaxed) && FindByte(block.data(), '\r', n) != nullptr) {
      scan.SawCr.store(true, std::memory_order_relaxed);
    }
    if (!scan.Invalid.load(std::memory_order_relaxed)) {
      validator.Feed(bytes, n);
      if (!validator.Valid()) scan.Invalid.store(true, std::memory_order_relaxed);
    }
    offset += n;
  }
  if (!scan.Settled() && !validator.Finish()) scan.Invalid.store(true, std::memory_order_relaxed);
}

// Ranges of the parallel look are at least this long.
constexpr uint64_t kMinFormatRange = uint64_t{4} << 20;

TextFormat DetectTextFormat(const ByteSource& source, int threads, FormatScan& scan);

}  // namespace

TextFormat DetectTextFormat(const ByteSource& source) { return DetectTextFormat(source, 1); }

TextFormat DetectTextFormat(const ByteSource& source, int threads) {
  FormatScan scan;
  return DetectTextFormat(source, threads, scan);
}

TextFormat DetectTextFormat(const ByteSource& source, int threads, CrWatch& watch, bool crKnown) {
  FormatScan scan;
  scan.EncodingOnly = true;
  if (crKnown) scan.SawCr.store(true);
  TextFormat format = DetectTextFormat(source, threads, scan);
  // The whole file was looked at unless the encoding was settled early;
  // then no CR so far says nothing of the rest.
  if (format.LineEnding == LineEnd::Lf && scan.Invalid.load()) format.Watch = &watch;
  return format;
}

bool SourceHoldsCr(const ByteSource& source, int threads) {
  return DetectTextFormat(source, threads).LineEnding == LineEnd::CrOrCrLf;
}

namespace {

TextFormat DetectTextFormat(const ByteSource& source, int threads, FormatScan& scan) {
  TextFormat format;
  const uint64_t size = source.Size();
  unsigned char head[3] = {0, 0, 0};
  const bool bom =
      source.ReadAt(0, reinterpret_cast<char*>(head), 3) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  if (bom) format.TextStart = 3;
  const uint64_t ranges = std::clamp<uint64_t>(size / kMinFormatRange, 1, static_cast<uint64_t>(std::max(threads, 1)));
  if (ranges == 1) {
    ScanFormatRange(source, 0, size, scan);
  } else {
    std::vector<uint64_t> starts(ranges + 1);
    starts[0] = 0;
    starts[ranges] = size;
    for (uint64_t r = 1; r < ranges; ++r) starts[r] = CharacterStart(source, size / ranges * r, scan);
    RunTasks(static_cast<int>(ranges), static_cast<size_t>(ranges),
             [&](size_t, size_t r) { ScanFormatRange(source, starts[r], starts[r + 1], scan); });
  }
  if (!scan.Invalid.load()) {
    format.Encoding = TextEncoding::Utf8;
  } else {
    format.Encoding = bom ? TextEncoding::Utf8WithErrors : TextEncoding::Windows31J;
  }
  format.LineEnding = scan.SawCr.load() ? LineEnd::CrOrCrLf : LineEnd::Lf;
  return format;
}

}  // namespace

}  // namespace corvane
