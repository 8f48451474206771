// corvane-report check --od OD_FILE [--groups GROUP_FILE]: whether the
// files read, and what looks wrong in them, as JSON.
#include <nlohmann/json.hpp>

#include "commands.h"
#include "core/formats/od_formats.h"
#include "core/store/group_table.h"
#include "input_options.h"
#include "notice_output.h"
#include "texts.h"

namespace corvane::cli {

int RunCheck(const std::vector<std::string>& args) {
  InputOptions input;
  GroupReadOptions groupOptions;
  std::optional<std::string> odPath, groupPath;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (IsHelpOption(option)) return WriteOutput(texts::Help());
    if (std::string error; TakeInputOption(args, i, input, error) || TakeGroupOption(args, i, groupOptions, error)) {
      if (!error.empty()) return UsageError(error);
      continue;
    }
    if (option != "--od" && option != "--groups") return UsageError(texts::UnknownOption(option));
    if (i + 1 >= args.size()) return UsageError(texts::MissingValue(option));
    std::optional<std::string>& slot = option == "--od" ? odPath : groupPath;
    if (slot) return UsageError(texts::GivenTwice(option));
    slot = args[++i];
  }
  if (!odPath) return UsageError(texts::kODFileRequired);

  // Every outcome is JSON: the OD file's, then, once it is accepted, the
  // group file's and what the two say of each other.
  ODStore store;
  const ReleaseAtEnd release(store, input);
  ReadResult read = ReadODInput(*odPath, store, input.Choice, input.Read);
  std::vector<Notice> notices = std::move(read.Notices);
  if (read.Ok() && groupPath) {
    GroupTable groups;
    if (ReadResult groupRead = ReadGroupsForCommand(*groupPath, groupOptions, store, groups, notices); !groupRead.Ok()) {
      read = std::move(groupRead);
    }
  }
  nlohmann::ordered_json out;
  const TakenApartAtEnd outGoes(out);
  out["ok"] = read.Ok();
  out["message"] = read.Message;
  if (!read.Details.empty()) out["details"] = read.Details;
  if (read.LooksLikeLongTable) out["long_table"] = true;
  out["notices"] = NoticesJson(notices);
  if (const int written = WriteJson(out);
      written != kExitOk) {
    return written;
  }
  if (read.Ok()) return kExitOk;
  return read.Status == ReadStatus::Unreadable ? kExitUsage : kExitRejected;
}

}  // namespace corvane::cli
