/*
 * Hashes a file with SHA-256 one block at a time, so memory use does not grow with its size.
 */
#include "core/platform/file_digest.h"

#include <vector>

#include "core/platform/platform.h"

namespace corvane::platform {

bool Sha256OfFile(const std::string& path, std::string& hex, SystemError& error) {
  const std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(path, error);
  if (!file) return false;
  constexpr size_t kBlock = size_t{1} << 20;
  std::vector<char> buffer(kBlock);
  Sha256 digest;
  for (uint64_t offset = 0;;) {
    const size_t got = file->ReadAt(offset, buffer.data(), buffer.size(), error);
    // Tested before the byte count, so that a failed read is not taken for the end; `hex` stays
    // unset.
    if (error) return false;
    if (got == 0) break;
    digest.Add(std::string_view(buffer.data(), got));
    offset += got;
  }
  hex = digest.Hex();
  return true;
}

}  // namespace corvane::platform
