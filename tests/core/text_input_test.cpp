/*
 * Checks how raw bytes become lines of UTF-8 text: the format is detected, lines are cut singly or
 * in runs, and bytes are decoded. ReadLines and ReadRuns share one path: DetectTextFormat looks at
 * the source first, and its result tells LineReader which line end to cut at and where the text
 * starts. ReadRuns then cuts the runs itself, so both helpers can be held against the same
 * expected lines. The decoder tests skip the reader and pass bytes straight in. Reads from disk
 * and the errors they leave are checked at the end.
 */
#include "core/text/line_reader.h"
#include "core/text/utf8.h"
#include "core/text/windows31j_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/messages/messages.h"

namespace corvane {
namespace {

// Detection has to come before the reader, which cuts and decodes by the format it is given. The
// lines are copied into strings because the next call to Next assigns the view anew.
std::vector<std::string> ReadLines(const ByteSource& source) {
  const TextFormat format = DetectTextFormat(source);
  LineReader reader(source, format);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  // A false from Next ends the loop; the reader must then also say that it is at the end, so one
  // that stopped early does not pass for one that read everything.
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

std::vector<std::string> ReadLines(const std::string& bytes) {
  MemoryByteSource source(bytes);
  return ReadLines(source);
}

// The lines of the runs that NextLines gives, each run cut at its own line
// ends: a run that ended inside a line, or between a CR and its LF, would
// give other lines.
std::vector<std::string> ReadRuns(const std::string& bytes, size_t blockSize = LineReader::kDefaultBlockSize) {
  MemoryByteSource source(bytes);
  const TextFormat format = DetectTextFormat(source);
  // The range starts at TextStart, which keeps a byte-order mark out of the first run. A small
  // blockSize lets a test put block edges close to line ends.
  LineReader reader(source, format, format.TextStart, source.Size(), blockSize);
  const char end = format.LineEnding == LineEnd::Lf ? '\n' : '\r';
  std::vector<std::string> lines;
  std::string_view run;
  while (reader.NextLines(run)) {
    // For "a\r\r\nb" the CR at 1 gives "a", the CR at 2 gives an empty line and the LF at 3 is
    // skipped with it, then "b" runs to the end. A line end that closes the run leaves from at
    // run.size(), so no extra empty line is added.
    for (size_t from = 0; from < run.size();) {
      // Without a further line end find gives npos, and min turns that into the end of the run, so
      // a last line without line end is kept.
      const size_t at = std::min(run.find(end, from), run.size());
      lines.emplace_back(run.substr(from, at - from));
      from = at + 1;
      if (end == '\r' && from < run.size() && run[from] == '\n') ++from;
    }
  }
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

// A CR in the text selects CrOrCrLf; without one, even in an empty file, the result is Lf. Bytes
// that are not valid UTF-8 are taken for Windows-31J, unless a byte-order mark has already settled
// on UTF-8: then they give Utf8WithErrors. TextStart is 3 behind a mark and 0 otherwise.
TEST(TextInputTest, DetectsEncodingAndLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    LineEnd lineEnd;
    uint64_t textStart;
  } cases[] = {
      {"empty file", "", TextEncoding::Utf8, LineEnd::Lf, 0},
      {"ASCII with CR LF", "a,b\r\n", TextEncoding::Utf8, LineEnd::CrOrCrLf, 0},
      {"UTF-8 with LF only", "東京\n", TextEncoding::Utf8, LineEnd::Lf, 0},
      {"byte-order mark", "\xEF\xBB\xBF" "a\r\n", TextEncoding::Utf8, LineEnd::CrOrCrLf, 3},
      {"byte-order mark before invalid bytes", "\xEF\xBB\xBF\x82\xA0", TextEncoding::Utf8WithErrors, LineEnd::Lf, 3},
      {"Windows-31J", "\x93\x8C\x8B\x9E\r\n", TextEncoding::Windows31J, LineEnd::CrOrCrLf, 0},
      {"UTF-8 cut off at the end", "a\xE6\x9D", TextEncoding::Windows31J, LineEnd::Lf, 0},
      {"overlong UTF-8 form", "\xC0\xAF", TextEncoding::Windows31J, LineEnd::Lf, 0},
      {"UTF-8 surrogate", "\xED\xA0\x80", TextEncoding::Windows31J, LineEnd::Lf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.bytes);
    const TextFormat format = DetectTextFormat(source);
    EXPECT_EQ(format.Encoding, c.encoding);
    EXPECT_EQ(format.LineEnding, c.lineEnd);
    EXPECT_EQ(format.TextStart, c.textStart);
  }
}

TEST(TextInputTest, SplitsLinesAtCrLfOrLoneCrAndAtLfOnlyWithoutCr) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"no bytes, no line", "", {}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"line end at the end opens no line", "a\r\n", {"a"}},
      {"empty line before the end", "a\r\n\r\n", {"a", ""}},
      {"one empty line", "\r\n", {""}},
      {"lone CR ends a line", "a\rb\r", {"a", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"lone LF stays in the line when the file has CR", "a\nb\r\nc", {"a\nb", "c"}},
      {"LF ends lines in a file without CR", "a\nb\n", {"a", "b"}},
      {"LF LF in a file without CR", "a\n\nb", {"a", "", "b"}},
      {"byte-order mark is no part of the first line", "\xEF\xBB\xBF" "x,y\r\n", {"x,y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.bytes), c.lines);
    EXPECT_EQ(ReadRuns(c.bytes), c.lines);
  }
  // Runs of lines from a small block: a line end on either side of its
  // last byte, a CR LF across it.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    // With 64-byte blocks a first line of 63 puts its LF or CR on the block's last byte, offset
    // 63, and the LF of a CR LF on offset 64, the first byte of the next block. The range 58 to 70
    // covers the positions around that edge.
    for (size_t pad = 58; pad <= 70; ++pad) {
      SCOPED_TRACE("line end " + std::to_string(std::string_view(end).size()) + ", first line " + std::to_string(pad));
      // The third line has no line end and from 65 on is longer than a whole block, so the run
      // that holds it cannot come from one block alone.
      const std::string bytes = std::string(pad, 'a') + end + "b" + end + std::string(pad, 'c');
      const Lines lines = {std::string(pad, 'a'), "b", std::string(pad, 'c')};
      EXPECT_EQ(ReadRuns(bytes, 64), lines);
    }
  }
}

TEST(TextInputTest, LinesLongerThanABlockAndCrLfAcrossBlocks) {
  // The reader works in 1 MiB blocks; lines and line ends that straddle a
  // block edge must come out whole.
  const std::string longLine(3 * 1024 * 1024 + 17, 'x');
  // At 1 MiB - 1 the CR is the last byte of the first block and the LF the first of the second; at
  // 1 MiB - 2 both are the last bytes of the first block; at 1 MiB both lie in the second.
  for (size_t pad : {size_t{1024 * 1024 - 1}, size_t{1024 * 1024 - 2}, size_t{1024 * 1024}}) {
    SCOPED_TRACE(pad);
    const std::string first(pad, 'a');
    const auto lines = ReadLines(first + "\r\n" + longLine + "\r\nend");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "end");
    EXPECT_EQ(ReadRuns(first + "\r\n" + longLine + "\r\nend"), lines);
  }
}

// A second byte 0x5C belongs to its character and is not a backslash. A lead byte that has no
// valid second byte becomes one U+FFFD and the comma after it survives, so a broken character
// cannot swallow a separator.
TEST(TextInputTest, DecodesWindows31JIncludingExtensions) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"plain kanji", "\x93\x8C\x8B\x9E", "東京"},
      {"NEC extension", "\x87\x40", "①"},
      {"IBM extension", "\xFB\xFC", "髙"},
      {"second byte 0x5C", "\x95\x5C,\x83\x5C", "表,ソ"},
      {"half-width katakana", "\xB1\xB2", "ｱｲ"},
      {"ASCII kept as it is", "a,\\,~", "a,\\,~"},
      {"invalid byte becomes U+FFFD", "a\x80" "b", "a\uFFFD" "b"},
      {"lead byte before a comma", "\x81,x", "\uFFFD,x"},
      {"lead byte at the end", "x\x81", "x\uFFFD"},
  };
  Windows31JDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh string for each case keeps the comparison right whether Decode appends or replaces.
    std::string out;
    decoder.Decode(c.bytes, out);
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(TextInputTest, InvalidBytesAfterAByteOrderMarkBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"valid text stays", "東京,a", "東京,a"},
      {"stray continuation byte", "a\x80" "b", "a\uFFFD" "b"},
      {"truncated character before a comma: one replacement", "\xE6\x9D,x", "\uFFFD,x"},
      {"truncated character at the end", "x\xF0\x9F\x98", "x\uFFFD"},
      {"overlong form: one replacement per byte", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"Windows-31J bytes", "\x93\x8C", "\uFFFD\uFFFD"},
  };
  TextDecoder decoder(TextEncoding::Utf8WithErrors);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoder.Text(c.bytes), c.utf8);
  }
  // The same repair through detection and the reader: the mark keeps the file UTF-8, where the
  // stray 0x80 would otherwise turn it into Windows-31J. One stray byte stands right before the
  // line end and one before a comma, and neither may take its neighbour along.
  EXPECT_EQ(ReadLines("\xEF\xBB\xBF" "A,Z\x80\r\nZ\x80,1"), (std::vector<std::string>{"A,Z\uFFFD", "Z\uFFFD,1"}));
}

