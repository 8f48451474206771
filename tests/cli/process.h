// Runs corvane-report as a child process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>
#endif

namespace corvane::testing {

// Limits set in the child before it starts; 0 is none.
struct ChildLimits {
  unsigned long long FileSize = 0;      // bytes a file may grow to; a write past it fails with EFBIG
  unsigned long long AddressSpace = 0;  // bytes of address space
};

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

#ifdef _WIN32
// Windows has no device that is always full, as /dev/full is; the tests of
// a write that fails are skipped there.
#define CORVANE_NO_FULL_DEVICE "Windows has no device that is always full"
// Nor a limit on the size of the files a process writes.
#define CORVANE_NO_CHILD_LIMITS "Windows sets no limit on a process's files or address space"

// Runs CORVANE_REPORT_EXE with `args` (UTF-8). Both outputs go to
// temporary files, which cannot fill up and stall the child as a pipe can.
// With `stdoutPath` standard output goes to that file instead of being
// collected.
inline ProcessResult RunReportTool(const std::vector<std::string>& args, const char* stdoutPath = nullptr,
                                   const ChildLimits& = {}) {
  auto wide = [](const std::string& text) {
    std::wstring out(text.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
  };
  // One argument quoted as the C runtime's command-line parser reads it
  // back: backslashes are literal except before a quote.
  auto quoted = [](const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
      out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
  };
  const std::wstring program = wide(CORVANE_REPORT_EXE);
  std::wstring commandLine = quoted(program);
  for (const std::string& a : args) commandLine += L" " + quoted(wide(a));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  wchar_t folder[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, folder);
  auto scratch = [&](const wchar_t* prefix) {
    wchar_t name[MAX_PATH + 1];
    ::GetTempFileNameW(folder, prefix, 0, name);
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  };
  const HANDLE outFile = stdoutPath != nullptr ? ::CreateFileW(wide(stdoutPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                                &inherit, OPEN_EXISTING, 0, nullptr)
                                               : scratch(L"cvo");
  const HANDLE errFile = scratch(L"cve");
  auto readAll = [](HANDLE file) {
    std::string text;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    for (DWORD n; ::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0;) text.append(buffer, n);
    ::CloseHandle(file);
    return text;
  };

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  PROCESS_INFORMATION process{};
  ProcessResult result;
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  result.out = stdoutPath != nullptr ? std::string() : readAll(outFile);
  if (stdoutPath != nullptr) ::CloseHandle(outFile);
  result.err = readAll(errFile);
  return result;
}
#else
inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Runs CORVANE_REPORT_EXE with `args`. Standard error goes to a temporary
// file so that neither pipe can fill up and stall the child. With
// `stdoutPath` standard output goes to that file (such as /dev/full) instead
// of being collected. With a file-size limit a write past it fails with
// EFBIG (SIGXFSZ is ignored), as one on a disk that fills up does; it holds
// for the child's stderr file too.
inline ProcessResult RunReportTool(const std::vector<std::string>& args, const char* stdoutPath = nullptr,
                                   const ChildLimits& limits = {}) {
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
    if (limits.FileSize > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // kept across exec, as the limit is
      const rlimit limit{static_cast<rlim_t>(limits.FileSize), static_cast<rlim_t>(limits.FileSize)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.AddressSpace > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.AddressSpace), static_cast<rlim_t>(limits.AddressSpace)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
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

#endif

}  // namespace corvane::testing
