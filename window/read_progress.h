// Reading a file off the user-interface thread with a count of what has
// been read so far, for the progress box of a long read.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include <QString>

#include "core/formats/read_file.h"
#include "core/platform/byte_source.h"
#include "core/store/read_result.h"
#include "platform.h"

namespace corvane {

// What a read has done so far: counted on the reader's threads, looked at
// from another at any time.
class ReadCount {
 public:
  void Add(uint64_t bytes) { passBytes_.fetch_add(bytes, std::memory_order_relaxed); }
  // A reader's passes run one after another: each starts its count afresh.
  void BeginPass(int pass, int passes) {
    passBytes_.store(0, std::memory_order_relaxed);
    pass_.store(pass, std::memory_order_relaxed);
    passes_.store(passes, std::memory_order_relaxed);
  }
  // The read is over: the whole is done, whatever its last pass read.
  void Finish() {
    const int passes = std::max(passes_.load(std::memory_order_relaxed), 1);
    passes_.store(passes, std::memory_order_relaxed);
    pass_.store(passes, std::memory_order_relaxed);
  }
  // The share of the whole read that is done, 0 to 100, for a file of
  // `size` bytes: the passes before this one, and of this one the bytes
  // read against the size (a pass may read a few bytes twice, and may stop
  // early; it counts at most whole). −1 while the reader has told of no pass.
  int Percent(uint64_t size) const;

 private:
  std::atomic<uint64_t> passBytes_{0};
  std::atomic<int> pass_{0};
  std::atomic<int> passes_{0};
};

// A source that passes every call to `source` and tells `count` of every
// read and every pass, which another thread may look at any time.
class CountingByteSource final : public ByteSource {
 public:
  CountingByteSource(const ByteSource& source, ReadCount& count) : source_(source), count_(count) {}

  uint64_t Size() const override { return source_.Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t length) const override {
    const size_t got = source_.ReadAt(offset, buffer, length);
    count_.Add(got);
    return got;
  }
  SystemError ReadError() const override { return source_.ReadError(); }
  bool ChangedSinceOpen() const override { return source_.ChangedSinceOpen(); }
  void BeginPass(int pass, int passes) const override {
    count_.BeginPass(pass, passes);
    source_.BeginPass(pass, passes);
  }

 private:
  const ByteSource& source_;
  ReadCount& count_;
};

// The read of the file at `path` into `target` that `readSource` makes of
// its bytes, exactly as the reader's own file read, with the bytes counted;
// Stopped, with `target` empty, when `stop` is given and set before it ends.
template <typename Target, typename ReadSource>
ReadResult ReadFileCounting(const std::string& path, Target& target, ReadCount& count, ReadSource readSource,
                            const std::atomic<bool>* stop = nullptr) {
  return ReadFromFile(
      path, target,
      [&](const ByteSource& source, Target& into) {
        const CountingByteSource counting(source, count);
        ReadResult result = readSource(counting, into);
        count.Finish();
        return result;
      },
      stop);
}

// What the progress box shows: the file's name and size, and the share of
// the read that is done.
WorkProgress ReadProgress(const QString& fileName, uint64_t fileSize, const ReadCount& count);

}  // namespace corvane
