/*
 * Reads --encoding and --format, settles what they leave open from the output path, and writes the
 * result. TakeOutputOption fills an OutputChoice during option parsing; the Chosen functions then
 * combine it with the path, an explicit option winning over the file's ending. WriteTable relies
 * on them to send the output either to WriteWorkbook or through layout and encoding to
 * WriteOutput. OutputFitsMemory is a separate check, to be made before a large text is built.
 */
#include "output_options.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>

#include "aggregation/aggregation_texts.h"
#include "core/formats/od_reader.h"
#include "core/notices/notices.h"

#include "commands.h"
#include "texts.h"

namespace corvane::cli {

// True means the option was recognised, even when its value was bad, so callers must look at
// `error` as well. `i` is left on the value, and the caller's own loop step then passes it.
bool TakeOutputOption(const std::vector<std::string>& args, size_t& i, OutputChoice& choice, std::string& error) {
  const std::string& option = args[i];
  if (option != "--encoding" && option != "--format") return false;
  if (i + 1 >= args.size()) {
    error = texts::MissingValue(option);
    return true;
  }
  const std::string& value = args[++i];
  if (option == "--encoding") {
    OutputEncoding encoding = OutputEncoding::Utf8;
    if (choice.Encoding) {
      error = texts::GivenTwice(option);
    } else if (!ParseOutputEncoding(value, encoding)) {
      error = texts::UnknownEncoding(value);
    } else {
      choice.Encoding = encoding;
    }
    return true;
  }
  if (choice.FormatGiven) {
    error = texts::GivenTwice(option);
  } else if (EqualsIgnoringAsciiCase(value, "xlsx")) {
    // Format keeps its TSV default here, so ChosenFormat means something only once ChosenWorkbook
    // has given false.
    choice.Workbook = true;
    choice.FormatGiven = true;
  } else if (!ParseTableFormat(value, choice.Format)) {
    error = texts::UnknownFormat(value);
  } else {
    choice.FormatGiven = true;
  }
  return true;
}

bool OutputFitsMemory(const ODStore& store, uint64_t bytesPerCell, std::string_view form, const ReadOptions& read,
                      std::string& message) {
  uint64_t cells = 0, zones = 0;
  for (const DataSetInfo& d : store.DataSets) {
    // Both factors are widened before multiplying, so that a large matrix does not overflow a
    // narrower type. Two data sets of 1000 by 1000 give 2,000,000 cells, which at 20 bytes each
    // need 40,000,000 bytes.
    cells += static_cast<uint64_t>(d.RowCount) * static_cast<uint64_t>(d.ColCount);
    zones = std::max(zones, static_cast<uint64_t>(std::max(d.RowCount, d.ColCount)));
  }
  const uint64_t budget = MemoryBudgetOf(read);
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  // Dividing first finds a product beyond 64 bits, which is then held at the maximum; wrapped
  // round, it could look small enough to fit. `bytesPerCell` must not be 0.
  const uint64_t needed = cells > kMost / bytesPerCell ? kMost : cells * bytesPerCell;
  if (needed <= budget) return true;
  message = texts::OutputOverMemory(form, zones, store.DataSets.size(), needed, budget);
  return false;
}

OutputEncoding ChosenEncoding(const OutputChoice& choice, const std::string& path) {
  if (choice.Encoding) return *choice.Encoding;
  return path.empty() ? OutputEncoding::Utf8 : DefaultOutputEncoding(path);
}

bool ChosenWorkbook(const OutputChoice& choice, const std::string& path) {
  // With --format csv a file named out.xlsx is still written as text: the ending counts only when
  // no format was given.
  return choice.FormatGiven ? choice.Workbook : EndsWithIgnoringAsciiCase(path, ".xlsx");
}

TableFormat ChosenFormat(const OutputChoice& choice, const std::string& path) {
  if (choice.FormatGiven) return choice.Format;
  return EndsWithIgnoringAsciiCase(path, ".csv") ? TableFormat::Csv : TableFormat::Tsv;
}

int WriteWorkbook(const std::string& path, const std::vector<XlsxSheet>& sheets) {
  std::string message;
  if (WriteXlsx(sheets, path, message)) return kExitOk;
  std::cerr << message;
  // Where this build has no workbook writer, asking for one is a usage error; otherwise the
  // failure lies in the writing.
  return XlsxAvailable() ? kExitOutput : kExitUsage;
}

int WriteTable(const std::optional<std::string>& path, const std::string& tabText, const OutputChoice& choice,
               const WorkbookSheets& sheets) {
  const std::string file = path.value_or(std::string());
  if (ChosenWorkbook(choice, file)) {
    if (!path || !sheets) return UsageError(texts::kWorkbookNeedsOutput);
    if (choice.Encoding) return UsageError(texts::kWorkbookHasNoEncoding);
    // `sheets` is called last, after the refusals, and `tabText` must not be read after it: the
    // function that RunCommandOf passes moves that same text into the workbook.
    return WriteWorkbook(*path, sheets());
  }
  // Encoded whole before anything is written, so that a character the
  // encoding cannot hold leaves an existing file as it was.
  std::string bytes;
  std::string message;
  if (!EncodeOutputText(TableText(tabText, ChosenFormat(choice, file)), ChosenEncoding(choice, file), bytes,
                        message)) {
    std::cerr << message;
    return kExitUsage;
  }
  return WriteOutput(bytes, path);
}

}  // namespace corvane::cli
