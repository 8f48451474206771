#include "input_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <limits>

#include "commands.h"
#include "core/formats/group_reader.h"
#include "core/notices/notices.h"
#include "texts.h"

namespace corvane::cli {

bool TakeInputOption(const std::vector<std::string>& args, size_t& i, InputOptions& input, std::string& error) {
  const std::string& option = args[i];
  ODInputChoice& choice = input.Choice;
  LongColumnChoice& columns = choice.Columns;
  std::string* column = option == "--origin-col"    ? &columns.Origin
                        : option == "--dest-col"    ? &columns.Destination
                        : option == "--dataset-col" ? &columns.DataSet
                        : option == "--split-by"    ? &columns.SplitBy
                                                    : nullptr;
  if (option != "--od-format" && option != "--long-layout" && option != "--value-col" && option != "--header-line" &&
      option != "--zone-key" && option != "--max-memory" && option != "--omx-lookup" &&
      option != "--omx-matrices" && column == nullptr) {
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
  } else if (option == "--max-memory") {
    if (!ParseByteCount(value, input.Read.MemoryBudget)) error = texts::BadMaxMemory(value);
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
  } else if (option == "--omx-lookup") {
    choice.Omx.Lookup = value;
  } else if (option == "--omx-matrices") {
    // Names cut at the commas; an empty name is none.
    choice.Omx.Matrices.clear();
    for (size_t start = 0; start <= value.size();) {
      const size_t comma = std::min(value.find(',', start), value.size());
      if (comma > start) choice.Omx.Matrices.push_back(value.substr(start, comma - start));
      start = comma + 1;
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

bool ParseByteCount(std::string_view text, uint64_t& bytes) {
  uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop == text.data() || value == 0) return false;
  int shift = 0;
  if (stop != end) {
    static constexpr std::string_view kUnits = "KMGT";
    const size_t unit = kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(*stop))));
    if (stop + 1 != end || unit == std::string_view::npos) return false;
    shift = 10 * static_cast<int>(unit + 1);
  }
  if (value > (std::numeric_limits<uint64_t>::max() >> shift)) return false;
  bytes = value << shift;
  return true;
}

void PrintRejection(const ReadResult& read, const InputOptions& input) {
  std::cerr << read.MessageWithDetails();
  if (read.LooksLikeLongTable && input.Choice.Format != ODFormat::Long) std::cerr << texts::kReadAsLongTable;
  if (read.OverMemoryBudget) std::cerr << texts::kRaiseMaxMemory;
}

int ReadODForCommand(const std::string& path, ODStore& store, const InputOptions& input, std::vector<Notice>& notices) {
  ReadResult read = ReadODInput(path, store, input.Choice, input.Read);
  if (read.Ok()) {
    notices = std::move(read.Notices);
    return kExitOk;
  }
  PrintRejection(read, input);
  return read.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
}

int ReadODForCommand(const std::string& path, ODStore& store, const InputOptions& input) {
  std::vector<Notice> notices;
  return ReadODForCommand(path, store, input, notices);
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
