/*
 * Encodes finished text for an output file and writes it, and turns TAB-separated tables into CSV.
 * WriteOutputFile encodes the whole text in memory before WriteBytesFile is called, so a text that
 * cannot be encoded never touches the file. When Windows-31J encoding fails, the text is searched
 * again to tell the user which characters failed and where. The encoding and writing steps set
 * `message` only when they fail. Option names and file endings are compared without regard to
 * ASCII case.
 */
#include "core/text/text_output.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "core/platform/system_error.h"
#include "core/text/named_value.h"
#include "core/text/utf8.h"

namespace corvane {
namespace {

// The cell of `text` around `at`: between the TABs, commas and line ends
// on either side.
std::string_view CellAround(std::string_view text, size_t at) {
  // `at` must not stand on a separator itself: both searches include that position, so the end
  // would fall before the start. With "a", TAB, "bXc", LF and `at` on the X at 3, the cell runs
  // from 2 up to 5, "bXc".
  const size_t begin = text.find_last_of("\t,\r\n", at);
  const size_t from = begin == std::string_view::npos ? 0 : begin + 1;
  const size_t end = text.find_first_of("\t,\r\n", at);
  return text.substr(from, (end == std::string_view::npos ? text.size() : end) - from);
}

// The message for the characters of `text` that Windows-31J cannot hold:
// the first, then each of the first ten with the line and the cell where
// it first stands, lines counted from `firstLine`. Only a text that failed is gone through again: a block
// at a time, then each failing block a character at a time. Bytes that
// start no character are shown as U+FFFD.
std::string NotInCp932Message(std::string_view text, int64_t firstLine) {
  constexpr size_t kBlock = 4096;
  constexpr size_t kListed = 10;
  std::string bytes, first, places;
  std::vector<std::string> seen;
  size_t more = 0;
  int64_t line = firstLine;
  size_t counted = 0;  // the line ends before it are in `line`
  for (size_t from = 0; from < text.size();) {
    // The block end moves past continuation bytes so that no character is cut in two, which would
    // make a good block fail.
    size_t to = std::min(text.size(), from + kBlock);
    while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
    if (platform::EncodeWindows31J(text.substr(from, to - from), bytes)) {
      from = to;
      continue;
    }
    for (size_t i = from; i < to;) {
      const Utf8Char c = DecodeUtf8(text, i);
      const std::string_view character = text.substr(i, c.Length);
      if (!c.Valid || !platform::EncodeWindows31J(character, bytes)) {
        const std::string shown = c.Valid ? std::string(character) : std::string("\xEF\xBF\xBD");
        char code[16];
        // At least four hex digits: 0xE9 becomes U+00E9.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.Code));
        const std::string codeText = c.Valid ? std::string(code) : std::string(messages::kInvalidByteSequence);
        if (first.empty()) first = messages::NotInCp932(shown, codeText);
        // Each character is listed once, by its shown form, so all invalid bytes together make one
        // entry.
        if (std::find(seen.begin(), seen.end(), shown) == seen.end()) {
          if (seen.size() < kListed) {
            // Counts only the line ends since the last listed place, so the text is not counted
            // from its start each time. With `firstLine` 5 and two LFs before the character, the
            // line is 7.
            line += static_cast<int64_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                    text.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
            counted = i;
            std::string cell;
            RepairUtf8(CellAround(text, i), cell);
            places += messages::NotInCp932At(shown, codeText, line, cell);
          } else {
            ++more;
          }
          // Characters beyond the ten listed are remembered too, so that `more` counts different
          // characters and not repeats.
          seen.push_back(shown);
        }
      }
      i += c.Length;
    }
    from = to;
  }
  // No character failed on its own although the whole text did; the caller still gets a message.
  if (first.empty()) return messages::NotInCp932("\xEF\xBF\xBD", messages::kInvalidByteSequence);
  if (more > 0) places += messages::MoreCharacters(more);
  return first + places;
}

// A plain decimal number: a sign or none, digits, and a fraction or none.
bool IsPlainNumber(std::string_view cell) {
  // At least one digit is needed on either side of the point: "-1.5", "5." and ".5" pass, while
  // "-", "+." and "1e5" do not.
  size_t i = !cell.empty() && (cell[0] == '-' || cell[0] == '+') ? 1 : 0;
  size_t digits = 0;
  for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) ++digits;
  if (i < cell.size() && cell[i] == '.') {
    for (++i; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) ++digits;
  }
  return digits > 0 && i == cell.size();
}

}  // namespace

