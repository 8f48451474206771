// corvane-report convert IN OUT: an OD file of any shape, read and written
// again as an OD matrix file or an OMX file.
#include <iostream>
#include <optional>

#include "commands.h"
#include "core/formats/od_writer.h"
#include "core/formats/omx_file.h"
#include "input_options.h"
#include "output_options.h"
#include "texts.h"

namespace corvane::cli {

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
