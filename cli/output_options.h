// The options of every command that writes a table or a file (--encoding,
// --format) and the one way they write it, so that report, matrix and
// convert encode, quote and fail alike.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/report_workbook.h"
#include "core/formats/od_formats.h"
#include "core/formats/xlsx_writer.h"
#include "core/text/text_output.h"

namespace corvane::cli {

struct OutputChoice {
  std::optional<OutputEncoding> Encoding;  // unset: DefaultOutputEncoding of the file, UTF-8 on stdout
  TableFormat Format = TableFormat::Tsv;
  bool Workbook = false;  // --format xlsx
  bool FormatGiven = false;
};

// What a command writes as a workbook: the sheets, made only when one is
// asked for (they view texts that the function's owner keeps).
using WorkbookSheets = std::function<std::vector<XlsxSheet>()>;

// When args[i] is --encoding or --format, takes it and its value (moving i
// to the value) and gives true; `error` is then set when the value is
// missing, unknown or given twice. Gives false for any other option.
bool TakeOutputOption(const std::vector<std::string>& args, size_t& i, OutputChoice& choice, std::string& error);

// False, with the message to show, when writing all of `store`'s cells as
// `form` (「CSV」, 「JSON」, …) would take more memory than the read's
// budget allows, at `bytesPerCell` for each cell of every data set.
[[nodiscard]] bool OutputFitsMemory(const ODStore& store, uint64_t bytesPerCell, std::string_view form,
                                    const ReadOptions& read, std::string& message);

// The encoding a file at `path` (standard output when empty) gets.
OutputEncoding ChosenEncoding(const OutputChoice& choice, const std::string& path);

// Whether the output is a workbook: --format xlsx, or no --format and a
// file ending in .xlsx. Otherwise `choice.Format`, or without --format CSV
// for a file ending in .csv and TSV for anything else.
bool ChosenWorkbook(const OutputChoice& choice, const std::string& path);
TableFormat ChosenFormat(const OutputChoice& choice, const std::string& path);

// Writes the TAB-separated `tabText` in the chosen layout and encoding to
// `path`, or to standard output when there is none, and gives the exit
// status; a refused character or a failed write is told on stderr. A
// workbook is made of `sheets` and needs a path.
int WriteTable(const std::optional<std::string>& path, const std::string& tabText, const OutputChoice& choice,
               const WorkbookSheets& sheets = nullptr);

// Writes the workbook of `sheets` to `path`, giving the exit status.
int WriteWorkbook(const std::string& path, const std::vector<XlsxSheet>& sheets);

}  // namespace corvane::cli
