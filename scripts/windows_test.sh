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
# The prefix is made, then its server is started again to stay until the
# end (only a new server can be told so), and its services with it, with
# nowhere to write: a service started later by a test would inherit and
# hold open the pipe that test's output is read from, and each program
# would pay for the server's start again.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p
wineboot </dev/null >/dev/null 2>&1

cmake --preset windows
cmake --build --preset windows -j "$jobs"
# Under Wine a program now and then fails to start when many start at
# once (exit -1 with nothing written); the preset runs a failed test up to
# three times, so that only what fails every time fails the suite.
ctest --preset windows -j "$jobs"
/usr/bin/python3 scripts/windows_compare.py --linux build/dev/cli/corvane-report \
  --windows build/windows/cli/corvane-report.exe --jobs "$jobs"
