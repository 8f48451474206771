#include "core/text/cell_number.h"

#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct NumberCase {
  const char* text;
  int32_t value;
  bool inRange;
};

const NumberCase kCases[] = {
    {"12", 12, true},
    {"1 2", 12, true},             // spaces anywhere are ignored
    {" \t1\n2 ", 12, true},        // so are tabs and line feeds
    {"2.5", 2, true},              // halves go to the even neighbour
    {"3.5", 4, true},
    {"-2.5", -2, true},
    {"-3.5", -4, true},
    {"0.5", 0, true},
    {"2.5000001", 3, true},
    {"1e3", 1000, true},
    {"1E3", 1000, true},
    {"1d3", 1000, true},           // D is an exponent too
    {"1.5e1", 15, true},
    {"25e-1", 2, true},
    {"1e", 1, true},               // an exponent without digits adds nothing
    {"1e+", 1, true},
    {"12abc", 12, true},           // reading stops at the first non-number
    {"1.2.3", 1, true},
    {"abc", 0, true},
    {"", 0, true},
    {"-", 0, true},                // a sign alone is no number
    {"+7", 7, true},
    {"- 7", -7, true},
    {".5", 0, true},
    {".6", 1, true},
    {"-0.4", 0, true},
    {"007", 7, true},
    {"&H10", 0, true},             // radix prefixes are not honoured
    {"&O17", 0, true},
    {"１２", 12, true},            // full-width digits read as the number
    {"2147483647", 2147483647, true},
    {"-2147483648", -2147483647 - 1, true},
    {"2147483647.4", 2147483647, true},
    {"2147483647.5", 0, false},    // rounds to 2^31: out of range
    {"2147483648", 0, false},
    {"-2147483649", 0, false},
    {"1e999", 0, false},
    {"-1e999", 0, false},
    {"99999999999999999999", 0, false},
    {"1e-999", 0, true},
    {"0e999999999999", 0, true},
    {"0.0000000000000000000000000000000000000000000000012e48", 1, true},
    // Digit-group commas, as a spreadsheet writes a cell formatted with
    // separators (the reader sees them only inside quotes).
    {"17,384", 17384, true},
    {"-1,234", -1234, true},
    {"+1,234", 1234, true},
    {"1,234.5", 1234, true},       // then rounded as usual
    {"1,235.5", 1236, true},
    {"12,345,678", 12345678, true},
    {" 1, 234 ", 1234, true},      // ignored characters go first
    {"2,147,483,648", 0, false},   // then range-checked as usual
    {"1,23", 1, true},             // a group of two digits is no group
    {"12,3456", 12, true},         // nor one of four
    {"1234,567", 1234, true},      // four digits before the first comma
    {"1,234e3", 1, true},          // no exponent after groups
    {"1,234.", 1, true},           // a point needs its digits
    {",123", 0, true},             // no digits before the first comma
    {"1,234,5", 1, true},          // a short last group
};

TEST(CellNumberTest, ReadsTheLeadingNumberAndRoundsHalfToEven) {
  for (const NumberCase& c : kCases) {
    const CellNumber n = ParseCellNumber(c.text);
    EXPECT_EQ(n.Value, c.value) << "text: \"" << c.text << "\"";
    EXPECT_EQ(n.InRange, c.inRange) << "text: \"" << c.text << "\"";
  }
}

struct ShapeCase {
  const char* text;
  CellShape shape;
  bool rounded;
  double shift;  // rounded value minus exact value
};

const ShapeCase kShapes[] = {
    {"12", CellShape::Number, false, 0.0},
    {"", CellShape::Number, false, 0.0},          // an empty cell is no text
    {" \t", CellShape::Number, false, 0.0},       // nor is one of ignored characters
    {"1e3", CellShape::Number, false, 0.0},
    {"2.00", CellShape::Number, false, 0.0},       // no fraction, nothing rounded
    {"17,384", CellShape::Number, false, 0.0},
    {"abc", CellShape::Text, false, 0.0},
    {"+", CellShape::Text, false, 0.0},           // a sign alone
    {"-", CellShape::Form, false, 0.0},           // a dash alone: a zero
    {".", CellShape::Text, false, 0.0},
    {"xx", CellShape::Text, false, 0.0},          // a mark twice is text
    {"▲", CellShape::Text, false, 0.0},           // a minus sign alone
    {"12abc", CellShape::Partial, false, 0.0},
    {"5 人", CellShape::Partial, false, 0.0},
    {"1,23", CellShape::Partial, false, 0.0},
    {"1e", CellShape::Partial, false, 0.0},        // the letter is what follows
    {"0abc", CellShape::Partial, false, 0.0},
    {"2.5", CellShape::Number, true, -0.5},
    {"3.5", CellShape::Number, true, 0.5},
    {"-1.25", CellShape::Number, true, 0.25},
    {"1,234.5", CellShape::Number, true, -0.5},
    {"0.001", CellShape::Number, true, -0.001},
    {"1e-999", CellShape::Number, true, 0.0},      // rounded, though the double underflows
    {"2.5kg", CellShape::Partial, true, -0.5},
};

