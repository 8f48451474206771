#!/usr/bin/env bash
# Installs what Corvane needs on Debian, then configures and builds the tree
# in build/ (preset CORVANE_PRESET, default dev, with CORVANE_JOBS jobs,
# default one per core). Safe to run again: it installs only what is missing
# and rebuilds only what changed.
#   scripts/setup.sh           what building and running need (scripts/run.sh)
#   scripts/setup.sh --test    that and what only testing needs (scripts/test.sh)
# A package belongs in exactly one of the two lists below.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running: compiler and build tools, Qt with its Japanese
# texts, JSON for corvane-report, HDF5 for OMX files and libxlsxwriter for
# Excel workbooks (both found through pkg-config), GDAL for the map's zone
# files and Qt's Svg for its SVG pictures, OpenSSL's libcrypto for
# the SHA-256 of input files, ICU for Unicode normalisation, XCB for asking X11 whether a
# clipboard manager runs, Japanese fonts, and the desktop's opener that
# 「中身を見る」 and 「解説」 hand files to.
run_packages=(
  build-essential cmake ninja-build pkg-config libicu-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n libxcb1-dev
  nlohmann-json3-dev libhdf5-dev libxlsxwriter-dev libssl-dev libgdal-dev qt6-svg-dev
  fonts-ipafont-gothic fonts-noto-cjk
  xdg-utils
)

# Testing only: GoogleTest, Google Benchmark, a display server and a window
# manager (openbox, so that frames and placement are as on a desktop) for
# checking the window, Python for the scripts' own tests, h5py (an OMX
# implementation of others' to test against), GDAL's tools (ogr2ogr makes the
# zone fixtures), openpyxl and LibreOffice's
# Calc (others' readers of the workbooks we write), clang with its sanitizer
# and fuzzing runtimes and LLVM's symbolizer for their stack traces, and for
# the Windows build the mingw-w64 compiler (the posix thread model),
# GoogleTest's sources to build for it and Wine (Debian 12: the command
# `wine`, which starts wine64) to run its tests.
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xauth openbox
  python3 python3-h5py python3-numpy python3-openpyxl libreoffice-calc-nogui gdal-bin
  clang-14 libclang-rt-14-dev llvm-14
  g++-mingw-w64-x86-64-posix googletest wine wine64
)

with_tests=0
for arg in "$@"; do
  case "$arg" in
    --test) with_tests=1 ;;
    *) echo "setup.sh: unknown option: $arg (use --test)" >&2; exit 2 ;;
  esac
done

packages=("${run_packages[@]}")
[ "$with_tests" = 1 ] && packages+=("${test_packages[@]}")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  # sudo drops the environment, so the setting goes through env; another
  # apt run holding the lock is waited for rather than failed on.
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -eq 0 ] || apt=(sudo "${apt[@]}")
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The tests are built when testing, and also where GoogleTest is already
# installed, so that starting the window never drops them from a tree.
tests=OFF
if [ "$with_tests" = 1 ] || installed libgtest-dev; then tests=ON; fi

preset="${CORVANE_PRESET:-dev}"
cmake --preset "$preset" -DCORVANE_BUILD_TESTS="$tests"
cmake --build --preset "$preset" -j "${CORVANE_JOBS:-$(nproc)}"
