// The decimals mode: cells read exactly into millionths, against a plain
// restatement of the rule, on every reader and every split of a read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/formats/long_table_reader.h"
#include "core/formats/od_formats.h"
#include "core/formats/od_reader.h"
#include "core/formats/od_writer.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/byte_source.h"
#include "core/text/cell_number.h"
#include "core/text/decimal_text.h"
#include "same_store.h"

namespace corvane {
namespace {

__extension__ typedef __int128 Wide;

// The rule restated on the text itself: [sign] digits [. digits] [e [sign]
// digits], the decimal point moved six places right, the digits before it
// the whole millionths and the rest rounded half to even. None when the
// result is 2^31 or more in size.
std::optional<int64_t> MicrosByHand(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  int64_t point = 0;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) digits += text[i++], ++point;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) digits += text[i++];
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) point += std::stoll(text.substr(i + 1));
  point += 6;
  if (point < 0) {
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<size_t>(point) > digits.size()) digits.append(static_cast<size_t>(point) - digits.size(), '0');
  const std::string whole = digits.substr(0, static_cast<size_t>(point));
  const std::string rest = digits.substr(static_cast<size_t>(point));
  Wide micros = 0;
  for (char c : whole) {
    micros = micros * 10 + (c - '0');
    if (micros > Wide{kMaxCellMicros} * 10) return std::nullopt;
  }
  const bool tail = rest.find_first_not_of('0', 1) != std::string::npos;
  if (!rest.empty() && (rest[0] > '5' || (rest[0] == '5' && (tail || (micros & 1) != 0)))) ++micros;
  if (micros > kMaxCellMicros) return std::nullopt;
  return static_cast<int64_t>(negative ? -micros : micros);
}

std::string RandomNumberText(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Digits drawn often from 0, 5 and 9, so that ties and carries are common.
  auto digit = [&] { return pick(3) == 0 ? "059"[pick(3)] : static_cast<char>('0' + pick(10)); };
  static const char* const kSigns[] = {"", "-", "+"};
  std::string text = kSigns[pick(3)];
  const int whole = pick(12);
  for (int k = 0; k < whole; ++k) text += digit();
  if (whole == 0 || pick(3) > 0) {
    text += '.';
    const int fraction = pick(13) + (whole == 0 ? 1 : 0);
    for (int k = 0; k < fraction; ++k) text += digit();
  }
  if (pick(4) == 0) text += "e" + std::to_string(pick(19) - 9);
  return text;
}

TEST(DecimalsTest, TextCellsAgainstTheRuleRestated) {
  std::mt19937 random(20);
  for (int k = 0; k < 200000; ++k) {
    const std::string text = RandomNumberText(random);
    const CellNumber got = ParseCellMicros(text);
    const std::optional<int64_t> want = MicrosByHand(text);
    ASSERT_EQ(got.InRange, want.has_value()) << text;
    if (want) {
      ASSERT_EQ(got.Micros, *want) << text;
    }
  }
}

