// corvane-report convert IN OUT: an OD file of any shape, read and written
// again as an OD matrix file, an OMX file, a workbook or a long table.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "commands.h"
#include "core/formats/od_writer.h"
#include "core/formats/omx_file.h"
#include "core/platform/platform.h"
#include "input_options.h"
#include "output_options.h"
#include "texts.h"

namespace corvane::cli {
namespace {

// The most rows and columns an Excel sheet holds.
constexpr uint64_t kSheetRows = 1'048'576, kSheetColumns = 16'384;

// The store as a long table at `out`, made and encoded a piece at a time
// into the one replacing file: a name that cannot be written or encoded
// leaves the target as it was.
int WriteLongTable(const ODStore& store, OutputEncoding encoding, const std::string& out) {
  SystemError error;
  const std::unique_ptr<platform::ReplacingFile> file = platform::ReplacingFile::Create(out, error);
  if (file == nullptr) {
    std::cerr << texts::CannotWrite(out, error);
    return kExitOutput;
  }
  std::string message, bytes;
  bool encoded = true;
  int64_t line = 1;  // the first line of the piece
  const bool written = WriteODLongText(
      store,
      [&](std::string_view piece) {
        if (!EncodeOutputText(piece, encoding, bytes, message, line)) return encoded = false;
        line += std::count(piece.begin(), piece.end(), '\n');
        // The byte-order mark once, before the first piece.
        if (encoding == OutputEncoding::Utf8Bom) encoding = OutputEncoding::Utf8;
        return file->Write(bytes, error);
      },
      message);
  if (!written && (!encoded || !message.empty())) {
    std::cerr << message;
    return kExitUsage;
  }
  if (!written || !file->Commit(error)) {
    std::cerr << texts::CannotWrite(out, error);
    return kExitOutput;
  }
  return kExitOk;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  InputOptions input;
  OutputChoice output;
  std::optional<ODOutputFormat> to;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsHelpOption(args[i])) return WriteOutput(texts::Help());
    std::string error;
    if (TakeInputOption(args, i, input, error) || TakeOutputOption(args, i, output, error)) {
      if (!error.empty()) return UsageError(error);
    } else if (args[i] == "--to") {
      ODOutputFormat format = ODOutputFormat::Matrix;
      if (to || i + 1 >= args.size() || !ParseODOutputFormat(args[i + 1], format)) return UsageError(texts::kConvertTo);
      to = format;
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      return UsageError(texts::UnknownOption(args[i]));
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return UsageError(texts::kConvertTakesTwoFiles);
  const std::string& out = files[1];
  const ODOutputFormat format = to ? *to : DefaultODOutputFormat(out);
  if (output.FormatGiven) return UsageError(texts::kConvertHasNoFormat);
  if (format == ODOutputFormat::Omx && output.Encoding) return UsageError(texts::kOmxHasNoEncoding);
  if (format == ODOutputFormat::Xlsx && output.Encoding) return UsageError(texts::kWorkbookHasNoEncoding);

  ODStore store;
  const ReleaseAtEnd release(store, input);
  if (const int status = ReadODForCommand(files[0], store, input); status != kExitOk) return status;
  std::string message;
  // What the output takes is weighed before any of it is made: a store
  // too large for it is refused at once, the target untouched.
  const bool decimals = store.Decimals > 0;
  const uint64_t textCell = 2 + (decimals ? static_cast<uint64_t>(store.Decimals) + 1 : 0);
  if (format == ODOutputFormat::Xlsx) {
    for (const DataSetInfo& d : store.DataSets) {
      const auto rows = static_cast<uint64_t>(d.RowCount) + 1, cols = static_cast<uint64_t>(d.ColCount) + 1;
      if (rows > kSheetRows || cols > kSheetColumns) {
        std::cerr << texts::OverSheetLimits(rows, cols);
        return kExitUsage;
      }
    }
  }
  // The text and its encoded bytes, or the OMX file's values.
  const bool fits = format == ODOutputFormat::Long ||
                    (format == ODOutputFormat::Omx ? OutputFitsMemory(store, decimals ? 8 : 4, "OMX ファイル", input.Read, message)
                     : format == ODOutputFormat::Xlsx ? OutputFitsMemory(store, 2 * textCell, "Excel ブック", input.Read, message)
                                                      : OutputFitsMemory(store, 2 * textCell, "CSV", input.Read, message));
  if (!fits) {
    std::cerr << message;
    return kExitUsage;
  }
  if (format == ODOutputFormat::Long) return WriteLongTable(store, ChosenEncoding(output, out), out);
  if (format == ODOutputFormat::Omx) {
    // A store OMX cannot hold is refused like a name the matrix file
    // cannot give back; what is left is the file itself.
    if (OmxAvailable() && !OmxCanHold(store, message)) {
      std::cerr << message;
      return kExitUsage;
    }
    SystemError error;
    if (WriteOmxFile(out, store, message, &error)) return kExitOk;
    if (error) {
      std::cerr << texts::CannotWrite(out, error);
      return kExitOutput;
    }
    std::cerr << message;
    return kExitUsage;
  }
  if (format == ODOutputFormat::Xlsx) {
    // A sheet per data set, named by it.
    std::vector<std::string> texts;
    std::vector<XlsxSheet> sheets;
    for (size_t d = 0; d < store.DataSets.size(); ++d) texts.push_back(ODMatrixTabText(store, d));
    for (size_t d = 0; d < store.DataSets.size(); ++d) sheets.push_back({store.DataSets[d].Name, texts[d], 1, 1, false});
    return WriteWorkbook(out, sheets);
  }
  // Made and encoded whole before the file is touched, so that a name the
  // file cannot hold leaves an existing file as it was.
  std::string text, bytes;
  if (!WriteODMatrixText(store, text, message) || !EncodeOutputText(text, ChosenEncoding(output, out), bytes, message)) {
    std::cerr << message;
    return kExitUsage;
  }
  return WriteOutput(bytes, out);
}

}  // namespace corvane::cli
