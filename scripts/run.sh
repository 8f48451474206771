#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/dev/window/corvane "$@"
