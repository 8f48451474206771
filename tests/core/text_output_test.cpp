/*
 * Checks how text and tables are written out: in a chosen encoding, as CSV or TSV, and with option
 * words turned into values. Written files are compared byte for byte and then read back through
 * DecodeAsRead, which uses the reading side's own detection and decoder, so writer and reader are
 * held to agree. When the encoding cannot hold a character, the write must fail with a message
 * that locates it and leave the existing file alone. The tests that write use one path over
 * several cases, so what a case leaves behind matters to the next.
 */
#include "core/text/text_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../file_bytes.h"
#include "core/formats/long_table_reader.h"
#include "core/formats/od_formats.h"
#include "core/text/line_reader.h"

namespace corvane {
namespace {

using testing_support::FileBytes;

// What the reader's encoding detection and decoder make of written bytes.
std::string DecodeAsRead(const std::string& bytes) {
  MemoryByteSource source(bytes);
  const TextFormat format = DetectTextFormat(source);
  TextDecoder decoder(format.Encoding);
  // A byte-order mark is cut off by TextStart before decoding. The result is copied into a string
  // because the decoder ends with this function.
  return std::string(decoder.Text(std::string_view(bytes).substr(format.TextStart)));
}

TEST(TextOutputTest, EachEncodingReadsBackByteForByte) {
  const std::string text = "データセット\t発地\t東京都・品川区\r\nA\t①髙橋\t-12\r\nｶﾅ\t～\t0\r\n";
  struct Case {
    const char* name;
    OutputEncoding encoding;
    std::string expected;
  } cases[] = {
      {"utf-8", OutputEncoding::Utf8, text},
      {"utf-8-bom", OutputEncoding::Utf8Bom, "\xEF\xBB\xBF" + text},
      // Hand-encoded: ① 0x8740, 髙 0xFBFC (an IBM extension), half-width
      // kana single bytes, the wave dash 0x8160.
      {"cp932", OutputEncoding::Windows31J,
       "\x83\x66\x81\x5B\x83\x5E\x83\x5A\x83\x62\x83\x67\t\x94\xAD\x92\x6E\t\x93\x8C\x8B\x9E\x93\x73\x81\x45\x95\x69"
       "\x90\xEC\x8B\xE6\r\nA\t\x87\x40\xFB\xFC\x8B\xB4\t-12\r\n\xB6\xC5\t\x81\x60\t0\r\n"},
  };
  const std::string path = ::testing::TempDir() + "/text_output_test.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    ASSERT_TRUE(WriteOutputFile(path, text, c.encoding, message)) << message;
    const std::string bytes = FileBytes(path);
    // The file from the case before is still there. The CP932 bytes are fewer than the UTF-8 ones
    // written just before them, so a write that did not truncate would leave a tail that shows
    // here.
    EXPECT_EQ(bytes, c.expected);
    // The encoding is not passed on: detection has to find it from the bytes alone.
    EXPECT_EQ(DecodeAsRead(bytes), text);
  }
  std::remove(path.c_str());
}

TEST(TextOutputTest, Cp932RefusesWhatItCannotHoldAndWritesNothing) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"outside the code page", "A\t𠮷野家\r\n",
       "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「𠮷」(U+20BB7): 1 行目「𠮷野家」\r\n"},
      // iconv would write these as a near neighbour that reads back as
      // another character.
      {"minus sign, best fit only", "−1\r\n",
       "「−」(U+2212) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「−」(U+2212): 1 行目「−1」\r\n"},
      {"yen sign, best fit only", "¥100\r\n",
       "「¥」(U+00A5) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「¥」(U+00A5): 1 行目「¥100」\r\n"},
      {"after others of its run", "東京〜大阪\r\n",
       "「〜」(U+301C) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「〜」(U+301C): 1 行目「東京〜大阪」\r\n"},
      {"far into a long text", std::string(5000, 'a') + "表\t" + std::string(3000, 'b') + "𠮷\r\n",
       "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「𠮷」(U+20BB7): 1 行目「" + std::string(3000, 'b') + "𠮷」\r\n"},
      // Every character that cannot be held, the first ten with where they
      // first stand, each once.
      {"many of them", "A\t𠮷\r\n−\t−\r\n¥,〜\r\n①㉑①\t❶❷❸❹❺❻❼\r\n",
       "「𠮷」(U+20BB7) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「𠮷」(U+20BB7): 1 行目「𠮷」\r\n「−」(U+2212): 2 行目「−」\r\n「¥」(U+00A5): 3 行目「¥」\r\n"
       "「〜」(U+301C): 3 行目「〜」\r\n「㉑」(U+3251): 4 行目「①㉑①」\r\n「❶」(U+2776): 4 行目「❶❷❸❹❺❻❼」\r\n"
       "「❷」(U+2777): 4 行目「❶❷❸❹❺❻❼」\r\n「❸」(U+2778): 4 行目「❶❷❸❹❺❻❼」\r\n"
       "「❹」(U+2779): 4 行目「❶❷❸❹❺❻❼」\r\n「❺」(U+277A): 4 行目「❶❷❸❹❺❻❼」\r\nほかに 2 文字あります。\r\n"},
      // Bytes that are no UTF-8 are shown as U+FFFD, not taken for a code
      // point (a surrogate, an overlong form) nor written out raw.
      {"surrogate", "a\xED\xA0\x80\r\n",
       "「\xEF\xBF\xBD」(不正なバイト列) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「\xEF\xBF\xBD」(不正なバイト列): 1 行目「a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD」\r\n"},
      {"overlong form", "a\xE0\x80\xAF\r\n",
       "「\xEF\xBF\xBD」(不正なバイト列) は Shift_JIS (CP932) で表せない文字のため、ファイルを書き込めません。\r\n"
       "「\xEF\xBF\xBD」(不正なバイト列): 1 行目「a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD」\r\n"},
  };
  const std::string path = ::testing::TempDir() + "/text_output_refused.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block closes the stream, so "earlier" is on disk before the refused write.
      // Finding it there afterwards shows that the text was checked before the file was truncated.
      std::ofstream before(path, std::ios::binary);
      before << "earlier";
    }
    std::string message;
    EXPECT_FALSE(WriteOutputFile(path, c.text, OutputEncoding::Windows31J, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(FileBytes(path), "earlier");
  }
  std::remove(path.c_str());
}

