// Limits on the address space for the tests of memory exhaustion, which
// run in a child process (EXPECT_EXIT) so that the limit ends with it.
#pragma once

// Where no limit can be set, CORVANE_NO_ADDRESS_LIMIT says why, and the
// tests that need one are skipped.
#if defined(_WIN32)
#define CORVANE_NO_ADDRESS_LIMIT "Windows sets no limit on a process's address space"
#elif defined(__SANITIZE_ADDRESS__)
#define CORVANE_NO_ADDRESS_LIMIT "AddressSanitizer reserves more address space than the limit allows"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_NO_ADDRESS_LIMIT "AddressSanitizer reserves more address space than the limit allows"
#endif
#endif

#ifndef CORVANE_NO_ADDRESS_LIMIT
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace corvane::memory_test {

// Limits this process's address space to `bytes`; false when it cannot.
inline bool LimitAddressSpace(uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The address space this process has mapped now; 0 when it cannot be told.
inline uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace corvane::memory_test
#endif
