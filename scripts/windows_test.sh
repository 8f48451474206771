#!/usr/bin/env bash
# The Windows build, checked under Wine: cross-builds the "windows" preset
# (build/windows), runs its test suite, then compares what corvane-report.exe
# writes with the Linux build's corvane-report (build/dev, which must be
# built) on the samples and on generated files, byte for byte.
# Runs in a fresh Wine prefix in a temporary folder, removed afterwards;
# Wine needs no display for console programs and is told never to ask.
# With the Qt for Windows in its cache (scripts/build_qt_windows.sh) the
# window and its tests are built and run too (offscreen), and a few of them
# last on the windows platform plugin on an Xvfb of the script's own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CORVANE_JOBS:-$(nproc)}"

# No Mono or Gecko installer, and no debugger: a test that crashes ends
# rather than waiting in winedbg.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
WINEPREFIX=""
wine_log="$(mktemp "${TMPDIR:-/tmp}/corvane-wine-log-XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$wine_log"
}
trap cleanup EXIT
# The prefix is made, then its server is started again to stay until the
# end (only a new server can be told so), and its services with it, with
# nowhere to write: a service started later by a test would inherit and
# hold open the pipe that test's output is read from, and each program
# would pay for the server's start again.
start_wine() {
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine-XXXXXX")"
  export WINEPREFIX
  wineboot -i </dev/null >"$wine_log" 2>&1 &&
    wineserver -w >>"$wine_log" 2>&1 &&
    wineserver -p >>"$wine_log" 2>&1 &&
    wineboot </dev/null >>"$wine_log" 2>&1
}
# Making a prefix has now and then failed at once with nothing said: it
# is tried three times, each in a new prefix, and what Wine wrote is shown.
wine_ready=0
for attempt in 1 2 3; do
  if start_wine; then
    wine_ready=1
    break
  else
    status=$?
  fi
  echo "Wine could not make its prefix (attempt $attempt, exit $status):"
  sed 's/^/  /' "$wine_log"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  WINEPREFIX=""
  sleep 5
done

# The window's tests: Wine's null display driver (no X server is needed), and
# the fonts of the offscreen platform plugin, which reads its font folder
# from QT_QPA_FONTDIR; Wine passes no QT_ variable from Unix, so it is set in
# the prefix: a folder of links to the build machine's Japanese fonts.
if [ "$wine_ready" = 1 ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  mkdir -p "$WINEPREFIX/qt-fonts"
  if command -v fc-list >/dev/null; then
    fc-list :lang=ja file | sed 's/: *$//' | while read -r font; do ln -sf "$font" "$WINEPREFIX/qt-fonts/"; done
  fi
  wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "Z:${WINEPREFIX//\//\\}\\qt-fonts" /f </dev/null >/dev/null 2>&1
fi

# Test programs list their tests under Wine as they are built; without
# Wine they are listed only when ctest runs them, which it then does not.
if [ "$wine_ready" = 1 ]; then discovery=POST_BUILD; else discovery=PRE_TEST; fi
cmake --preset windows -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE="$discovery"
cmake --build --preset windows -j "$jobs"
if [ "$wine_ready" != 1 ]; then
  # The cross build above still has to compile and link; only running it
  # needs Wine.
  echo "Wine does not start on this machine: the Windows build is built but its suite is NOT run."
  exit 0
fi
# Under Wine a program now and then fails to start when many start at
# once (exit -1 with nothing written); the preset runs a failed test up to
# three times, so that only what fails every time fails the suite.
ctest --preset windows -j "$jobs" -LE desktop
/usr/bin/python3 scripts/windows_compare.py --linux build/dev/cli/corvane-report \
  --windows build/windows/cli/corvane-report.exe --jobs "$jobs"

# The window's few tests on the system's own platform plugin (built with the
# window) need a display: an X server of their own and Wine's X11 driver in
# place of the null one. The Wine server is started again so that its
# desktop takes the new driver; the tests run one at a time, since they
# share the clipboard.
if ctest --preset windows -N -L desktop | grep -q 'Total Tests: [1-9]'; then
  if ! command -v Xvfb >/dev/null; then
    echo "No Xvfb: the window's tests on the windows platform plugin are NOT run."
    exit 0
  fi
  echo "== the window on the windows platform plugin, on an X server"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$wine_log" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$wine_log" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$wine_log")"
  # The old server is waited for before the change, and the new setting
  # written out (the server ends) before the persistent one starts: a change
  # made while a server ends is lost.
  wineserver -k
  wineserver -w
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
  wineserver -w
  wineserver -p
  wineboot </dev/null >/dev/null 2>&1
  if ! wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics </dev/null 2>/dev/null | grep -q x11; then
    echo "Wine did not take its X11 driver: the window's tests on the windows platform plugin cannot run."
    exit 1
  fi
  ctest --preset windows -L desktop
fi
