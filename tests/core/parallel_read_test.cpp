// A read split across threads gives exactly the one-thread read: the same
// store, the same outcome, every message line in the same order. Chunks are
// forced small so that the splits land inside headers, data lines, data
// sets and line ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../file_bytes.h"
#include "core/formats/long_table_reader.h"
#include "core/formats/od_reader.h"
#include "core/notices/notices.h"
#include "core/text/line_reader.h"
#include "same_store.h"

namespace corvane {
namespace {

struct Read {
  ODStore Store;
  ReadResult Outcome;
};

Read ReadWith(const std::string& bytes, int threads, uint64_t chunkBytes) {
  MemoryByteSource source(bytes);
  Read read;
  ReadOptions options;
  options.Threads = threads;
  options.ChunkBytes = chunkBytes;
  read.Outcome = ReadODSource(source, read.Store, options);
  return read;
}

void ExpectSameRead(const Read& want, const Read& got) {
  EXPECT_EQ(got.Outcome.Ok(), want.Outcome.Ok());
  EXPECT_EQ(got.Outcome.Status, want.Outcome.Status);
  EXPECT_EQ(got.Outcome.Message, want.Outcome.Message);
  EXPECT_EQ(got.Outcome.Details, want.Outcome.Details);
  EXPECT_EQ(got.Outcome.LooksLikeLongTable, want.Outcome.LooksLikeLongTable);
  // The notices with every place and line behind them, not only their lines.
  auto all = [](const ReadResult& r) {
    std::string text = NoticeLines(r.Notices);
    for (const Notice& n : r.Notices) {
      for (const NoticePlace& p : n.Places) text += p.Row + "/" + p.Column + "/" + p.Text + ";";
      for (int64_t line : n.Lines) text += std::to_string(line) + ";";
    }
    return text;
  };
  EXPECT_EQ(all(got.Outcome), all(want.Outcome));
  ExpectSameStore(want.Store, got.Store);
}

// Compares every thread count and chunk size with the one-thread read.
void ExpectEverySplitSame(const std::string& bytes, const std::vector<uint64_t>& chunkSizes) {
  const Read once = ReadWith(bytes, 1, 0);
  for (int threads : {1, 2, 3, 8}) {
    for (uint64_t chunk : chunkSizes) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", chunks of " + std::to_string(chunk) + " bytes");
      ExpectSameRead(once, ReadWith(bytes, threads, chunk));
    }
  }
}

std::string FileBytes(const std::string& name) {
  return testing_support::FileBytes(std::string(CORVANE_TEST_DATA_DIR) + "/" + name);
}

