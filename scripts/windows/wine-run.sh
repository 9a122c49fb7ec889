#!/usr/bin/env bash
# Runs a Windows program under Wine in the Windows lane's private prefix (build/wine-prefix
# unless WINEPREFIX is set), quietly. CMake uses it as the emulator for cross-built programs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# CTest lists a test program's tests by running it once, and a test list that fails is never
# asked again. Now and then Wine fails to start a program at all (no output, a failure within
# milliseconds), so a listing, which changes nothing, is tried up to three times.
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  for _ in 1 2; do
    if listing=$(/usr/lib/wine/wine64 "$@"); then
      printf '%s\n' "$listing"
      exit 0
    fi
    sleep 1
  done
fi
exec /usr/lib/wine/wine64 "$@"
