// Running a piece of a test as a user without privileges. Root reads every
// file whatever its mode, and CI runs as root, so a test of an unreadable
// file gives up root in a child process first.
#pragma once

#ifdef _WIN32
// Windows has no mode that stops a file's owner reading it, and Wine keeps
// no access lists, so the tests that need such a file are skipped there.
#define CORVANE_NO_UNPRIVILEGED_RUN "Windows has no file mode that stops its owner reading"
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace corvane::unprivileged {

// The user and group "nobody".
inline constexpr uid_t kNobody = 65534;

// Runs `work` and gives the text it returns: in this process when it is not
// root, else in a child that has given up root (for the user nobody, with no
// supplementary groups). `work` must report through its text alone: a
// failed assertion in the child would not reach the test.
inline std::string Run(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  int ends[2];
  if (::pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    const std::string text = work();
    const ssize_t written = ::write(ends[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the child could not give up root or report";
  }
  return text;
}

}  // namespace corvane::unprivileged
#endif
