#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs every test, headless:
#   1. the whole suite on the dev build;
#   2. the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. every fuzz target for a bounded time (CORVANE_FUZZ_SECONDS, 60 each).
# CORVANE_QUICK=1 stops after step 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== dev suite"
ctest --preset dev -j "$jobs"
[ "${CORVANE_QUICK:-0}" = 1 ] && exit 0

echo "== sanitizer suite (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== bounded fuzz runs"
scripts/fuzz.sh "${CORVANE_FUZZ_SECONDS:-60}"