// Spreadsheets can take a cell that begins this way as a formula. A signed plain number is exempt,
// so "-12.5" gives false but "-A1" and "+1+2" give true.
bool StartsLikeFormula(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell[0]) {
    case '=':
    case '@':
    case '\t':
    case '\r': return true;
    case '+':
    case '-': return !IsPlainNumber(cell);
    default: return false;
  }
}

// Only A to Z are folded, whatever the locale; all other bytes, those of UTF-8 characters
// included, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The length test comes first because the subtraction would wrap around for a text shorter than
// `tail`.
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - tail.size()), tail);
}

// Whole names are compared: "UTF-8" matches, "utf8" does not and leaves `encoding` as it was.
bool ParseOutputEncoding(std::string_view name, OutputEncoding& encoding) {
  static constexpr NamedValue<OutputEncoding> kNames[] = {
      {"utf-8", OutputEncoding::Utf8},
      {"utf-8-bom", OutputEncoding::Utf8Bom},
      {"cp932", OutputEncoding::Windows31J},
  };
  return ParseNamedValue(name, kNames, encoding);
}

bool ParseTableFormat(std::string_view name, TableFormat& format) {
  static constexpr NamedValue<TableFormat> kNames[] = {
      {"tsv", TableFormat::Tsv},
      {"csv", TableFormat::Csv},
  };
  return ParseNamedValue(name, kNames, format);
}

// "out.CSV" gets the byte-order mark; "out.tsv" or a path without an ending does not.
OutputEncoding DefaultOutputEncoding(std::string_view path) {
  return EndsWithIgnoringAsciiCase(path, ".csv") || EndsWithIgnoringAsciiCase(path, ".txt") ? OutputEncoding::Utf8Bom
                                                                                   : OutputEncoding::Utf8;
}

std::string TableText(std::string_view tabText, TableFormat format) {
  // A TSV table is copied as it stands, without the quotes and apostrophes that the CSV cells get.
  if (format == TableFormat::Tsv) return std::string(tabText);
  std::string out;
  out.reserve(tabText.size() + tabText.size() / 8);
  // A cell ends at a TAB or at the CR LF that ends its line; a lone CR or
  // LF is part of the cell.
  size_t start = 0;
  auto emitCell = [&](std::string_view cell) {
    const bool quoted = cell.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    // The apostrophe goes inside the quotes, as part of the cell's content: =A1,"x" comes out as
    // "'=A1,""x""".
    if (StartsLikeFormula(cell)) out += '\'';
    if (!quoted) {
      out += cell;
      return;
    }
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  };
  for (size_t i = 0; i < tabText.size(); ++i) {
    const char c = tabText[i];
    if (c == '\t') {
      emitCell(tabText.substr(start, i - start));
      out += ',';
      start = i + 1;
    } else if (c == '\r' && i + 1 < tabText.size() && tabText[i + 1] == '\n') {
      emitCell(tabText.substr(start, i - start));
      out += "\r\n";
      start = i + 2;
      // Steps over the LF, so that the loop goes on at the new `start`.
      ++i;
    }
  }
  // Writes the last cell of a text that does not end in CR LF. After a closing CR LF or TAB
  // `start` equals the size, and nothing is left to write.
  if (start < tabText.size()) emitCell(tabText.substr(start));
  return out;
}

// `firstLine` is the number that the first line of `text` has in the message, for a text that is a
// later piece of a whole.
bool EncodeOutputText(std::string_view text, OutputEncoding encoding, std::string& bytes, std::string& message,
                      int64_t firstLine) {
  switch (encoding) {
    case OutputEncoding::Utf8:
      bytes.assign(text);
      return true;
    case OutputEncoding::Utf8Bom:
      // Replaces what `bytes` held, so `text` must not be a view of `bytes`: it would be
      // overwritten before it is added.
      bytes.assign("\xEF\xBB\xBF");
      bytes += text;
      return true;
    case OutputEncoding::Windows31J: {
      if (platform::EncodeWindows31J(text, bytes)) return true;
      message = NotInCp932Message(text, firstLine);
      return false;
    }
  }
  return false;
}

bool WriteOutputFile(const std::string& path, std::string_view text, OutputEncoding encoding, std::string& message) {
  std::string bytes;
  if (!EncodeOutputText(text, encoding, bytes, message)) return false;
  return WriteBytesFile(path, bytes, message);
}

// Writes the bytes unchanged, with no encoding step, so they must already be in their final form.
bool WriteBytesFile(const std::string& path, std::string_view bytes, std::string& message) {
  SystemError error;
  if (platform::WriteWholeFile(path, bytes, error)) return true;
  message = CannotWriteMessage(path, error);
  return false;
}

std::string CannotWriteMessage(const std::string& path, SystemError error) {
  return messages::CannotWrite(path, WriteErrorText(error));
}

}  // namespace corvane
