#include "core/platform/parallel.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/platform/platform.h"

namespace corvane {

int DefaultThreadCount() {
  if (const char* text = std::getenv("CORVANE_THREADS")) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc() && stop == end && value > 0) return std::min(value, kMaxThreads);
  }
  return std::min(platform::UsableProcessorCount(), kMaxThreads);
}

namespace {

// An array this large has its pages brought in and given back on every
// thread; below it one thread does as well.
constexpr size_t kManyBytes = size_t{8} << 20;

template <typename Number>
void AssignZerosOf(std::vector<Number>& numbers, size_t count, int threads) {
  // Fresh storage of the size wanted, which the system brings in without
  // anything written into it; only then does the vector fill it.
  std::vector<Number>().swap(numbers);
  numbers.reserve(count);
  const size_t bytes = count * sizeof(Number);
  if (bytes >= kManyBytes) platform::PrefaultWritable(numbers.data(), bytes, threads);
  numbers.assign(count, 0);
}

template <typename Number>
void ReleaseNumbersOf(std::vector<Number>& numbers, int threads) {
  const size_t bytes = numbers.size() * sizeof(Number);
  if (bytes >= kManyBytes) platform::DiscardPages(numbers.data(), bytes, threads);
  std::vector<Number>().swap(numbers);
}

}  // namespace

void AssignZeros(std::vector<int32_t>& numbers, size_t count, int threads) { AssignZerosOf(numbers, count, threads); }
void AssignZeros(std::vector<int64_t>& numbers, size_t count, int threads) { AssignZerosOf(numbers, count, threads); }
void ReleaseNumbers(std::vector<int32_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }
void ReleaseNumbers(std::vector<int64_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }

}  // namespace corvane
