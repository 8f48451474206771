// Runs corvane-report as a child process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::testing {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Runs CORVANE_REPORT_EXE with `args`. Standard error goes to a temporary
// file so that neither pipe can fill up and stall the child. With
// `stdoutPath` standard output goes to that file (such as /dev/full) instead
// of being collected.
inline ProcessResult RunReportTool(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
  std::vector<std::string> all = {CORVANE_REPORT_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  if (::pipe(outPipe) != 0) return {};
  char errName[] = "/tmp/corvane-test-stderr-XXXXXX";
  const int errFd = ::mkstemp(errName);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(stdoutPath != nullptr ? ::open(stdoutPath, O_WRONLY) : outPipe[1], 1);
    ::dup2(errFd, 2);
    ::close(outPipe[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ProcessResult result;
  result.out = ReadAll(outPipe[0]);
  ::close(outPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::lseek(errFd, 0, SEEK_SET);
  result.err = ReadAll(errFd);
  ::close(errFd);
  ::unlink(errName);
  return result;
}

}  // namespace corvane::testing
