// The lines of a range of an input's bytes, as UTF-8 text. What a line is
// depends on the file's line end (text_format.h): the last line needs no
// line end, and a line end at the very end of the input does not open one
// more, empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/platform/byte_source.h"
#include "core/text/text_decoder.h"
#include "core/text/text_format.h"

namespace corvane {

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
  // The lines from the position on as they stand in the block, each with
  // its line end (a CR's LF among them), the last line of the range
  // without one if it has none: the same lines as NextRaw gives one at a
  // time, left to the caller to cut. A CR that ends the lines is never the
  // last byte loaded unless the range ends there, so the byte after it is
  // known. Valid until the next call.
  bool NextLines(std::string_view& lines);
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
  bool TakeRest(std::string_view& bytes);  // what is left of the range once it is all loaded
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
