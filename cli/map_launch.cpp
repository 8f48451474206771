// corvane-report map: hands the command to corvane-report-map beside this
// program, which draws with GDAL and Qt; the other commands load neither.
#include <iostream>

#include "commands.h"
#include "core/messages/messages.h"
#include "texts.h"

#if CORVANE_WITH_MAP && !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace corvane::cli {

int RunMap(const std::vector<std::string>& args) {
#if CORVANE_WITH_MAP && !defined(_WIN32)
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length > 0) {
    std::string helper(self, static_cast<size_t>(length));
    helper = helper.substr(0, helper.rfind('/') + 1) + texts::kMapProgram;
    std::vector<std::string> all = {helper, "map"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(helper.c_str(), argv.data());
  }
  std::cerr << texts::MapProgramMissing();
  return kExitUnexpected;
#else
  (void)args;
  std::cerr << messages::kZoneFilesUnavailable;
  return kExitRejected;
#endif
}

}  // namespace corvane::cli
