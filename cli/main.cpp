// corvane-report: the same reading and report code as the window, for
// scripted work. Writes UTF-8 to standard output.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace corvane::cli {

int UsageError(const std::string& message) {
  std::cerr << "corvane-report: " << message << "\n"
            << "使い方は corvane-report --help をご覧ください。 (See corvane-report --help.)\n";
  return kExitUsage;
}

}  // namespace corvane::cli

int main(int argc, char** argv) {
  using namespace corvane::cli;
  std::ios::sync_with_stdio(false);
  if (argc < 2) return UsageError("コマンドがありません。 (No command given.)");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << HelpText();
    return kExitOk;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << HelpText();
      return kExitOk;
    }
  }
  if (command == "dump") return RunDump(args);
  if (command == "groups") return RunGroups(args);
  if (command == "report") return RunReport(args);
  return UsageError("不明なコマンドです: " + command + " (Unknown command.)");
}
