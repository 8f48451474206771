// An error as the system reported it, and its reason in Japanese.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace corvane {

// An error value of one of the two kinds the program meets: an errno value
// (from the C library on every system) or a Windows error code (from
// GetLastError). The default value is "no error". Trivially copyable and
// eight bytes aligned to eight, so that std::atomic holds it lock-free (with
// no call into libatomic) on every compiler.
struct alignas(8) SystemError {
  enum class Kind : uint32_t { None, Errno, Windows };
  Kind Source = Kind::None;
  uint32_t Code = 0;

  static SystemError FromErrno(int code) { return SystemError{Kind::Errno, static_cast<uint32_t>(code)}; }
  static SystemError FromWindows(uint32_t code) { return SystemError{Kind::Windows, code}; }

  explicit operator bool() const { return Source != Kind::None; }
  bool operator==(const SystemError&) const = default;
};

// The errno value that stands for a path that is neither a file nor a
// folder (a FIFO, a device, a file of /proc): ESPIPE, which is what reading
// such a thing at an offset gives on POSIX systems.
inline constexpr int kNotRegularFile = ESPIPE;

// The reason for `error` in Japanese: the common errno values by this
// program's own table (the same texts on every system), anything else as
// the system words it. Empty for "no error".
std::string SystemErrorText(SystemError error);

// The same for an errno value.
std::string SystemErrorText(int errnoValue);

// The reason for a failed write: a full disk, a device error and the other
// errno values only writes meet by their own texts, anything else as
// SystemErrorText gives it.
std::string WriteErrorText(SystemError error);

// The table part of SystemErrorText: true with `text` set when the errno
// value is one of the common ones.
bool CommonErrnoText(int errnoValue, std::string& text);

}  // namespace corvane
