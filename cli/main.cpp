// corvane-report: the same reading and report code as the window, for
// scripted work. Writes UTF-8 to standard output.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "core/platform/platform.h"
#include "texts.h"

namespace corvane::cli {

int UsageError(const std::string& message) {
  std::cerr << texts::kProgramPrefix << message << "\n" << texts::kSeeHelp << "\n";
  return kExitUsage;
}

bool IsHelpOption(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int WriteOutput(std::string_view text, const std::optional<std::string>& path) {
  std::FILE* file = path ? corvane::platform::OpenCFile(*path, "wb") : stdout;
  int error = file == nullptr ? errno : 0;
  bool written = file != nullptr;
  if (written) {
    // A write may fail at once or only when the buffer goes out, so the
    // error is taken from whichever call reports it first.
    errno = 0;
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && written;
    error = errno;
    if (path && std::fclose(file) != 0 && written) {
      written = false;
      error = errno;
    }
  }
  if (written) return kExitOk;
  std::cerr << texts::CannotWrite(path ? *path : texts::kStandardOutput, error != 0 ? error : EIO);
  return kExitOutput;
}

}  // namespace corvane::cli

int main(int argc, char** argv) {
  using namespace corvane::cli;
  corvane::platform::UseBinaryStandardStreams();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> all = corvane::platform::ProgramArguments(argc, argv);
  if (all.size() < 2) return UsageError(texts::kNoCommand);
  const std::string command = all[1];
  if (IsHelpOption(command) || command == "help") return WriteOutput(texts::Help());
  const std::vector<std::string> args(all.begin() + 2, all.end());
  if (command == "dump") return RunDump(args);
  if (command == "groups") return RunGroups(args);
  if (command == "report") return RunReport(args);
  if (command == "matrix") return RunMatrix(args);
  if (command == "convert") return RunConvert(args);
  if (command == "check") return RunCheck(args);
  return UsageError(texts::UnknownCommand(command));
}
