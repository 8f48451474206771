// Placeholder until the groups and report commands land.
#include "commands.h"

namespace corvane::cli {

int RunGroups(const std::vector<std::string>&) { return UsageError("groups は未実装です。 (Not yet available.)"); }
int RunReport(const std::vector<std::string>&) { return UsageError("report は未実装です。 (Not yet available.)"); }

}  // namespace corvane::cli
