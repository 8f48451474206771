// The subcommands of corvane-report. Each gets the arguments after its own
// name and gives the process exit status:
//   0  done;
//   1  a read was rejected or a report gave its warning (message on stderr);
//   2  a usage error or a file that cannot be opened.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvane::cli {

constexpr int kExitOk = 0;
constexpr int kExitRejected = 1;
constexpr int kExitUsage = 2;

int RunDump(const std::vector<std::string>& args);
int RunGroups(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);

// Prints "corvane-report: <message>" and a pointer to --help on stderr and
// gives kExitUsage.
int UsageError(const std::string& message);

// The whole help text, in Japanese and English.
const char* HelpText();

}  // namespace corvane::cli
