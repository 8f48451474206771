#include "core/cell_number.h"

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
    {"１２", 0, true},             // full-width digits are not digits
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
};

TEST(CellNumberTest, ReadsTheLeadingNumberAndRoundsHalfToEven) {
  for (const NumberCase& c : kCases) {
    const CellNumber n = ParseCellNumber(c.text);
    EXPECT_EQ(n.Value, c.value) << "text: \"" << c.text << "\"";
    EXPECT_EQ(n.InRange, c.inRange) << "text: \"" << c.text << "\"";
  }
}

TEST(CellNumberTest, MinOfGivesTheFirstWhenEqual) {
  EXPECT_EQ(MinOf(3, 5), 3);
  EXPECT_EQ(MinOf(5, 3), 3);
  EXPECT_EQ(MinOf(-1, -1), -1);
}

}  // namespace
}  // namespace corvane
