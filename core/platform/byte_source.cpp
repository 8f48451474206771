/*
 * Reads bytes at offsets from memory or an open file, and for a file also tells of its first read
 * error and of changes since it was opened.
 */
#include "core/platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace corvane {

size_t MemoryByteSource::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  // Also keeps the subtraction below from wrapping round.
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(length, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, n);
  return n;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, SystemError& error) {
  auto file = platform::ReadOnlyFile::Open(path, error);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(file)));
}

bool FileByteSource::ChangedSinceOpen() const {
  platform::FileStamp now;
  SystemError error;
  // A stamp that cannot be taken counts as a change.
  return !file_->CurrentStamp(now, error) || now != file_->OpenedStamp();
}

size_t FileByteSource::ReadAt(uint64_t offset, char* buffer, size_t length) const {
  SystemError error;
  const size_t done = file_->ReadAt(offset, buffer, length, error);
  if (error) {
    SystemError none;
    // Stores only while no error is held, so later failures do not replace the first.
    readError_.compare_exchange_strong(none, error);
  }
  return done;
}

}  // namespace corvane
