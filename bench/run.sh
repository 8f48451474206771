#!/usr/bin/env bash
# The benchmark in one command: installs what it needs (Debian packages),
# builds the optimised tree (preset "bench", build/bench), runs the
# micro-benchmarks and the window's timings, the long-table and OMX reads
# (corvane-formats-bench), then the end-to-end comparison with pandas and the
# OD table (`matrix`) checked against numpy, the 187 MB file read with runs
# 3 s apart, and the group table against Polars and DuckDB (npm packages
# pinned in bench/peers, installed there by this script), whose Markdown
# tables go to standard output. With --windows it also builds the "windows" preset and
# times its corvane-report.exe under Wine against the Linux build on the
# 187 MB file (bench/windows_read.py). Not part of the tests.
#   bench/run.sh [--runs N] [--no-micro] [--windows]
set -euo pipefail
cd "$(dirname "$0")/.."

micro=1
windows=0
args=()
for a in "$@"; do
  case "$a" in
    --no-micro) micro=0 ;;
    --windows) windows=1 ;;
    *) args+=("$a") ;;
  esac
done

packages=(build-essential cmake ninja-build libbenchmark-dev nlohmann-json3-dev qt6-base-dev libgl-dev libhdf5-dev libxlsxwriter-dev libssl-dev libgdal-dev qt6-svg-dev python3-pandas python3-numpy time nodejs)
((windows)) && packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Polars and DuckDB, exactly as bench/peers/package-lock.json pins them.
command -v npm >/dev/null || { sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo; $sudo apt-get install -y --no-install-recommends npm; }
npm ci --prefix bench/peers --no-audit --no-fund --loglevel=error >&2

cmake --preset bench >/dev/null
cmake --build --preset bench --target corvane-report corvane-bench-files corvane-micro-bench corvane-window-bench \
  corvane-formats-bench corvane-map-bench
if ((micro)); then
  build/bench/bench/corvane-micro-bench >&2
  QT_QPA_PLATFORM=offscreen build/bench/bench/corvane-window-bench >&2
  QT_QPA_PLATFORM=offscreen build/bench/bench/corvane-map-bench >&2
fi
build/bench/bench/corvane-formats-bench --runs 3 >&2 || echo "corvane-formats-bench: a target was missed (above)" >&2
/usr/bin/python3 bench/run_e2e.py --build build/bench "${args[@]}"
if ((windows)); then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target corvane-report
  files="$(mktemp -d)"
  trap 'rm -rf "$files"' EXIT
  build/bench/bench/corvane-bench-files "$files"
  /usr/bin/python3 bench/windows_read.py --linux build/bench/cli/corvane-report \
    --windows build/windows/cli/corvane-report.exe --files "$files"
fi
