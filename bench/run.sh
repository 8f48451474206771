#!/usr/bin/env bash
# The benchmark in one command: installs what it needs (Debian packages),
# builds the optimised tree (preset "bench", build/bench), runs the
# micro-benchmarks and the window's timings, the long-table and OMX reads
# (corvane-formats-bench), then the end-to-end comparison with pandas and the
# OD table (`matrix`) checked against numpy, whose Markdown tables go to
# standard output. Not part of the tests.
#   bench/run.sh [--runs N] [--no-micro]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build libbenchmark-dev nlohmann-json3-dev qt6-base-dev libgl-dev libhdf5-dev python3-pandas python3-numpy time)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

micro=1
args=()
for a in "$@"; do
  if [[ $a == --no-micro ]]; then micro=0; else args+=("$a"); fi
done

cmake --preset bench >/dev/null
cmake --build --preset bench --target corvane-report corvane-bench-files corvane-micro-bench corvane-window-bench \
  corvane-formats-bench
if ((micro)); then
  build/bench/bench/corvane-micro-bench >&2
  QT_QPA_PLATFORM=offscreen build/bench/bench/corvane-window-bench >&2
fi
build/bench/bench/corvane-formats-bench --runs 3 >&2 || echo "corvane-formats-bench: a target was missed (above)" >&2
exec /usr/bin/python3 bench/run_e2e.py --build build/bench "${args[@]}"
