// Text that the program writes to files: the encodings a planner's
// spreadsheet opens right, the two table layouts, and writing the file.
// One writer for every command that writes, so that all of them encode,
// quote and fail alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/system_error.h"

namespace corvane {

enum class OutputEncoding {
  Utf8,       // no byte-order mark
  Utf8Bom,    // UTF-8 with a byte-order mark, which Excel needs to see UTF-8
  Windows31J, // Shift_JIS as Windows writes it (code page 932)
};

// How a report's cells are separated in a file.
enum class TableFormat {
  Tsv,  // TAB between cells, as on the clipboard
  Csv,  // commas; a cell with a comma, a quote or a line end is quoted
};

// Comparisons of names and file-name endings where only the ASCII letters
// have a case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view tail);
// `text` with its ASCII capitals made small; every other byte as it is.
std::string AsciiLower(std::string_view text);

// "utf-8", "utf-8-bom" and "cp932" (any case); false for anything else.
[[nodiscard]] bool ParseOutputEncoding(std::string_view name, OutputEncoding& encoding);

// "tsv" and "csv" (any case); false for anything else.
[[nodiscard]] bool ParseTableFormat(std::string_view name, TableFormat& format);

// The encoding a file gets when none is asked for: UTF-8 with a byte-order
// mark for a name ending in .csv or .txt (any case), which are the files a
// spreadsheet opens by a double click; plain UTF-8 otherwise.
OutputEncoding DefaultOutputEncoding(std::string_view path);

// True for a cell that a spreadsheet would take for a formula: one that
// starts with =, @, TAB or CR, or with + or - and is not a plain decimal
// number (-12 and +3.5 stay numbers).
bool StartsLikeFormula(std::string_view cell);

// A TAB-separated text (cells split at TAB, lines ending in CR LF) in the
// chosen layout. CSV quotes a cell that holds a comma, a double quote, a CR
// or a LF, doubling its quotes, and puts a ' before a cell that
// StartsLikeFormula, so that a name such as "=1+2" or "@SUM(A1)" opens as
// the text it is rather than running as a formula; other cells stand as
// they are, and the line ends stay CR LF. TSV gives the text unchanged.
std::string TableText(std::string_view tabText, TableFormat format);

// The bytes of UTF-8 `text` in `encoding`. Gives false, with the message
// naming the character, when Windows-31J cannot hold one; its lines are
// counted from `firstLine`, for a text written a piece at a time.
[[nodiscard]] bool EncodeOutputText(std::string_view text, OutputEncoding encoding, std::string& bytes,
                                    std::string& message, int64_t firstLine = 1);

// Encodes `text` and writes it to `path`, replacing the file. When the text
// cannot be encoded nothing is written (an existing file stays as it was);
// gives false with the message to show, for that or for a failed write.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::string_view text, OutputEncoding encoding,
                                   std::string& message);

// Writes `bytes` to `path` as they are, replacing the file only once they
// are all written (see platform::ReplacingFile); false with the message
// when the file cannot be written, the old one then as it was.
[[nodiscard]] bool WriteBytesFile(const std::string& path, std::string_view bytes, std::string& message);

// "ファイルに書き込めません。", then the path and the reason for the failed write.
std::string CannotWriteMessage(const std::string& path, SystemError error);

}  // namespace corvane
