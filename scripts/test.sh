#!/usr/bin/env bash
# Installs what building and testing need, builds Corvane and runs every
# test, headless:
#   1. the whole suite on the dev build;
#   2. the optimised build (compiled only), then the tests of reads shared
#      among threads under ThreadSanitizer (a few test programs only, so this
#      step stays short);
#   3. the Windows build's suite under Wine, and its corvane-report.exe
#      compared with the Linux one byte for byte (scripts/windows_test.sh);
#   4. the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   5. every fuzz target for a bounded time (CORVANE_FUZZ_SECONDS, 60 each).
# CORVANE_QUICK=1 stops after step 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== dev suite"
ctest --preset dev -j "$jobs"
[ "${CORVANE_QUICK:-0}" = 1 ] && exit 0

# The optimised build compiles with other warnings than the dev one (gcc's
# restrict and overflow checks look through inlined code), and the benchmark
# builds with it.
echo "== optimised build"
cmake --preset release
cmake --build --preset release -j "$jobs"

echo "== shared reads under ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

echo "== Windows suite under Wine"
CORVANE_JOBS="$jobs" scripts/windows_test.sh

echo "== sanitizer suite (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== bounded fuzz runs"
scripts/fuzz.sh "${CORVANE_FUZZ_SECONDS:-60}"
