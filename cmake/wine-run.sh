#!/bin/sh
# Runs a Windows program under Wine without a display and without asking
# anything: Wine's own messages off, no Mono or Gecko installer. The prefix
# is $WINEPREFIX when set (scripts/test.sh makes a fresh one), else Wine's own.
#
# Under load Wine now and then fails to start a program at all: it exits
# with an error having written nothing. Every program run here writes
# something when it has run (a test its results, corvane-report its output
# or its message), so a run that fails in silence is tried again, up to
# three times; what a program writes is passed on as it was.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
out=$(mktemp "${TMPDIR:-/tmp}/corvane-wine-out-XXXXXX") || exit 125
err=$(mktemp "${TMPDIR:-/tmp}/corvane-wine-err-XXXXXX") || { rm -f "$out"; exit 125; }
trap 'rm -f "$out" "$err"' EXIT
attempt=1
while :; do
  wine "$@" </dev/null >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -ge 3 ]; then
    break
  fi
  attempt=$((attempt + 1))
  sleep 1
done
cat "$out"
cat "$err" >&2
exit "$status"
