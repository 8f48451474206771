#!/usr/bin/env bash
# Installs what building and running need, builds Corvane and starts its
# window; without a display it stops after the build and points to
# corvane-report (scripts/start_window.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec scripts/start_window.sh "$@"