// A cell is quoted for a comma, a quote or a line break inside it. An apostrophe goes before a
// cell that starts with =, @, +, - or CR, unless the whole cell is a number: "-12" stays, "-1-2"
// becomes "'-1-2". The apostrophe is added inside the quotes, so "=A1,B1" becomes "\"'=A1,B1\"".
TEST(TextOutputTest, CsvQuotesOnlyTheCellsThatNeedIt) {
  struct Case {
    const char* name;
    std::string tsv;
    std::string csv;
  } cases[] = {
      {"plain cells", "A\tB\r\n1\t2\r\n", "A,B\r\n1,2\r\n"},
      {"comma", "a,b\tc\r\n", "\"a,b\",c\r\n"},
      {"quote doubled", "say \"hi\"\t1\r\n", "\"say \"\"hi\"\"\",1\r\n"},
      {"lone LF inside a cell", "a\nb\t1\r\n", "\"a\nb\",1\r\n"},
      {"empty cells", "\t\tx\r\n", ",,x\r\n"},
      {"no line end at the end", "a\tb", "a,b"},
      // A name a spreadsheet would run as a formula opens as its text.
      {"=, @, + and - before a name", "=1+2\t@SUM(A1)\t+x\t-A\r\n", "'=1+2,'@SUM(A1),'+x,'-A\r\n"},
      {"a lone CR first, quoted too", "\rx\t1\r\n", "\"'\rx\",1\r\n"},
      {"a formula with a comma", "=A1,B1\t1\r\n", "\"'=A1,B1\",1\r\n"},
      {"numbers stay numbers", "-12\t+3.5\t-0.25\t=\r\n", "-12,+3.5,-0.25,'=\r\n"},
      {"signs that are no number", "-\t-1-2\t+.\r\n", "'-,'-1-2,'+.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableText(c.tsv, TableFormat::Csv), c.csv);
    // TSV gives the input back unchanged, with neither quotes nor apostrophes.
    EXPECT_EQ(TableText(c.tsv, TableFormat::Tsv), c.tsv);
  }
}

TEST(TextOutputTest, NamesAndDefaults) {
  struct Case {
    const char* name;
    bool known;
    OutputEncoding encoding;
  } names[] = {
      {"utf-8", true, OutputEncoding::Utf8},
      {"UTF-8-BOM", true, OutputEncoding::Utf8Bom},
      {"cp932", true, OutputEncoding::Windows31J},
      {"shift_jis", false, OutputEncoding::Utf8},
      {"", false, OutputEncoding::Utf8},
  };
  for (const Case& c : names) {
    SCOPED_TRACE(c.name);
    // Set to Utf8 before each parse, which is why the unknown names in the table expect Utf8: the
    // value is left alone.
    OutputEncoding encoding = OutputEncoding::Utf8;
    EXPECT_EQ(ParseOutputEncoding(c.name, encoding), c.known);
    EXPECT_EQ(encoding, c.encoding);
  }
  EXPECT_EQ(DefaultOutputEncoding("out/report.csv"), OutputEncoding::Utf8Bom);
  EXPECT_EQ(DefaultOutputEncoding("REPORT.TXT"), OutputEncoding::Utf8Bom);
  EXPECT_EQ(DefaultOutputEncoding("report.tsv"), OutputEncoding::Utf8);
  // Without a dot "csv" is a file name and not an extension, so no byte-order mark is chosen.
  EXPECT_EQ(DefaultOutputEncoding("csv"), OutputEncoding::Utf8);
}

// Every option's value is read by one helper: the case of ASCII letters
// does not matter for any of them, and a word that names nothing leaves
// the value as it was.
template <typename T>
void ExpectNamed(bool (*parse)(std::string_view, T&), const char* word, T named, const char* unknown) {
  SCOPED_TRACE(word);
  T value{};
  EXPECT_TRUE(parse(word, value));
  EXPECT_EQ(value, named);
  // Tried while value still holds the named one, so a parser that overwrote it on failure would be
  // noticed by the next check.
  EXPECT_FALSE(parse(unknown, value));
  EXPECT_EQ(value, named);
}

TEST(TextOutputTest, OptionValuesInAnyCase) {
  // The unknown words are mostly near misses: "stack" is the start of a known word and "utf8"
  // lacks its hyphen. Matching must therefore take the whole word and not a prefix or a similar
  // spelling.
  ExpectNamed(ParseODFormat, "OMX", ODFormat::Omx, "hdf5");
  ExpectNamed(ParseODOutputFormat, "Xlsx", ODOutputFormat::Xlsx, "xls");
  ExpectNamed(ParseLongLayout, "Stacked", LongLayout::Stacked, "stack");
  ExpectNamed(ParseTableFormat, "CSV", TableFormat::Csv, "");
  ExpectNamed(ParseOutputEncoding, "Utf-8-Bom", OutputEncoding::Utf8Bom, "utf8");
}

TEST(TextOutputTest, UnwritablePathGivesTheMessage) {
  std::string message;
  // The folder does not exist and is not created. The message names the path together with the
  // system's reason.
  EXPECT_FALSE(WriteOutputFile("/nonexistent-folder/x.csv", "a\r\n", OutputEncoding::Utf8, message));
  EXPECT_EQ(message, "ファイルに書き込めません。\r\n/nonexistent-folder/x.csv: ファイルまたはフォルダーが見つかりません。\r\n");
}

}  // namespace
}  // namespace corvane
