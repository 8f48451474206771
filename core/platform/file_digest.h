// SHA-256 digests of files, which a workbook's notes and a recipe keep so
// that a later run can tell whether an input file changed since.
//   POSIX: OpenSSL's libcrypto (EVP). Windows: the system's CNG (BCrypt).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/system_error.h"

namespace corvane::platform {

// The running digest of the bytes given to Add.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits; Add may not follow.
  std::string Hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The SHA-256 of the file at `path` (UTF-8) as 64 lower-case hexadecimal
// digits; false with `error` set when it cannot be opened or read.
[[nodiscard]] bool Sha256OfFile(const std::string& path, std::string& hex, SystemError& error);

}  // namespace corvane::platform
