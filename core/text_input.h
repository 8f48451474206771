// Input text: where the bytes come from, which encoding and line end a file
// uses, and the lines of a range of bytes as UTF-8 text.
//
// Files come from Japanese Windows machines (Windows-31J, lines ending in
// CR LF) and from other tools (UTF-8, often LF alone). The decision is made
// once per file:
//   - a UTF-8 byte-order mark, or bytes that are valid UTF-8 throughout,
//     mean UTF-8 (the mark is skipped); anything else is Windows-31J;
//   - a file that holds a CR ends its lines at CR LF or at a lone CR, and a
//     lone LF stays in the line; a file without any CR ends them at LF.
// The last line needs no line end, and a line end at the very end of the
// file does not open one more, empty line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "system_error.h"

namespace corvane {

// Random access to the bytes of one input, read-only. A file is opened once
// and read at offsets, so a file that shrinks while it is read gives a short
// read rather than a fault; its size is the one it had when it was opened.
//
// Concurrency: a read shares one source among its threads, so ReadAt and
// ReadError may be called from several threads at once, and every
// implementation (the test fakes too) must allow that.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to `length` bytes from `offset` and gives how many it copied;
  // fewer than asked only at the end of the input or on a read error.
  virtual size_t ReadAt(uint64_t offset, char* buffer, size_t length) const = 0;
  // The first read error met; no error while there is none.
  virtual SystemError ReadError() const { return SystemError(); }
  // True when the input has been changed since it was opened, so that
  // reads made at different times may not fit together.
  virtual bool ChangedSinceOpen() const { return false; }
};

// Bytes that are already in memory; they must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override;

 private:
  std::string_view bytes_;
};

// A regular file opened read-only.
class FileByteSource final : public ByteSource {
 public:
  // Opens `path` (UTF-8); on failure gives null and sets `error`.
  static std::unique_ptr<FileByteSource> Open(const std::string& path, SystemError& error);

  uint64_t Size() const override { return file_->OpenedStamp().Size; }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override;
  SystemError ReadError() const override { return readError_.load(); }
  // Compares the file's size and modification time with those it had when
  // it was opened.
  bool ChangedSinceOpen() const override;

 private:
  explicit FileByteSource(std::unique_ptr<platform::ReadOnlyFile> file) : file_(std::move(file)) {}
  std::unique_ptr<platform::ReadOnlyFile> file_;
  // Written by ReadAt on any thread: the first error stays.
  mutable std::atomic<SystemError> readError_{SystemError()};
};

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

// Replaces `out` with `bytes` in which every maximal invalid UTF-8
// sequence has become U+FFFD; gives how many did.
size_t RepairUtf8(std::string_view bytes, std::string& out);

// True when `bytes` are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// The lines of the byte range [begin, end) of a source, one at a time, as
// UTF-8 text without their line ends. `begin` must be the start of a line.
// Reads in blocks, so it never holds more than a block and the longest line.
class LineReader {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

  // `blockSize` is how much is read at once; a longer line grows the block.
  LineReader(const ByteSource& source, const TextFormat& format, uint64_t begin, uint64_t end,
             size_t blockSize = kDefaultBlockSize);
  LineReader(const ByteSource& source, const TextFormat& format)
      : LineReader(source, format, format.TextStart, source.Size()) {}
  ~LineReader();

  // Gives the next line, valid until the next call; false once every line
  // of the range has been given.
  bool Next(std::string_view& line);
  // The same line as its bytes in the file's own encoding, not decoded.
  // Lines are cut the same way: CR, LF, commas and quotes are single bytes
  // below 0x40 in both encodings, and no Windows-31J character contains one.
  bool NextRaw(std::string_view& line);
  // How many U+FFFD the lines that Next gave so far hold for bytes that did
  // not decode.
  uint64_t Replacements() const { return decoder_.Replacements(); }
  // The offset of the line that the last Next gave.
  uint64_t LineOffset() const { return lineOffset_; }
  // The offset just after the last line given, line end included.
  uint64_t Position() const { return position_; }
  // True once the last line of the range has been given.
  bool AtEnd() const { return position_ >= end_; }

 private:
  bool Fill();  // brings more bytes into the block; false at the end
  const ByteSource& source_;
  TextFormat format_;
  uint64_t end_;
  uint64_t position_;
  uint64_t lineOffset_ = 0;
  std::vector<char> block_;
  size_t blockSize_;
  uint64_t blockOffset_;  // offset of block_[0]
  size_t blockUsed_ = 0;
  TextDecoder decoder_;
};

// The first line start at or after `offset`: the start of the text, or the
// offset just after a line end, exactly as LineReader cuts lines. Lets
// several threads each take the lines that start in their own byte range.
uint64_t LineStartAtOrAfter(const ByteSource& source, const TextFormat& format, uint64_t offset);

}  // namespace corvane
