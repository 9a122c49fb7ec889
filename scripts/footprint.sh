#!/usr/bin/env bash
# Reports what the program costs on a desktop, next to the smallest program with a window and a
# tray icon built the same way, all in one private session (see tests/lib/run-in-netns.sh):
#   - Linux: MonitorZelnor next to minimal_tray (Qt);
#   - Windows, under Wine: MonitorZelnor.exe next to minimal_tray_win.exe (bench/win32), when
#     the Windows tree is built.
# For each: resident memory (VmRSS; under Wine the process's working set) after start-up and
# after the idle time, CPU time and wakeups (context switches of all its threads) over two idle
# minutes after start-up, and the ratio to the baseline. Meanwhile the Linux short-tick build
# runs 100 activity tests against the simulated service; its memory afterwards is shown too.
#
#   scripts/footprint.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
#     BUILD_DIR          a Release build of the Qt program (default build/release)
#     WINDOWS_BUILD_DIR  a Release Windows tree (default build/windows-release, as
#                        scripts/windows/package.sh builds it) with the targets MonitorZelnor,
#                        minimal_tray_win, mz_encipher_win and mzdriver
# A few minutes. The measuring runs inside the private session: tests/gui/footprint-session.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly root

build=$(cd "${1:-$root/build/release}" && pwd)
find_binary() {
    local found
    found=$(find "$build" -name "$1" -type f -perm -u+x -print -quit)
    [[ -n $found ]] || {
        echo "footprint: $1 not found under $build; build it first" >&2
        exit 1
    }
    echo "$found"
}
MZ_PROGRAM_REAL=$(find_binary MonitorZelnor)
MZ_PROGRAM_FAST=$(find_binary MonitorZelnorFastTick)
MZ_MINIMAL_TRAY=$(find_binary minimal_tray)
MZ_ENCIPHER=$(find_binary mz_encipher)
MZ_SIM=$(find_binary zelnor_sim)
export MZ_PROGRAM_REAL MZ_PROGRAM_FAST MZ_MINIMAL_TRAY MZ_ENCIPHER MZ_SIM

windows=${2:-$root/build/windows-release}
MZ_WIN_BIN=""
if [[ -d $windows/bin ]]; then
    windows=$(cd "$windows" && pwd)
    MZ_WIN_BIN=$windows/bin
    for program in MonitorZelnor.exe minimal_tray_win.exe mz_encipher_win.exe mzdriver.exe; do
        [[ -f $MZ_WIN_BIN/$program ]] || {
            echo "footprint: $MZ_WIN_BIN/$program is missing; build it first" >&2
            exit 1
        }
    done
    # The prefix the Windows front-end tests prepare, used read-only through an overlay.
    "$root/tests/windows/prepare-desktop.sh" "$windows"
    export MZ_WIN_PREFIX=$windows/wine-frontend
else
    echo "footprint: no Windows tree at $windows: measuring Linux only" >&2
fi
export MZ_WIN_BIN MZ_TEST_SECONDS=900
exec "$root/tests/lib/run-in-netns.sh" "$root/tests/gui/footprint-session.sh"
