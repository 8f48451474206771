/*
 * Parses the options that several subcommands share and runs their OD and group reads, turning
 * failures into stderr text and an exit status. The option parsers move the caller's index onto
 * the last argument they used, so the caller's own loop step goes on to the next one. A true
 * result means the option was recognised, even if its value was bad, so callers must then look at
 * `error`.
 */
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
  if (option == "--max-memory") {
    if (i + 1 >= args.size()) {
      error = texts::MissingValue(option);
    } else if (!ParseByteCount(args[++i], input.Read.MemoryBudget)) {
      error = texts::BadMaxMemory(args[i]);
    }
    return true;
  }
  // `option` was bound before the index could move, so it still names the option here, while
  // args[i] in the BadValue case is read as its value.
  switch (TakeODInputArg(args, i, input.Choice)) {
    case ODInputArgStatus::NotReading: return false;
    case ODInputArgStatus::Taken: break;
    case ODInputArgStatus::MissingValue: error = texts::MissingValue(option); break;
    case ODInputArgStatus::GivenTwice: error = texts::GivenTwice(option); break;
    case ODInputArgStatus::BadValue: {
      const std::string& value = args[i];
      error = option == "--od-format"     ? texts::UnknownODFormat(value)
              : option == "--long-layout" ? texts::UnknownLongLayout(value)
              : option == "--zone-key"    ? texts::UnknownZoneKey(value)
              : option == "--decimals"    ? texts::BadDecimals(value)
                                          : texts::NotALineNumber(value);
      break;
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

// Reads a positive whole number with an optional K, M, G or T in either case, as powers of 1024.
// "2G" gives value 2 and unit index 2, so shift 30 and 2147483648 bytes. Zero, a sign or a leading
// space is refused, and `bytes` is changed only on success.
bool ParseByteCount(std::string_view text, uint64_t& bytes) {
  uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop == text.data() || value == 0) return false;
  int shift = 0;
  if (stop != end) {
    static constexpr std::string_view kUnits = "KMGT";
    const size_t unit = kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(*stop))));
    // Exactly one character may follow the digits, so "2GB" is refused.
    if (stop + 1 != end || unit == std::string_view::npos) return false;
    shift = 10 * static_cast<int>(unit + 1);
  }
  // Checked before shifting, since the shift would silently drop high bits: with T the largest
  // value accepted is 16777215.
  if (value > (std::numeric_limits<uint64_t>::max() >> shift)) return false;
  bytes = value << shift;
  return true;
}

void PrintRejection(const ReadResult& read, const InputOptions& input) {
  std::cerr << read.MessageWithDetails();
  // The hint to read as a long table is left out when that format was already chosen.
  if (read.LooksLikeLongTable && input.Choice.Format != ODFormat::Long) std::cerr << texts::kReadAsLongTable;
  if (read.OverMemoryBudget) std::cerr << texts::kRaiseMaxMemory;
}

// On success the caller's notices are replaced, not added to; on failure they stay as they were
// and the rejection is printed here.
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

// Prints nothing, so the caller must report a failed result itself. `store` must already hold the
// OD data, because the groups are compared with it.
ReadResult ReadGroupsForCommand(const std::string& path, const GroupReadOptions& options, const ODStore& store,
                                GroupTable& groups, std::vector<Notice>& notices) {
  ReadResult read = ReadGroupDefFile(path, groups, options);
  AddGroupNotices(read, store, groups, notices);
  return read;
}

// Appends after what the list already holds: first the group file's own notices, then those from
// comparing its zones with the store. A failed read adds none, so a partly filled table is never
// compared.
void AddGroupNotices(const ReadResult& read, const ODStore& store, const GroupTable& groups, std::vector<Notice>& notices) {
  if (!read.Ok()) return;
  notices.insert(notices.end(), read.Notices.begin(), read.Notices.end());
  const std::vector<Notice> between = CheckGroupZones(store, groups);
  notices.insert(notices.end(), between.begin(), between.end());
}

}  // namespace corvane::cli
