// corvane-report groups GROUP_FILE: the group table as JSON.
#include <iostream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "core/formats/group_reader.h"
#include "core/store/group_table.h"
#include "input_options.h"
#include "notice_output.h"
#include "texts.h"

namespace corvane::cli {

// A file that cannot be opened gives kExitUsage and one whose content is refused gives
// kExitRejected. In both cases only the message goes to stderr and no JSON is written, unlike dump
// and check, which still print JSON for a refused file.
int RunGroups(const std::vector<std::string>& args) {
  GroupReadOptions options;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (IsHelpOption(args[i])) return WriteOutput(texts::Help());
    if (std::string error; TakeGroupOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error);
      continue;
    }
    files.push_back(args[i]);
  }
  if (files.size() != 1) return UsageError(texts::kGroupsTakesOneFile);
  GroupTable table;
  const ReadResult outcome = ReadGroupDefFile(files[0], table, options);
  if (outcome.Status == ReadStatus::Unreadable) {
    std::cerr << outcome.Message;
    return kExitUsage;
  }
  if (!outcome.Ok()) {
    std::cerr << outcome.Message;
    return kExitRejected;
  }
  nlohmann::ordered_json out;
  const TakenApartAtEnd outGoes(out);
  out["ok"] = true;
  out["groups"] = table.GroupNames;
  out["zones"] = table.GroupZoneNames;
  // This reference points into `out`, whose ordered form keeps its entries in a vector. Adding
  // another key may move them, so the list is filled completely before "notices" is set.
  auto& members = out["members"] = nlohmann::ordered_json::array();
  for (int32_t g = 0; g < table.GroupCount(); ++g) {
    auto zones = nlohmann::ordered_json::array();
    for (int32_t z = 0; z < table.GroupZoneCount(); ++z) {
      // Members are given as zone indexes, not names: a group holding the first and third zones
      // becomes [0,2], and one without zones stays as [].
      if (table.Member(g, z)) zones.push_back(z);
    }
    members.push_back(std::move(zones));
  }
  // What the read made of the file's marks and columns, as dump gives an
  // OD file's notices.
  out["notices"] = NoticesJson(outcome.Notices);
  return WriteJson(out);
}

}  // namespace corvane::cli