TEST(ParallelReadTest, FileSharedAmongThreadsReadsAlike) {
  // The file itself, not its bytes in memory: every thread reads the one
  // open file at its own offsets.
  const std::string path = std::string(CORVANE_TEST_DATA_DIR) + "/od_cp932_crlf.csv";
  const Read once = ReadWith(FileBytes("od_cp932_crlf.csv"), 1, 0);
  ASSERT_TRUE(once.Outcome.Ok()) << once.Outcome.Message;
  for (uint64_t chunk : {uint64_t{1}, uint64_t{7}, uint64_t{64}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
    Read read;
    ReadOptions options;
    options.Threads = 8;
    options.ChunkBytes = chunk;
    read.Outcome = ReadODFile(path, read.Store, options);
    ExpectSameRead(once, read);
  }
}

TEST(ParallelReadTest, NoticesAlikeInEverySplit) {
  // Text cells, numbers followed by text, fractions, quoted digit groups,
  // bytes that do not decode, both layouts, a title line, names padded and
  // twice: the notices, their places and lines come together in file order.
  std::string bytes = "title\r\n\r\n";
  for (int d = 0; d < 3; ++d) {
    const bool own = d == 1;
    bytes += "D" + std::to_string(d) + ",Z1,Z2,Z3,\"Z4 \",Z1" + (own ? ",,own" : "") + "\r\n";
    const char* rows[] = {"Z1,0,x,2.5,\"1,234\",-", "Z2,12abc,0,y,\x81,1.25", "Z3,1,2,0,z,3", "\"Z4 \",a,b,c,0,d",
                          "Z1,0,0,0,0,0"};
    for (const char* row : rows) bytes += std::string(row) + (own ? ",,q" : "") + "\r\n";
    bytes += "\r\n";
  }
  const Read once = ReadWith(bytes, 1, 0);
  ASSERT_TRUE(once.Outcome.Ok()) << once.Outcome.Message;
  ASSERT_GE(once.Outcome.Notices.size(), 10u);
  ExpectEverySplitSame(bytes, {0, 1, 2, 3, 5, 16, 64});
}

TEST(ParallelReadTest, FixturesReadAlikeInEverySplit) {
  for (const char* name : {"od_cp932_crlf.csv", "od_cp932_invalid_byte.csv", "od_cp932_lf_in_cell.csv", "od_misaligned.csv",
                           "od_utf8_bom.csv", "od_utf8_lf.csv", "window_od.csv", "window_od_bad.csv"}) {
    SCOPED_TRACE(name);
    const std::string bytes = FileBytes(name);
    ASSERT_FALSE(bytes.empty());
    ExpectEverySplitSame(bytes, {0, 1, 2, 3, 5, 16, 64});
  }
}

// xorshift64: the same generated files on every run.
class Random {
 public:
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  uint64_t Below(uint64_t n) { return Next() % n; }

 private:
  uint64_t state_ = 0x243F6A8885A308D3ULL;
};

struct Generated {
  int zones;
  int dataSets;
  bool windows31J;  // else UTF-8
  bool withCr;      // else LF alone, so LF ends the lines
};

// A file with most of what the reader meets: quoted names and cells,
// spaces, decimals, numbers out of range, short and long lines, padded
// lines, data sets out of step or not square, a missing separator, an
// own-zone header half way, lone CRs and LFs inside lines, separators with
// content, and zone names whose Windows-31J form holds 0x5C.
std::string MakeFile(const Generated& g) {
  Random random;
  // 表 ソ 能 十 in Windows-31J or UTF-8.
  const std::string stems[] = {g.windows31J ? "\x95\x5C" : "表", g.windows31J ? "\x83\x5C" : "ソ",
                               g.windows31J ? "\x94\x5C" : "能", g.windows31J ? "\x8F\x5C" : "十", "Z"};
  auto zone = [&](int i) { return stems[i % 5] + std::to_string(i); };
  const std::string crEnds[] = {"\r\n", "\r\n", "\r\n", "\r"};
  auto lineEnd = [&]() -> std::string { return g.withCr ? crEnds[random.Below(4)] : "\n"; };
  const std::string cells[] = {"0", "0", "1", "7", "12", " 3 ", "\"4\"", "2.5", "1e3", "abc", "", "\" 5\"x", "99999999999", "-3"};
  std::string out = g.withCr ? ",,\r\n\r\n" : "\n";
  for (int d = 0; d < g.dataSets; ++d) {
    const bool own = d == g.dataSets / 2;
    out += (d % 2 == 0 ? "\"set " : "set") + std::to_string(d) + (d % 2 == 0 ? "\"" : "");
    for (int c = 0; c < g.zones; ++c) out += "," + zone(c);
    out += own ? ",,own" : ",,";
    out += lineEnd();
    const int rows = d == 1 ? g.zones + 1 : g.zones;  // data set 1 is not square
    for (int r = 0; r < rows; ++r) {
      const int name = d == 2 && r == 1 ? 0 : r;  // data set 2 is out of step
      out += r % 7 == 3 ? "\"" + zone(name) + "\"" : zone(name);
      const int supplied = r % 11 == 5 ? g.zones / 2 : g.zones + static_cast<int>(random.Below(3));
      for (int c = 0; c < supplied; ++c) {
        out += ',';
        const uint64_t pick = random.Below(40);
        out += pick < sizeof cells / sizeof cells[0] ? cells[pick] : std::to_string(pick);
        if (g.withCr && random.Below(500) == 0) out += "\n";  // a lone LF stays in the cell
      }
      if (own || d > g.dataSets / 2) out += ",," + std::to_string(r);
      if (r % 13 == 6) out += ",,";
      out += lineEnd();
    }
    if (d == 3) continue;  // no separator: the next header is one more data line
    out += d % 3 == 0 ? ",total,12" : "";
    out += lineEnd();
  }
  return out;
}

TEST(ParallelReadTest, GeneratedFilesReadAlikeInEverySplit) {
  const struct {
    const char* name;
    Generated file;
    std::vector<uint64_t> chunks;
  } kCases[] = {
      {"small Windows-31J, every chunk size", {12, 6, true, true}, {0, 1, 2, 3, 7, 64, 500}},
      {"small UTF-8 with LF alone", {12, 6, false, false}, {0, 1, 3, 7, 64}},
      {"a few hundred zones, Windows-31J", {300, 6, true, true}, {0, 997, 4096, 65536}},
      {"a few hundred zones, UTF-8", {300, 6, false, true}, {0, 1009, 32768}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = MakeFile(c.file);
    // The file must exercise the message: problems and out-of-range lines.
    const Read once = ReadWith(bytes, 1, 0);
    ASSERT_NE(once.Outcome.Message.find("範囲外"), std::string::npos);
    ASSERT_NE(once.Outcome.Message.find("地域数"), std::string::npos);
    ExpectEverySplitSame(bytes, c.chunks);
  }
}

// With the out-of-range lines of several pieces of one data set, the lines
// keep file order.
TEST(ParallelReadTest, OutOfRangeLinesKeepFileOrder) {
  std::string text = "A";
  for (int c = 0; c < 40; ++c) text += ",Z" + std::to_string(c);
  text += "\r\n";
  std::string expected;
  for (int r = 0; r < 40; ++r) {
    text += "Z" + std::to_string(r);
    for (int c = 0; c < 40; ++c) text += r % 3 == 0 && c == r ? ",1e12" : ",1";
    text += "\r\n";
    if (r % 3 == 0) expected += "「A」の「Z" + std::to_string(r) + "」の行に範囲外の数値があります。\r\n";
  }
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    const Read read = ReadWith(text, threads, 50);
    EXPECT_FALSE(read.Outcome.Ok());
    EXPECT_EQ(read.Outcome.Message, expected);
  }
}

// The format is looked at in ranges of several MB; cut a character, put
// the only CR or the only invalid byte far from the start.
TEST(ParallelReadTest, FormatIsTheSameInRanges) {
  const size_t size = 9 << 20;
  auto filled = [&](size_t at, const std::string& piece) {
    std::string bytes(size, 'a');
    bytes.replace(at, piece.size(), piece);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    LineEnd lineEnd;
  } kCases[] = {
      {"three-byte character across the middle", filled(size / 2 - 1, "表"), TextEncoding::Utf8, LineEnd::Lf},
      {"four-byte character across a third", filled(size / 3 - 2, "\xF0\x9F\x98\x80"), TextEncoding::Utf8, LineEnd::Lf},
      {"lone continuation byte at the middle", filled(size / 2, "\x80"), TextEncoding::Windows31J, LineEnd::Lf},
      {"cut lead byte at the end", filled(size - 1, "\xE8"), TextEncoding::Windows31J, LineEnd::Lf},
      {"CR near the end only", filled(size - 10, "\r"), TextEncoding::Utf8, LineEnd::CrOrCrLf},
      {"Windows-31J 表 late in the file", filled(size - 100, "\x95\x5C"), TextEncoding::Windows31J, LineEnd::Lf},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.bytes);
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(threads);
      const TextFormat format = DetectTextFormat(source, threads);
      EXPECT_EQ(format.Encoding, c.encoding);
      EXPECT_EQ(format.LineEnding, c.lineEnd);
      EXPECT_EQ(format.TextStart, 0u);
    }
  }
}

