// Cutting one line of an input file into its cells.
//
// The quoting rules are this program's own and simpler than common CSV:
// a doubled quote is no escape, every quote flips the in-quotes state and
// every opening quote restarts the cell, and the character just before the
// comma that ends a quoted cell is taken to be its closing quote. Only the
// plain space (U+0020) is trimmed, and only around unquoted cells.
//
// Text is UTF-8. A "character" is a whole Unicode character: the character
// dropped before the comma of a quoted cell is dropped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Cuts `text` into its fields and gives their count.
//
// Afterwards `fields` holds exactly count entries, or, when the count is 0,
// one empty entry; for an empty text it holds 101 empty entries, so that a
// reader may look at any of the first 101 fields of an empty line and find
// it empty. Entry 0 therefore always exists.
int32_t SplitFields(std::string_view text, std::vector<std::string>& fields);

// The same cut without copying: every field is a piece of `text`, so the
// views are valid only as long as `text` is. Does not allocate once `fields`
// has room. Entry 0 always exists (empty when the count is 0). A TAB-
// separated text is cut by the same rules with TAB as the `separator`.
int32_t SplitFieldViews(std::string_view text, std::vector<std::string_view>& fields, char separator = ',');

// The first field alone, as SplitFieldViews would give it as entry 0: the
// empty view when the line has no complete field. Stops at the first comma
// outside quotes, so it is cheap on long data lines.
std::string_view FirstField(std::string_view text);

// An unquoted field as the splitter keeps it: `s` without the plain spaces
// (U+0020) at its ends; tabs and other blanks stay.
std::string_view TrimSpaces(std::string_view s);

}  // namespace corvane