TEST(DecimalsTest, TextCellsOfEveryShape) {
  const struct {
    const char* text;
    int64_t micros;
    bool inRange;
    CellShape shape;
    bool rounded;  // digits past the sixth decimal
  } cases[] = {
      {"12", 12000000, true, CellShape::Number, false},
      {"0.1", 100000, true, CellShape::Number, false},
      {"0.0000005", 0, true, CellShape::Number, true},  // a tie, to the even 0
      {"0.0000015", 2, true, CellShape::Number, true},
      {"-2.5000005", -2500000, true, CellShape::Number, true},
      {"\"1,234.5678915\"", 1234567892, true, CellShape::Number, true},
      {"\"-1,234.5\"", -1234500000, true, CellShape::Number, false},
      {"１２．２５", 12250000, true, CellShape::Form, false},
      {"▲0.25", -250000, true, CellShape::Form, false},
      {"2.5 人", 2500000, true, CellShape::Partial, false},
      {"x", 0, true, CellShape::Suppressed, false},
      {"abc", 0, true, CellShape::Text, false},
      {"2147483647.9999994", 2147483647999999, true, CellShape::Number, true},
      {"2147483647.9999995", 0, false, CellShape::Number, false},
      {"-2147483648", 0, false, CellShape::Number, false},
      {"1e10", 0, false, CellShape::Number, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    if (text.front() == '"') text = text.substr(1, text.size() - 2);  // as the splitter gives a quoted cell
    const CellNumber got = ParseCellMicros(text);
    EXPECT_EQ(got.InRange, c.inRange);
    if (!c.inRange) continue;
    EXPECT_EQ(got.Micros, c.micros);
    EXPECT_EQ(got.Shape, c.shape);
    EXPECT_EQ(got.Rounded, c.rounded);
  }
}

// The exact decimal expansion of a double, as glibc's printf gives it, then
// the rule restated.
std::optional<int64_t> DoubleMicrosByHand(double value) {
  std::vector<char> text(1200);
  std::snprintf(text.data(), text.size(), "%.1100f", value);
  return MicrosByHand(text.data());
}

TEST(DecimalsTest, BinaryValuesExactlyToMillionths) {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.1, 0.5e-6, 1.5e-6, 2.5e-6, 0.3f, 1e-300, -0.7, 2147483647.9999995, 4294967295.0};
  for (int k = 0; k < 100000; ++k) {
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 40) - 28);
    double value = static_cast<double>(random() % 1000000000) / 1e9 * scale;
    if (random() % 2) value = -value;
    if (random() % 3 == 0) value = static_cast<float>(value);  // a float32 cell, widened exactly
    values.push_back(value);
  }
  for (double value : values) {
    const CellNumber got = MicrosOfDouble(value);
    const std::optional<int64_t> want = DoubleMicrosByHand(value);
    ASSERT_EQ(got.InRange, want.has_value()) << value;
    if (want) {
      ASSERT_EQ(got.Micros, *want) << value;
    }
  }
  EXPECT_EQ(MicrosOfDouble(std::nan("")).Shape, CellShape::Text);
  EXPECT_FALSE(MicrosOfDouble(HUGE_VAL).InRange);
}