// A Windows-31J file is read on LF line ends once its first lines hold no
// CR; a CR further on, past what the first look read, makes the line ends
// CR ones all the same, as if every byte had been looked at first: the
// read is that of a file known to hold a CR, whichever reader, thread
// count and point the read had reached.
TEST(ParallelReadTest, ALateCrMakesTheLineEndsCrOnes) {
  const auto padded = [](const std::string& head, const std::string& line, const std::string& tail) {
    std::string bytes = head;
    while (bytes.size() < (1u << 20) + 4096) bytes += line;
    return bytes + tail;
  };
  // 表 in Windows-31J settles the encoding in the first line.
  const std::string matrix = padded("\x95\x5C,A,B\nA,1,2\nB,3,4\n", "\n", "\x95\x5C" "2,A,B\nA,1,2\r\nB,3,4\n");
  const std::string longTable = padded("o,d,\x95\x5C\nA,B,1\n", "x\n", "B,A,2\r\n");
  const std::string noHeader = padded("\x95\x5C\n", "x\n", "o,d,v\rA,B,1\r");
  const struct {
    const char* name;
    const std::string& bytes;
    bool matrix;
  } kCases[] = {{"matrix file", matrix, true}, {"long table", longTable, false}, {"long table, no header", noHeader, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(c.bytes);
    const auto read = [&](int threads, bool holdsCr) {
      Read read;
      ReadOptions options;
      options.Threads = threads;
      options.HoldsCr = holdsCr;
      read.Outcome = c.matrix ? ReadODSource(source, read.Store, options)
                              : ReadLongTableSource(source, read.Store, LongLayout::Auto, options);
      return read;
    };
    const Read known = read(1, true);
    for (int threads : {1, 8}) {
      SCOPED_TRACE(threads);
      ExpectSameRead(known, read(threads, false));
    }
  }
  // On CR line ends the LF lines above the CR are one line with LFs in it:
  // neither file reads as it does on LF line ends (two data sets of two
  // zones; one data set of A and B, the x lines left out).
  for (const std::string* bytes : {&matrix, &longTable}) {
    MemoryByteSource source(*bytes);
    ODStore store;
    const ReadResult outcome = bytes == &matrix ? ReadODSource(source, store) : ReadLongTableSource(source, store, LongLayout::Auto);
    EXPECT_FALSE(outcome.Ok() && store.DataSetCount() == (bytes == &matrix ? 2 : 1) && store.RowTotal() >= 2);
  }
}

}  // namespace
}  // namespace corvane
