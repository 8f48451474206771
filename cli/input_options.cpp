#include "input_options.h"

#include <algorithm>
#include <iostream>

#include "commands.h"
#include "core/formats/group_reader.h"
#include "core/notices/notices.h"
#include "texts.h"

namespace corvane::cli {

bool TakeInputOption(const std::vector<std::string>& args, size_t& i, ODInputChoice& choice, std::string& error) {
  const std::string& option = args[i];
  LongColumnChoice& columns = choice.Columns;
  std::string* column = option == "--origin-col"    ? &columns.Origin
                        : option == "--dest-col"    ? &columns.Destination
                        : option == "--dataset-col" ? &columns.DataSet
                        : option == "--split-by"    ? &columns.SplitBy
                                                    : nullptr;
  if (option != "--od-format" && option != "--long-layout" && option != "--value-col" && option != "--header-line" &&
      option != "--zone-key" && column == nullptr) {
    return false;
  }
  if (i + 1 >= args.size()) {
    error = texts::MissingValue(option);
    return true;
  }
  const std::string& value = args[++i];
  if (option == "--od-format" && !ParseODFormat(value, choice.Format)) {
    error = texts::UnknownODFormat(value);
  } else if (option == "--long-layout" && !ParseLongLayout(value, choice.Layout)) {
    error = texts::UnknownLongLayout(value);
  } else if (option == "--zone-key" && !ParseZoneKey(value, columns.Key)) {
    error = texts::UnknownZoneKey(value);
  } else if (option == "--value-col") {
    columns.Values.push_back(value);
  } else if (option == "--header-line") {
    const bool digits = !value.empty() && value.size() < 10 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    columns.HeaderLine = digits ? std::stoll(value) : 0;
    if (columns.HeaderLine < 1) error = texts::NotALineNumber(value);
  } else if (column != nullptr) {
    if (!column->empty()) {
      error = texts::GivenTwice(option);
    } else {
      *column = value;
    }
  }
  return true;
}

bool TakeGroupOption(const std::vector<std::string>& args, size_t& i, GroupReadOptions& options, std::string& error) {
  const std::string& option = args[i];
  if (option != "--group-layout") return false;
  if (i + 1 >= args.size()) {
    error = texts::MissingValue(option);
    return true;
  }
  const std::string& value = args[++i];
  if (!ParseGroupLayout(value, options.Layout)) error = texts::UnknownGroupLayout(value);
  return true;
}

void PrintRejection(const ReadResult& read, const ODInputChoice& choice) {
  std::cerr << read.MessageWithDetails();
  if (read.LooksLikeLongTable && choice.Format != ODFormat::Long) std::cerr << texts::kReadAsLongTable;
}

int ReadODForCommand(const std::string& path, ODStore& store, const ODInputChoice& choice, std::vector<Notice>& notices) {
  ReadResult read = ReadODInput(path, store, choice);
  if (read.Ok()) {
    notices = std::move(read.Notices);
    return kExitOk;
  }
  PrintRejection(read, choice);
  return read.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
}

int ReadODForCommand(const std::string& path, ODStore& store, const ODInputChoice& choice) {
  std::vector<Notice> notices;
  return ReadODForCommand(path, store, choice, notices);
}

ReadResult ReadGroupsForCommand(const std::string& path, const GroupReadOptions& options, const ODStore& store,
                                GroupTable& groups, std::vector<Notice>& notices) {
  ReadResult read = ReadGroupDefFile(path, groups, options);
  if (read.Ok()) {
    notices.insert(notices.end(), read.Notices.begin(), read.Notices.end());
    const std::vector<Notice> between = CheckGroupZones(store, groups);
    notices.insert(notices.end(), between.begin(), between.end());
  }
  return read;
}

}  // namespace corvane::cli
