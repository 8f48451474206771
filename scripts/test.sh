#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --preset dev -j "$(nproc)"
