// Reading a file off the user-interface thread with a count of the bytes
// read so far, for the progress box of a long read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <QString>

#include "core/formats/read_file.h"
#include "core/platform/byte_source.h"
#include "core/store/read_result.h"

namespace corvane {

// A source that passes every call to `source` and adds the bytes each read
// gives to `count`, which another thread may read at any time.
class CountingByteSource final : public ByteSource {
 public:
  CountingByteSource(const ByteSource& source, std::atomic<uint64_t>& count) : source_(source), count_(count) {}

  uint64_t Size() const override { return source_.Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    const size_t got = source_.ReadAt(offset, buffer, length);
    count_.fetch_add(got, std::memory_order_relaxed);
    return got;
  }
  SystemError ReadError() const override { return source_.ReadError(); }
  bool ChangedSinceOpen() const override { return source_.ChangedSinceOpen(); }

 private:
  const ByteSource& source_;
  std::atomic<uint64_t>& count_;
};

// The read of the file at `path` into `target` that `readSource` makes of
// its bytes, exactly as the reader's own file read, with the bytes counted.
template <typename Target, typename ReadSource>
ReadResult ReadFileCounting(const std::string& path, Target& target, std::atomic<uint64_t>& count,
                            ReadSource readSource) {
  return ReadFromFile(path, target, [&](const ByteSource& source, Target& into) {
    const CountingByteSource counting(source, count);
    return readSource(counting, into);
  });
}

// The text of the progress box: the file's name and size, and the bytes
// read so far. A reader looks at the bytes more than once, so the count
// passes the file's size; it shows that the work goes on, not what is left.
QString ReadProgressText(const QString& fileName, uint64_t fileSize, uint64_t bytesRead);

}  // namespace corvane