TEST(CellNumberTest, TellsTextPartialNumbersAndRounding) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    const CellNumber n = ParseCellNumber(c.text);
    EXPECT_EQ(n.Shape, c.shape);
    EXPECT_EQ(n.Rounded, c.rounded);
    EXPECT_NEAR(n.RoundingShift, c.shift, 1e-12);
  }
}

// The number forms of published tables, in UTF-8 and in Windows-31J bytes:
// the value and the shape they read as.
struct FormCase {
  std::string text;
  int32_t value;
  CellShape shape;
};

const FormCase kForms[] = {
    {"１２３", 123, CellShape::Form},
    {"－５", -5, CellShape::Form},
    {"＋７", 7, CellShape::Form},
    {"１，２３４", 1234, CellShape::Form},      // full-width digit groups
    {"\xE2\x88\x92" "8", -8, CellShape::Form},  // U+2212 minus
    {"▲5", -5, CellShape::Form},
    {"△１２", -12, CellShape::Form},
    {"▲ 1.5", -2, CellShape::Form},            // rounded to even, a space after the mark
    {"\xE3\x80\x80" "１２", 12, CellShape::Form},  // a full-width space before it
    {"１２人", 12, CellShape::Partial},         // text after the number
    {"1▲", 1, CellShape::Partial},             // a plain number first: not a form
    {"１▲２", 1, CellShape::Partial},           // ▲ only before the number
    {"X", 0, CellShape::Suppressed},
    {"x", 0, CellShape::Suppressed},
    {" * ", 0, CellShape::Suppressed},
    {"…", 0, CellShape::Suppressed},
    {"Ｘ", 0, CellShape::Suppressed},
    {"\x82\x50\x82\x51", 12, CellShape::Form},     // １２ in Windows-31J
    {"\x81\xA3\x82\x54", -5, CellShape::Form},     // ▲５
    {"\x81\x7C" "3", -3, CellShape::Form},         // －3
    {"\x81\x63", 0, CellShape::Suppressed},        // …
    {"\x82\x77", 0, CellShape::Suppressed},        // Ｘ
    {"\x82\xA0", 0, CellShape::Text},              // あ
    // A dash alone is a zero.
    {"-", 0, CellShape::Form},
    {" － ", 0, CellShape::Form},
    {"ー", 0, CellShape::Form},
    {"\xE2\x88\x92", 0, CellShape::Form},           // U+2212 minus
    {"\x81\x7C", 0, CellShape::Form},               // － in Windows-31J
    {"\x81\x5B", 0, CellShape::Form},               // ー
    {"--", 0, CellShape::Text},
    {"-ー", 0, CellShape::Text},
    {"ー5", 0, CellShape::Text},                    // ー is no minus sign
};

TEST(CellNumberTest, ReadsJapaneseNumberFormsAndSuppressionMarks) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    const CellNumber n = ParseCellNumber(c.text);
    EXPECT_EQ(n.Value, c.value);
    EXPECT_EQ(n.Shape, c.shape);
    EXPECT_TRUE(n.InRange);
  }
  // Out of range in a form too.
  EXPECT_FALSE(ParseCellNumber("９９９９９９９９９９９").InRange);
}

TEST(CellNumberTest, MinOfGivesTheFirstWhenEqual) {
  EXPECT_EQ(MinOf(3, 5), 3);
  EXPECT_EQ(MinOf(5, 3), 3);
  EXPECT_EQ(MinOf(-1, -1), -1);
}

}  // namespace
}  // namespace corvane
