#!/usr/bin/env bash
# Starts the built window (build/PRESET/window/corvane, the preset that
# scripts/setup.sh built: CORVANE_PRESET, default dev) with the given
# arguments, or, on a machine without a display, says so and how to use
# corvane-report instead, and exits 1. A platform chosen in QT_QPA_PLATFORM
# (offscreen, vnc, …) is taken as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build/${CORVANE_PRESET:-dev}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<TEXT
画面がないため（DISPLAY も WAYLAND_DISPLAY も設定されていません）、Corvane の
ウィンドウを起動できません。ビルドは済んでいます。画面なしでは、同じ読み込みと
集計をコマンドラインの corvane-report で行えます:
  $build/cli/corvane-report report --od samples/od_sample.csv \\
      --groups samples/groups_sample.csv --origin-zone 中央区 --dest-group 北東部
  $build/cli/corvane-report --help    （使い方の説明）

There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
Corvane window cannot start. The build is done. Without a display, the
command-line tool corvane-report reads the same files and makes the same
reports:
  $build/cli/corvane-report report --od samples/od_sample.csv \\
      --groups samples/groups_sample.csv --origin-zone 中央区 --dest-group 北東部
  $build/cli/corvane-report --help    (every option explained)
TEXT
  exit 1
fi
exec "$build/window/corvane" "$@"
