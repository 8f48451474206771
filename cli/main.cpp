// corvane-report: the same reading and report code as the window, for
// scripted work. Writes UTF-8 to standard output.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "core/messages/messages.h"
#include "core/platform/platform.h"
#include "texts.h"

namespace corvane::cli {

int UsageError(const std::string& message) {
  std::cerr << texts::kProgramPrefix << message << "\n" << texts::kSeeHelp << "\n";
  return kExitUsage;
}

bool IsHelpOption(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int WriteOutput(std::string_view text, const std::optional<std::string>& path) {
  SystemError error;
  if (path) {
    if (platform::WriteWholeFile(*path, text, error)) return kExitOk;
    std::cerr << texts::CannotWrite(*path, error);
    return kExitOutput;
  }
  // A write may fail at once or only when the buffer goes out, so the
  // error is taken from whichever call reports it first.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  written = std::fflush(stdout) == 0 && written;
  if (written) return kExitOk;
  std::cerr << texts::CannotWrite(texts::kStandardOutput, SystemError::FromErrno(errno != 0 ? errno : EIO));
  return kExitOutput;
}

namespace {

int RunCommand(const std::vector<std::string>& all) {
  if (all.size() < 2) return UsageError(texts::kNoCommand);
  const std::string& command = all[1];
  if (IsHelpOption(command) || command == "help") return WriteOutput(texts::Help());
  const std::vector<std::string> args(all.begin() + 2, all.end());
  if (command == "dump") return RunDump(args);
  if (command == "groups") return RunGroups(args);
  if (command == "report") return RunReport(args);
  if (command == "matrix") return RunMatrix(args);
  if (command == "convert") return RunConvert(args);
  if (command == "check") return RunCheck(args);
  if (command == "run") return RunRecipe(args);
  if (command == "map") return RunMap(args);
  return UsageError(texts::UnknownCommand(command));
}

}  // namespace
}  // namespace corvane::cli

int main(int argc, char** argv) {
  using namespace corvane::cli;
  corvane::platform::UseBinaryStandardStreams();
  std::ios::sync_with_stdio(false);
  // Whatever a command did not foresee ends it with a message and a status
  // of its own, never with the C++ runtime's English words and a signal.
  try {
    return RunCommand(corvane::platform::ProgramArguments(argc, argv));
  } catch (const std::bad_alloc&) {
    std::cerr << corvane::messages::kReasonOutOfMemory << "\r\n";
    return kExitRejected;
  } catch (...) {
    std::cerr << texts::kUnexpectedError << "\r\n";
    return kExitUnexpected;
  }
}
