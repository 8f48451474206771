// corvane-report groups GROUP_FILE: the group table as JSON.
#include <iostream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "core/formats/group_reader.h"
#include "core/store/group_table.h"
#include "notice_output.h"
#include "texts.h"

namespace corvane::cli {

int RunGroups(const std::vector<std::string>& args) {
  // No option takes a value here, so a request for help stands anywhere.
  for (const std::string& arg : args) {
    if (IsHelpOption(arg)) return WriteOutput(texts::Help());
  }
  if (args.size() != 1) return UsageError(texts::kGroupsTakesOneFile);
  GroupTable table;
  const ReadResult outcome = ReadGroupDefFile(args[0], table);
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
  auto& members = out["members"] = nlohmann::ordered_json::array();
  for (int32_t g = 0; g < table.GroupCount(); ++g) {
    auto zones = nlohmann::ordered_json::array();
    for (int32_t z = 0; z < table.GroupZoneCount(); ++z) {
      if (table.Member(g, z)) zones.push_back(z);
    }
    members.push_back(std::move(zones));
  }
  return WriteJson(out);
}

}  // namespace corvane::cli
