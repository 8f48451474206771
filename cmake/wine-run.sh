#!/bin/sh
# Runs a Windows program under Wine without a display and without asking
# anything: Wine's own messages off, no Mono or Gecko installer. The prefix
# is $WINEPREFIX when set (scripts/test.sh makes a fresh one), else Wine's own.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
exec wine "$@" </dev/null