// The one decoder of UTF-8 characters that the notices, the encoders'
// messages and the repair share: the code point, or the longest start of a
// character that one U+FFFD stands for.
TEST(TextInputTest, DecodesOneUtf8Character) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    char32_t code;  // when valid
    uint32_t length;
  } cases[] = {
      {"ASCII", "a", true, U'a', 1},
      {"C1 control", "\xC2\x85", true, 0x85, 2},
      {"two bytes", "\xC3\xA9", true, 0xE9, 2},
      {"three bytes", "\xE8\xA1\xA8", true, 0x8868, 3},
      {"last before the surrogates", "\xED\x9F\xBF", true, 0xD7FF, 3},
      {"four bytes", "\xF0\xA0\xAE\xB7", true, 0x20BB7, 4},
      {"highest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
      {"lead C0 (overlong)", "\xC0\xAF", false, 0, 1},
      {"lead C1 (overlong)", "\xC1\xBF", false, 0, 1},
      {"overlong three bytes", "\xE0\x80\xAF", false, 0, 1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0, 1},
      {"surrogate", "\xED\xA0\x80", false, 0, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, 1},
      {"lead F5", "\xF5\x80\x80\x80", false, 0, 1},
      {"lone continuation byte", "\x80", false, 0, 1},
      {"cut short by the end", "\xF0\x9F\x98", false, 0, 3},
      {"cut short by ASCII", "\xE8\xA1" "a", false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "x" in front makes the character start at offset 1, so a decoder that ignored the
    // position, or counted Length from the start of the string, would fail.
    const Utf8Char got = DecodeUtf8("x" + c.bytes, 1);
    EXPECT_EQ(got.Valid, c.valid);
    // Invalid input must give U+FFFD whatever code the table holds. Length then says how far to
    // skip: 2 for E8 A1 before "a", which leaves the "a" to be decoded next.
    EXPECT_EQ(got.Code, c.valid ? c.code : U'\uFFFD');
    EXPECT_EQ(got.Length, c.length);
  }
}

TEST(TextInputTest, ReadsAFileFromDisk) {
  // Starts out as an error, so that the check below shows that a successful Open clears it.
  SystemError error = SystemError::FromErrno(EIO);
  auto source = FileByteSource::Open(CORVANE_TEST_DATA_DIR "/od_cp932_crlf.csv", error);
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(error);
  const auto lines = ReadLines(*source);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "地域表,①,髙,表,ソ");
  EXPECT_EQ(lines[4], "\"ソ\",13,14,15,16");
}