TEST(DecimalsTest, WrittenOnceWithExactlyNDecimalsHalfToEven) {
  const struct {
    int64_t micros;
    int decimals;
    const char* text;
  } cases[] = {
      {1250000, 1, "1.2"},     {1350000, 1, "1.4"},      {-1250000, 1, "-1.2"}, {1250001, 1, "1.3"},
      {-400, 3, "0.000"},      {5, 5, "0.00000"},        {15, 5, "0.00002"},    {123456789, 6, "123.456789"},
      {7000000, 2, "7.00"},    {-2147483647999999, 6, "-2147483647.999999"},    {999500, 3, "1.000"},
      {2147483647999999, 1, "2147483648.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalText(c.micros, c.decimals), c.text) << c.micros << " " << c.decimals;
}

struct Read {
  ODStore Store;
  ReadResult Outcome;
};

Read ReadIn(const std::string& bytes, ODFormat format, int threads, uint64_t chunk, int decimals = 3) {
  MemoryByteSource source(bytes);
  Read read;
  ReadOptions options;
  options.Threads = threads;
  options.ChunkBytes = chunk;
  options.Decimals = decimals;
  ODInputChoice choice;
  choice.Format = format;
  read.Outcome = ReadODSourceAs(source, "", read.Store, choice, options);
  return read;
}

// The same values in a matrix file and in a long table: exact in the store,
// whatever the thread count and wherever the chunks cut the file.
TEST(DecimalsTest, EveryReaderKeepsTheValuesOnEverySplit) {
  const std::string matrix =
      "A,p,q,r\r\np,0.25,1.0000004,\"1,000.5\"\r\nq,3,0.0000005,-2.75\r\nr,１．５,▲0.125,12\r\n\r\n"
      "B,p,q,r,,自地区内\r\np,9,0.1,0.2,,0.3\r\nq,0.4,9,0.5,,0.6\r\nr,0.7,0.8,9,,0.9\r\n";
  const std::string table =
      "dataset,origin,destination,value\r\nA,p,p,0.25\r\nA,p,q,1.0000004\r\nA,p,r,\"1,000.5\"\r\nA,q,p,3\r\n"
      "A,q,q,0.0000005\r\nA,q,r,-2.75\r\nA,r,p,１．５\r\nA,r,q,▲0.125\r\nA,r,r,12\r\n";
  const std::vector<int64_t> wantA = {0, 1000000, 1000500000, 3000000, 0, -2750000, 1500000, -125000, 0};
  const std::vector<int64_t> wantIntraA = {250000, 0, 12000000};
  for (const auto& [name, bytes, format] : {std::tuple{"matrix file", matrix, ODFormat::Matrix},
                                            std::tuple{"long table", table, ODFormat::Long}}) {
    SCOPED_TRACE(name);
    const Read once = ReadIn(bytes, format, 1, 0);
    ASSERT_TRUE(once.Outcome.Ok()) << once.Outcome.Message;
    EXPECT_EQ(once.Store.Decimals, 3);
    EXPECT_TRUE(once.Store.Flows.empty());
    EXPECT_EQ(std::vector<int64_t>(once.Store.MicroFlows.begin(), once.Store.MicroFlows.begin() + 9), wantA);
    EXPECT_EQ(std::vector<int64_t>(once.Store.MicroIntraFlows.begin(), once.Store.MicroIntraFlows.begin() + 3), wantIntraA);
    for (int threads : {2, 3, 8}) {
      for (uint64_t chunk : {uint64_t{1}, uint64_t{7}, uint64_t{40}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunk));
        const Read split = ReadIn(bytes, format, threads, chunk);
        ExpectSameStore(once.Store, split.Store);
        EXPECT_EQ(NoticeLines(split.Outcome.Notices), NoticeLines(once.Outcome.Notices));
      }
    }
  }
  // The tie at the seventh decimal is said once per data set; the whole
  // numbers' store gives the advice instead.
  EXPECT_EQ(NoticeLines(ReadIn(matrix, ODFormat::Matrix, 1, 0).Outcome.Notices),
            "「A」: 全角の数字や ▲・△ の付いた数、0 を表す - のセル 2 個を数として読みました（「r」の行・「p」の列「１．５」ほか）\r\n"
            "「A」: 小数点以下が 7 桁以上のセル 2 個を小数点以下 6 桁に丸めました（0.5 は偶数側へ。丸めによる合計の増減 "
            "-0.000000900）\r\n");
  const std::string integers = NoticeLines(ReadIn(matrix, ODFormat::Matrix, 1, 0, 0).Outcome.Notices);
  EXPECT_NE(integers.find("（--decimals N）を使います"), std::string::npos) << integers;
}

TEST(DecimalsTest, ValuesBeyondTheRangeAreRefusedWithTheirPlace) {
  const Read cell = ReadIn("A,p,q\r\np,1,2147483648\r\nq,0,0\r\n", ODFormat::Matrix, 1, 0);
  EXPECT_EQ(cell.Outcome.Status, ReadStatus::Rejected);
  EXPECT_NE(cell.Outcome.Message.find("「p」"), std::string::npos) << cell.Outcome.Message;
  const Read pair = ReadIn("origin,destination,v\r\np,q,2000000000\r\np,q,2000000000\r\nq,p,1\r\n", ODFormat::Long, 1, 0);
  EXPECT_EQ(pair.Outcome.Status, ReadStatus::Rejected);
  EXPECT_NE(pair.Outcome.Message.find("p"), std::string::npos) << pair.Outcome.Message;
  // Cells within range whose sizes add up past what sums stay exact with:
  // 34 × 33 of them just past 2^61 millionths.
  std::string big = "A";
  for (int c = 0; c < 34; ++c) big += ",z" + std::to_string(c);
  big += "\r\n";
  for (int r = 0; r < 34; ++r) {
    big += "z" + std::to_string(r);
    for (int c = 0; c < 34; ++c) big += r == c ? ",0" : ",-2147483647";
    big += "\r\n";
  }
  const Read sums = ReadIn(big, ODFormat::Matrix, 1, 0);
  EXPECT_EQ(sums.Outcome.Status, ReadStatus::Rejected);
  EXPECT_EQ(sums.Outcome.Message, messages::DataSetSumsTooLarge("A"));
  EXPECT_TRUE(sums.Store.DataSets.empty());
  EXPECT_TRUE(ReadIn(big, ODFormat::Matrix, 1, 0, 0).Outcome.Ok());  // whole numbers sum in 64 bits as ever
}

// A square data set of `zones` zones holding `cell` off the diagonal and
// `diagonal` on it, with an own-zone column of `ownZone` when given.
std::string SquareDataSet(const std::string& name, int zones, const std::string& cell, const std::string& diagonal,
                          const std::optional<std::string>& ownZone = std::nullopt) {
  std::string text = name;
  for (int c = 0; c < zones; ++c) text += ",z" + std::to_string(c);
  text += ownZone ? ",,own\r\n" : "\r\n";
  for (int r = 0; r < zones; ++r) {
    text += "z" + std::to_string(r);
    for (int c = 0; c < zones; ++c) text += "," + (r == c ? diagonal : cell);
    if (ownZone) text += ",," + *ownZone;
    text += "\r\n";
  }
  return text;
}

// The limit on a data set's sizes counts the values the store keeps once
// the own-zone flows are split off, on every split of the read: 33 × 32
// cells of 2^31 − 1 stay under 2^61 millionths, 33 more go past it.
TEST(DecimalsTest, TheSumsLimitCountsWhatTheStoreKeeps) {
  const std::string big = "-2147483647", most = "2147483647";
  const struct {
    const char* what;
    std::string file;
    const char* refused;  // the data set named, or null when accepted
  } cases[] = {
      {"the diagonal kept as own-zone flows", SquareDataSet("A", 33, big, most), "A"},
      {"the diagonal dropped for an own-zone column", SquareDataSet("A", 33, big, most, "0"), nullptr},
      {"the own-zone column counted", SquareDataSet("A", 33, big, "0", most), "A"},
      {"the first data set within, the second past", SquareDataSet("A", 2, "1", "1") + "\r\n" + SquareDataSet("B", 33, big, most), "B"},
  };
  for (const auto& c : cases) {
    for (int threads : {1, 4}) {
      for (uint64_t chunk : {uint64_t{0}, uint64_t{300}}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads, chunks of " + std::to_string(chunk));
        const Read read = ReadIn(c.file, ODFormat::Matrix, threads, chunk);
        if (c.refused == nullptr) {
          EXPECT_TRUE(read.Outcome.Ok()) << read.Outcome.Message;
        } else {
          EXPECT_EQ(read.Outcome.Message, messages::DataSetSumsTooLarge(c.refused));
          EXPECT_TRUE(read.Store.DataSets.empty());
          EXPECT_TRUE(read.Store.MicroFlows.empty());
        }
      }
    }
  }
}

TEST(DecimalsTest, WrittenBackAsAMatrixFileWithItsDecimals) {
  const Read read = ReadIn("A,p,q\r\np,0.125,1\r\nq,-0.0625,2.5\r\n", ODFormat::Matrix, 1, 0, 2);
  std::string text, message;
  ASSERT_TRUE(WriteODMatrixText(read.Store, text, message)) << message;
  EXPECT_EQ(text, "A,p,q\r\np,0.12,1.00\r\nq,-0.06,2.50\r\n");
}

}  // namespace
}  // namespace corvane
