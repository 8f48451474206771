#include "core/text/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/text/byte_search.h"

namespace corvane {

LineReader::LineReader(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t end, size_t blockSize)
    : source_(source),
      format_(format),
      end_(std::min(end, source.Size())),
      position_(begin),
      // No block larger than the range: a small file costs no megabyte.
      blockSize_(std::max<size_t>(static_cast<size_t>(std::min<uint64_t>(blockSize, end_ > begin ? end_ - begin : 0)), 64)),
      blockOffset_(begin),
      decoder_(format.Encoding) {}

LineReader::~LineReader() = default;

bool LineReader::Fill() {
  const uint64_t loaded = blockOffset_ + blockUsed_;
  if (loaded >= end_) return false;
  // Drop what has been given already, then top the block up.
  const size_t consumed = static_cast<size_t>(position_ - blockOffset_);
  if (consumed > 0) {
    std::memmove(block_.data(), block_.data() + consumed, blockUsed_ - consumed);
    blockUsed_ -= consumed;
    blockOffset_ = position_;
  }
  if (block_.size() < blockSize_) block_.resize(blockSize_);
  if (blockUsed_ == block_.size()) block_.resize(block_.size() * 2);  // a line longer than the block
  const size_t want = static_cast<size_t>(std::min<uint64_t>(block_.size() - blockUsed_, end_ - (blockOffset_ + blockUsed_)));
  const size_t got = source_.ReadAt(blockOffset_ + blockUsed_, block_.data() + blockUsed_, want);
  // A CR in bytes read with LF line ends that were not known for sure: the
  // file's line ends are CR ones. Looked for while the bytes are at hand.
  if (format_.Watch != nullptr && got > 0 && FindByte(block_.data() + blockUsed_, '\r', got) != nullptr) {
    format_.Watch->Seen.store(true, std::memory_order_relaxed);
  }
  blockUsed_ += got;
  if (got < want) end_ = blockOffset_ + blockUsed_;  // the file ended early or could not be read
  return got > 0;
}

bool LineReader::TakeRest(std::string_view& bytes) {
  const size_t begin = static_cast<size_t>(position_ - blockOffset_);
  if (begin >= blockUsed_) return false;
  lineOffset_ = position_;
  bytes = std::string_view(block_.data() + begin, blockUsed_ - begin);
  position_ = blockOffset_ + blockUsed_;
  end_ = position_;
  return true;
}

bool LineReader::Next(std::string_view& line) {
  if (!NextRaw(line)) return false;
  line = decoder_.Text(line);
  return true;
}

bool LineReader::NextRaw(std::string_view& line) {
  if (position_ >= end_) return false;
  const char terminator = format_.LineEnding == LineEnd::Lf ? '\n' : '\r';
  size_t searchFrom = static_cast<size_t>(position_ - blockOffset_);
  for (;;) {
    const size_t start = static_cast<size_t>(position_ - blockOffset_);
    const char* base = block_.data();
    const void* hit = blockUsed_ > searchFrom ? FindByte(base + searchFrom, terminator, blockUsed_ - searchFrom) : nullptr;
    if (hit != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
      size_t next = at + 1;
      if (terminator == '\r') {
        if (next == blockUsed_ && blockOffset_ + blockUsed_ < end_) {
          // The byte after the CR is not loaded yet: load it and look again.
          searchFrom = at - start;
          Fill();  // if the file ended early, the CR is simply its last byte
          searchFrom += static_cast<size_t>(position_ - blockOffset_);
          continue;
        }
        if (next < blockUsed_ && base[next] == '\n') ++next;
      }
      lineOffset_ = position_;
      position_ = blockOffset_ + next;
      line = std::string_view(base + start, at - start);
      break;
    }
    searchFrom = blockUsed_ - start;
    if (!Fill()) return TakeRest(line);  // the last line, without a line end
    searchFrom += static_cast<size_t>(position_ - blockOffset_);
  }
  return true;
}

bool LineReader::NextLines(std::string_view& lines) {
  const bool crEnds = format_.LineEnding != LineEnd::Lf;
  for (;;) {
    if (position_ >= end_) return false;
    const size_t start = static_cast<size_t>(position_ - blockOffset_);
    const char* base = block_.data();
    // The lines end after the last line end loaded; lines are short, so it
    // is a few bytes from the end.
    size_t at = start;
    if (!crEnds) {
      for (size_t i = blockUsed_; i > start; --i) {
        if (base[i - 1] == '\n') {
          at = i;
          break;
        }
      }
    } else {
      // The last CR whose next byte is loaded, with its LF if it has one.
      for (size_t i = blockUsed_; i > start + 1; --i) {
        if (base[i - 2] == '\r') {
          at = base[i - 1] == '\n' ? i : i - 1;
          break;
        }
      }
    }
    if (at > start) {
      lineOffset_ = position_;
      position_ = blockOffset_ + at;
      lines = std::string_view(base + start, at - start);
      return true;
    }
    // The last lines, the last without a line end or with a CR alone.
    if (!Fill()) return TakeRest(lines);
  }
}

uint64_t LineStartAtOrAfter(const ByteSource& source, const TextFormat& format, uint64_t offset) {
  const uint64_t size = source.Size();
  if (offset <= format.TextStart) return format.TextStart;
  if (offset >= size) return size;
  const bool crMode = format.LineEnding == LineEnd::CrOrCrLf;
  char before[2] = {0, 0};
  if (offset >= 2) source.ReadAt(offset - 2, before, 2);
  if (crMode && before[0] == '\r' && before[1] == '\n') return offset;
  const char terminator = crMode ? '\r' : '\n';
  std::vector<char> block(4 << 10);
  for (uint64_t at = offset - 1; at < size;) {
    const size_t n = source.ReadAt(at, block.data(), block.size());
    if (n == 0) break;
    if (const void* hit = FindByte(block.data(), terminator, n)) {
      uint64_t start = at + static_cast<uint64_t>(static_cast<const char*>(hit) - block.data()) + 1;
      if (crMode && start < size) {
        char next = 0;
        if (source.ReadAt(start, &next, 1) == 1 && next == '\n') ++start;
      }
      return std::min(start, size);
    }
    at += n;
  }
  return size;
}

}  // namespace corvane