TEST(ByteSourceTest, ReadErrorsOnSeveralThreadsAtOnce) {
  // ReadAt runs on several threads at once during a read, and every read at
  // an offset past the largest the system takes fails. The error recorded
  // is one of theirs and stays through later reads that work.
  SystemError error;
  auto source = FileByteSource::Open(CORVANE_TEST_DATA_DIR "/od_utf8_lf.csv", error);
  ASSERT_NE(source, nullptr);
  // Atomic because eight threads add to it; the sum must stay 0, as no read past the limit may
  // copy anything.
  std::atomic<size_t> copied{0};
  std::vector<std::thread> threads;
  for (uint64_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      char buffer[16];
      // 2^63 is one more than the largest signed 64-bit offset. Threads start 1000 apart and make
      // 200 reads, so no two reads share an offset.
      for (uint64_t i = 0; i < 200; ++i) copied += source->ReadAt((uint64_t{1} << 63) + t * 1000 + i, buffer, sizeof buffer);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(copied.load(), size_t{0});
  const SystemError first = source->ReadError();
  if (!first) GTEST_SKIP() << "this system reads there as past the end of the file";
  // A read that works, at offset 0, must fill the buffer and still leave the first error in place.
  char buffer[4];
  EXPECT_EQ(source->ReadAt(0, buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(source->ReadError(), first);
}

TEST(TextInputTest, OpenGivesTheSystemError) {
  // Compared by reason, which reads the same whatever code the system gave.
  SystemError error;
  EXPECT_EQ(FileByteSource::Open(CORVANE_TEST_DATA_DIR "/no such file.csv", error), nullptr);
  EXPECT_EQ(SystemErrorText(error), messages::kReasonNotFound);
  // error still holds the reason from the missing file, so this also shows that a failed Open
  // replaces what was there.
  EXPECT_EQ(FileByteSource::Open(CORVANE_TEST_DATA_DIR, error), nullptr);
  EXPECT_EQ(SystemErrorText(error), messages::kReasonIsFolder);
}

}  // namespace
}  // namespace corvane
