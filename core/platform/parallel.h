// Work split across threads inside one operation. The threads are started
// and joined within the call, so the caller sees the whole result at once
// and nothing runs after it returns.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/platform/value_array.h"

namespace corvane {

// The thread count for work split across threads: the CORVANE_THREADS
// environment variable when it holds a positive number, else one per
// processor that the process may run on (its CPU affinity).
int DefaultThreadCount();

// The most threads any operation starts.
inline constexpr int kMaxThreads = 256;

// How many workers RunTasks(threads, count, ...) uses, never below one:
// the size of a caller's per-worker scratch space.
inline size_t TaskWorkers(int threads, size_t count) {
  return std::max<size_t>(std::min(static_cast<size_t>(std::max(threads, 1)), count), 1);
}

// Runs task(worker, index) for every index below `count` on up to
// `threads` threads, the caller's among them, all joined before it returns.
// `worker` (below TaskWorkers(threads, count)) lets a task keep scratch
// space per thread. The first exception a task throws is thrown again after
// the join.
template <typename Task>
void RunTasks(int threads, size_t count, Task task) {
  const size_t workers = TaskWorkers(threads, count);
  if (workers <= 1) {
    for (size_t i = 0; i < count; ++i) task(size_t{0}, i);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&](size_t worker) {
    try {
      for (size_t i = next.fetch_add(1); i < count && !failed.load(std::memory_order_relaxed); i = next.fetch_add(1)) {
        task(worker, i);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers - 1);
  for (size_t w = 1; w < workers; ++w) {
    try {
      pool.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;  // fewer threads do the same work
    } catch (const std::bad_alloc&) {
      break;  // the new thread's state did not fit: the same, and the started ones are still joined
    }
  }
  work(0);
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Sizes `numbers` to `count` zeros. Fresh memory costs most at its first
// touch, when the system clears each page; for a large array the pages are
// brought in and given their zeros by all threads at once.
void AssignZeros(ValueArray<int32_t>& numbers, size_t count, int threads);
void AssignZeros(ValueArray<int64_t>& numbers, size_t count, int threads);

// Empties `numbers` and frees its storage. The system takes back the pages
// of a large array on `threads` threads at once before it is freed, which
// would give them back on one.
void ReleaseNumbers(ValueArray<int32_t>& numbers, int threads);
void ReleaseNumbers(ValueArray<int64_t>& numbers, int threads);
void ReleaseNumbers(std::vector<int32_t>& numbers, int threads);
void ReleaseNumbers(std::vector<int64_t>& numbers, int threads);

// The whole pages inside [begin, begin + bytes), cut into page-aligned
// slices, four per thread so that a slow one holds up less: runs
// task(from, length) for every slice on up to `threads` threads.
template <typename Task>
void RunOnPageSlices(void* begin, size_t bytes, int threads, Task task) {
  constexpr uintptr_t kPage = 4096;
  const auto first = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(kPage - 1);
  if (end <= first) return;
  const int workers = std::max(threads, 1);
  const uintptr_t slice =
      std::max(kPage, ((end - first) / static_cast<uintptr_t>(workers * 4) + kPage - 1) & ~(kPage - 1));
  const size_t slices = static_cast<size_t>((end - first + slice - 1) / slice);
  RunTasks(workers, slices, [&](size_t, size_t i) {
    const uintptr_t from = first + slice * i;
    task(reinterpret_cast<char*>(from), static_cast<size_t>(std::min(slice, end - from)));
  });
}

}  // namespace corvane
