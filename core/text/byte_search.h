// The readers' search for one byte in a run of bytes: every line and field
// search goes through it.
//
// A mingw-w64 build does not take the C library's memchr, which it would
// import from msvcrt.dll: Wine's looks at one byte at a time, which made
// reading under Wine several times slower than on Linux. There the search
// goes sixteen bytes at a time with SSE2, which every x86-64 processor has,
// with aligned loads only, so that no byte outside [s, s + n) is looked at.
// Everywhere else (and for the rest of such a program) memchr is the C
// library's own.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__MINGW32__) && defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>
#endif

namespace corvane {

// The first `byte` in [s, s + n), or null.
inline const char* FindByte(const char* s, char byte, size_t n) {
#if defined(__MINGW32__) && defined(__SSE2__)
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const auto wanted = static_cast<unsigned char>(byte);
  for (; n > 0 && (reinterpret_cast<uintptr_t>(p) & 15) != 0; ++p, --n) {
    if (*p == wanted) return reinterpret_cast<const char*>(p);
  }
  const __m128i needle = _mm_set1_epi8(byte);
  for (; n >= 16; p += 16, n -= 16) {
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p)), needle));
    if (hits != 0) return reinterpret_cast<const char*>(p + __builtin_ctz(static_cast<unsigned>(hits)));
  }
  for (; n > 0; ++p, --n) {
    if (*p == wanted) return reinterpret_cast<const char*>(p);
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(s, static_cast<unsigned char>(byte), n));
#endif
}

}  // namespace corvane
