#include "input_options.h"

#include <iostream>

#include "commands.h"
#include "texts.h"

namespace corvane::cli {

bool TakeInputOption(const std::vector<std::string>& args, size_t& i, ODInputChoice& choice, std::string& error) {
  const std::string& option = args[i];
  if (option != "--od-format" && option != "--long-layout") return false;
  if (i + 1 >= args.size()) {
    error = texts::MissingValue(option);
    return true;
  }
  const std::string& value = args[++i];
  if (option == "--od-format" && !ParseODFormat(value, choice.Format)) {
    error = texts::UnknownODFormat(value);
  } else if (option == "--long-layout" && !ParseLongLayout(value, choice.Layout)) {
    error = texts::UnknownLongLayout(value);
  }
  return true;
}

int ReadODForCommand(const std::string& path, ODStore& store, const ODInputChoice& choice) {
  const ReadResult read = ReadODInput(path, store, choice);
  if (read.Ok()) return kExitOk;
  std::cerr << read.Message;
  return read.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
}

}  // namespace corvane::cli
