// The options of every command that writes a table or a file (--encoding,
// --format) and the one way they write it, so that report, matrix and
// convert encode, quote and fail alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/text/text_output.h"

namespace corvane::cli {

struct OutputChoice {
  std::optional<OutputEncoding> Encoding;  // unset: DefaultOutputEncoding of the file, UTF-8 on stdout
  TableFormat Format = TableFormat::Tsv;
  bool FormatGiven = false;
};

// When args[i] is --encoding or --format, takes it and its value (moving i
// to the value) and gives true; `error` is then set when the value is
// missing, unknown or given twice. Gives false for any other option.
bool TakeOutputOption(const std::vector<std::string>& args, size_t& i, OutputChoice& choice, std::string& error);

// The encoding a file at `path` (standard output when empty) gets.
OutputEncoding ChosenEncoding(const OutputChoice& choice, const std::string& path);

// Writes the TAB-separated `tabText` in the chosen layout and encoding to
// `path`, or to standard output when there is none, and gives the exit
// status; a refused character or a failed write is told on stderr.
int WriteTable(const std::optional<std::string>& path, const std::string& tabText, const OutputChoice& choice);

}  // namespace corvane::cli
