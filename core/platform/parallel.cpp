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
void AssignZerosOf(ValueArray<Number>& numbers, size_t count, int threads) {
  ValueArray<Number>().swap(numbers);
  const size_t bytes = count * sizeof(Number);
  if (bytes < kManyBytes) {
    numbers.assign(count, 0);
    return;
  }
  // Fresh storage of the size wanted, sized without a write, then a slice
  // at a time on every thread: the system brings its pages in (faster than
  // a page fault at each first write), then the slice gets its zeros.
  // Slices of whole pages' worth, four per thread.
  numbers.resize(count);
  const size_t perPage = std::max<size_t>(4096 / sizeof(Number), 1);
  const size_t workers = static_cast<size_t>(std::max(threads, 1));
  const size_t slice = std::max(perPage, (count / (workers * 4) + perPage - 1) / perPage * perPage);
  Number* const values = numbers.data();
  RunTasks(threads, (count + slice - 1) / slice, [&](size_t, size_t i) {
    const size_t from = slice * i;
    const size_t length = std::min(slice, count - from);
    platform::PrefaultWritable(values + from, length * sizeof(Number), 1);
    std::fill_n(values + from, length, Number{0});
  });
}

template <typename Array>
void ReleaseNumbersOf(Array& numbers, int threads) {
  const size_t bytes = numbers.size() * sizeof(numbers[0]);
  if (bytes >= kManyBytes) platform::DiscardPages(numbers.data(), bytes, threads);
  Array().swap(numbers);
}

}  // namespace

void AssignZeros(ValueArray<int32_t>& numbers, size_t count, int threads) { AssignZerosOf(numbers, count, threads); }
void AssignZeros(ValueArray<int64_t>& numbers, size_t count, int threads) { AssignZerosOf(numbers, count, threads); }
void ReleaseNumbers(ValueArray<int32_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }
void ReleaseNumbers(ValueArray<int64_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }
void ReleaseNumbers(std::vector<int32_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }
void ReleaseNumbers(std::vector<int64_t>& numbers, int threads) { ReleaseNumbersOf(numbers, threads); }

}  // namespace corvane
