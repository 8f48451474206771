/*
 * Runs a table of lines through SplitFields, SplitFieldViews and FirstField and checks that all
 * three agree on the same expected fields. Separate tests cover the empty line and a line of 151
 * fields, where the size of the output vector matters as much as the returned count.
 */
#include "core/text/split_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// In the line ab"cd"ef,g the text up to the first quote is dropped and the f before the comma goes
// as if it were the closing quote, which leaves cd"e.
struct SplitCase {
  const char* name;
  std::string line;
  // The returned count, which can be less than the size of fields: an unclosed first quote gives 0
  // beside one empty entry.
  int32_t count;
  // Needs at least one entry, since the test reads the first as the result of FirstField.
  std::vector<std::string> fields;
};

// ″ in the comments is the double quote, ␠ a space, ⇥ a tab.
const SplitCase kCases[] = {
    {"two fields", "a,b", 2, {"a", "b"}},
    {"trailing comma gives an empty field", "a,b,", 3, {"a", "b", ""}},
    {"lone comma", ",", 2, {"", ""}},
    {"three commas", ",,,", 4, {"", "", "", ""}},
    {"spaces only", "   ", 1, {""}},
    {"spaces trimmed around unquoted cells", " a , b ", 2, {"a", "b"}},
    {"tabs stay", "a\tb, c\t", 2, {"a\tb", "c\t"}},
    {"comma between quotes", "\"a,b\",c", 2, {"a,b", "c"}},
    {"spaces inside quotes stay", "\" a \",b", 2, {" a ", "b"}},
    {"empty quoted cell", "\"\"", 1, {""}},
    {"empty quoted cell then more", "\"\",x", 2, {"", "x"}},
    {"doubled quote is no escape", "\"a\"\"b\"", 1, {"b"}},
    {"text before the opening quote is dropped", "x\"abc\",d", 2, {"abc", "d"}},
    {"char before comma plays the closing quote", "\"abc\" ,d", 2, {"abc\"", "d"}},
    {"text after the closing quote", "ab\"cd\"ef,g", 2, {"cd\"e", "g"}},
    {"unclosed quote gives no field", "\"abc", 0, {""}},
    {"unclosed quote after a field", "a,\"bc", 1, {"a"}},
    {"odd quotes in the first cell", "\"a\"b\",c", 0, {""}},
    {"header with own-zone column", "Name,Z1,Z2,,Intra", 5, {"Name", "Z1", "Z2", "", "Intra"}},
    // Multi-byte characters: the one before the comma goes whole.
    {"multi-byte char before comma dropped whole", "\"東京\"駅,x", 2, {"東京\"", "x"}},
    {"multi-byte quoted cell", "\"大阪\",名古屋", 2, {"大阪", "名古屋"}},
    {"full-width space is not trimmed", "\u3000a\u3000, b", 2, {"\u3000a\u3000", "b"}},
};

TEST(SplitFieldsTest, FollowsTheQuotingRules) {
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Old entries show that the call replaces the contents instead of appending to them.
    std::vector<std::string> fields = {"stale", "entries", "from", "before"};
    EXPECT_EQ(SplitFields(c.line, fields), c.count) << "line: " << c.line;
    EXPECT_EQ(fields, c.fields) << "line: " << c.line;

    std::vector<std::string_view> views;
    EXPECT_EQ(SplitFieldViews(c.line, views), c.count);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields);
    EXPECT_EQ(FirstField(c.line), c.fields[0]);
  }
}

TEST(SplitFieldsTest, EmptyLineLeavesOneHundredAndOneEmptyEntries) {
  std::vector<std::string> fields = {"x"};
  EXPECT_EQ(SplitFields("", fields), 0);
  // The count is 0 though the vector holds 101 entries, so its size does not tell how many fields
  // were found.
  EXPECT_EQ(fields, std::vector<std::string>(101));
  EXPECT_EQ(FirstField(""), "");
}

TEST(SplitFieldsTest, LongLineKeepsExactlyItsFields) {
  std::vector<std::string> fields;
  // 150 commas separate 151 empty fields.
  EXPECT_EQ(SplitFields(std::string(150, ','), fields), 151);
  EXPECT_EQ(fields, std::vector<std::string>(151));
  // A shorter line afterwards leaves nothing of the longer one.
  EXPECT_EQ(SplitFields("a,b", fields), 2);
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace corvane
