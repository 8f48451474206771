/*
 * Chooses a thread count of at most kMaxThreads, from the environment or else from the cores.
 */
#include "parallel.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace corvane {

int DefaultThreadCount() {
  if (const char* text = std::getenv("CORVANE_THREADS")) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // Text such as "8x", "0" or a number too big for int falls through to the core count.
    if (error == std::errc() && stop == end && value > 0) return std::min(value, kMaxThreads);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : std::min(static_cast<int>(cores), kMaxThreads);
}

}  // namespace corvane
