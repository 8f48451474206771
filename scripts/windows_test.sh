#!/usr/bin/env bash
# The Windows build, checked under Wine: cross-builds the "windows" preset
# (build/windows), runs its test suite, then compares what corvane-report.exe
# writes with the Linux build's corvane-report (build/dev, which must be
# built) on the samples and on generated files, byte for byte.
# Runs in a fresh Wine prefix in a temporary folder, removed afterwards;
# Wine needs no display for console programs and is told never to ask.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CORVANE_JOBS:-$(nproc)}"

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine-XXXXXX")"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
/usr/bin/python3 scripts/windows_compare.py --linux build/dev/cli/corvane-report \
  --windows build/windows/cli/corvane-report.exe --jobs "$jobs"
