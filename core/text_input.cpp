#include "text_input.h"

#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace corvane {
namespace {

constexpr size_t kBlockSize = 1 << 20;

// Whether `c` (0x80 or above) starts a UTF-8 character; if so, how many
// bytes follow it and the range the first of them must lie in (the rest lie
// in 0x80..0xBF). The ranges rule out overlong forms, surrogates and
// anything above U+10FFFF.
bool Utf8Lead(unsigned char c, int& following, unsigned char& low, unsigned char& high) {
  low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    following = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    following = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    following = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  return true;
}

// Validates UTF-8 across block boundaries: feed blocks, then ask Finish().
class Utf8Validator {
 public:
  void Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n && valid_) {
      if (pending_ == 0) {
        // Plain ASCII eight bytes at a time.
        while (i + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + i, 8);
          if (word & 0x8080808080808080ULL) break;
          i += 8;
        }
        if (i >= n) break;
        const unsigned char c = p[i++];
        if (c < 0x80) continue;
        if (!Utf8Lead(c, pending_, low_, high_)) valid_ = false;
      } else {
        const unsigned char c = p[i++];
        if (c < low_ || c > high_) {
          valid_ = false;
        } else {
          --pending_;
          low_ = 0x80, high_ = 0xBF;
        }
      }
    }
  }
  bool Finish() const { return valid_ && pending_ == 0; }
  bool Valid() const { return valid_; }

 private:
  bool valid_ = true;
  int pending_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
};

}  // namespace

size_t MemoryByteSource::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(length, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, SystemError& error) {
  auto file = platform::ReadOnlyFile::Open(path, error);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(file)));
}

bool FileByteSource::ChangedSinceOpen() const {
  platform::FileStamp now;
  SystemError error;
  return !file_->CurrentStamp(now, error) || now != file_->OpenedStamp();
}

size_t FileByteSource::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  SystemError error;
  const size_t done = file_->ReadAt(offset, buffer, length, error);
  if (error) {
    SystemError none;
    readError_.compare_exchange_strong(none, error);
  }
  return done;
}

namespace {

// What one range of the bytes says about the whole: whether it holds a CR
// and whether it is valid UTF-8 on its own. Ranges begin at a byte that
// starts a character, so the whole is valid UTF-8 exactly when every range is.
struct FormatScan {
  std::atomic<bool> SawCr{false};
  std::atomic<bool> Invalid{false};
  // Once both questions are settled the rest need not be read.
  bool Settled() const { return SawCr.load(std::memory_order_relaxed) && Invalid.load(std::memory_order_relaxed); }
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
    if (!scan.SawCr.load(std::memory_order_relaxed) && std::memchr(bytes, '\r', n) != nullptr) {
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

}  // namespace

TextFormat DetectTextFormat(const ByteSource& source) { return DetectTextFormat(source, 1); }

TextFormat DetectTextFormat(const ByteSource& source, int threads) {
  TextFormat format;
  FormatScan scan;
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

bool IsAscii(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) return false;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
    ++p;
    --n;
  }
  return true;
}

namespace {

// The length of the valid UTF-8 character at the start of `p` (n > 0
// bytes), or 0 with `subpart` set to how many bytes form the longest start
// of one (at least 1): that many become one U+FFFD.
size_t Utf8CharLength(const unsigned char* p, size_t n, size_t& subpart) {
  if (p[0] < 0x80) return 1;
  int following = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (!Utf8Lead(p[0], following, low, high)) {
    subpart = 1;
    return 0;
  }
  const size_t length = static_cast<size_t>(following) + 1;
  for (size_t k = 1; k < length; ++k) {
    if (k >= n || p[k] < low || p[k] > high) {
      subpart = k;
      return 0;
    }
    low = 0x80, high = 0xBF;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return validator.Finish();
}

size_t RepairUtf8(std::string_view bytes, std::string& out) {
  out.clear();
  size_t replaced = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    size_t subpart = 0;
    const size_t length = Utf8CharLength(p + i, n - i, subpart);
    if (length > 0) {
      out.append(bytes.data() + i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++replaced;
      i += subpart;
    }
  }
  return replaced;
}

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
      if (windows31J_ == nullptr) windows31J_ = std::make_unique<Windows31JDecoder>();
      replacements_ += windows31J_->Decode(bytes, buffer_);
      return buffer_;
  }
  return bytes;
}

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

LineReader::LineReader(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t end, size_t blockSize)
    : source_(source),
      format_(format),
      end_(std::min(end, source.Size())),
      position_(begin),
      blockSize_(std::max<size_t>(blockSize, 64)),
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
  blockUsed_ += got;
  if (got < want) end_ = blockOffset_ + blockUsed_;  // the file ended early or could not be read
  return got > 0;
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
    const void* hit = blockUsed_ > searchFrom ? std::memchr(base + searchFrom, terminator, blockUsed_ - searchFrom) : nullptr;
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
    if (!Fill()) {
      // The last line, without a line end.
      const size_t begin = static_cast<size_t>(position_ - blockOffset_);
      if (begin >= blockUsed_) return false;
      lineOffset_ = position_;
      line = std::string_view(block_.data() + begin, blockUsed_ - begin);
      position_ = blockOffset_ + blockUsed_;
      end_ = position_;
      break;
    }
    searchFrom += static_cast<size_t>(position_ - blockOffset_);
  }
  return true;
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
    if (const void* hit = std::memchr(block.data(), terminator, n)) {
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
