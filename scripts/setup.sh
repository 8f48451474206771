#!/usr/bin/env bash
# Installs what building, running and testing Corvane needs on Debian, then
# configures and builds the tree in build/. Safe to run again: it installs
# only what is missing and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libhdf5-dev python3-h5py python3-numpy
  xvfb xauth fonts-ipafont-gothic fonts-noto-cjk
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

preset="${CORVANE_PRESET:-dev}"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
