// Where the bytes of an input come from: a file opened read-only, or bytes
// already in memory, read at offsets.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/platform.h"
#include "core/platform/system_error.h"

namespace corvane {

// Random access to the bytes of one input, read-only. A file is opened once
// and read at offsets, so a file that shrinks while it is read gives a short
// read rather than a fault; its size is the one it had when it was opened.
//
// Concurrency: a read shares one source among its threads, so ReadAt and
// ReadError may be called from several threads at once, and every
// implementation (the test fakes too) must allow that.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to `length` bytes from `offset` and gives how many it copied;
  // fewer than asked only at the end of the input or on a read error.
  virtual size_t ReadAt(uint64_t offset, char* buffer, size_t length) const = 0;
  // The first read error met; no error while there is none.
  virtual SystemError ReadError() const { return SystemError(); }
  // True when the input has been changed since it was opened, so that
  // reads made at different times may not fit together.
  virtual bool ChangedSinceOpen() const { return false; }
  // Told by a reader as it starts pass `pass` (from 0) of the `passes` it
  // makes over the bytes, so that a source that counts what is read can
  // give the share of the whole read. Passes run one after another.
  virtual void BeginPass(int pass, int passes) const {
    (void)pass;
    (void)passes;
  }
};

// Bytes that are already in memory; they must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override;

 private:
  std::string_view bytes_;
};

// A regular file opened read-only.
class FileByteSource final : public ByteSource {
 public:
  // Opens `path` (UTF-8); on failure gives null and sets `error`.
  static std::unique_ptr<FileByteSource> Open(const std::string& path, SystemError& error);

  uint64_t Size() const override { return file_->OpenedStamp().Size; }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override;
  SystemError ReadError() const override { return readError_.load(); }
  // Compares the file's size and modification time with those it had when
  // it was opened.
  bool ChangedSinceOpen() const override;

 private:
  explicit FileByteSource(std::unique_ptr<platform::ReadOnlyFile> file) : file_(std::move(file)) {}
  std::unique_ptr<platform::ReadOnlyFile> file_;
  // Written by ReadAt on any thread: the first error stays.
  mutable std::atomic<SystemError> readError_{SystemError()};
};

// A source that passes every call to `source` until `stop` is set; from
// then on every read gives nothing and ReadError gives ECANCELED, so that
// a reader ends at its next read as it ends at a read error: between the
// blocks of a chunk, and before it sizes a store after a pass. `stop` may
// be set from any thread at any time.
class StoppableByteSource final : public ByteSource {
 public:
  StoppableByteSource(const ByteSource& source, const std::atomic<bool>& stop) : source_(source), stop_(stop) {}

  uint64_t Size() const override { return source_.Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    return Stopped() ? 0 : source_.ReadAt(offset, buffer, length);
  }
  SystemError ReadError() const override { return Stopped() ? SystemError::FromErrno(ECANCELED) : source_.ReadError(); }
  bool ChangedSinceOpen() const override { return source_.ChangedSinceOpen(); }
  void BeginPass(int pass, int passes) const override { source_.BeginPass(pass, passes); }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

 private:
  const ByteSource& source_;
  const std::atomic<bool>& stop_;
};

}  // namespace corvane
