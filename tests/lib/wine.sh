# shellcheck shell=bash
# Helpers of the scenarios that run the Windows programs under Wine: a prefix of the scenario's
# own, the driver mzdriver.exe, Windows paths. Source it.
#   MZ_WIN_BIN     the Windows build's programs (mzdriver.exe among them)
#   MZ_WIN_PREFIX  a prepared Wine prefix (tests/windows/prepare-desktop.sh), used read-only

# The Windows programs' windows are on the same X session as the Linux program's.
# shellcheck source=desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

wine() { /usr/lib/wine/wine64 "$@"; }

# winpath PATH: the path as a program under Wine names it, through drive Z:.
winpath() {
    local p=${1//\//\\}
    echo "Z:$p"
}

# Wine in a prefix of its own: the prepared one under an overlay in MZ_WORK_DIR, with a server
# of its own (inside run-in-netns.sh, as root).
start_wine() {
    local dir=$MZ_WORK_DIR/wine
    mkdir -p "$dir/upper" "$dir/work" "$dir/prefix"
    mount -t overlay overlay -o "lowerdir=$MZ_WIN_PREFIX,upperdir=$dir/upper,workdir=$dir/work" \
        "$dir/prefix"
    export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # A persistent server, started before anything whose output is read: Wine's helper
    # processes would otherwise hold the callers' pipes open.
    /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot </dev/null >/dev/null 2>&1
    FAILURE_REPORTS+=(driver_state)
}
stop_wine() {
    [[ -n ${WINEPREFIX:-} ]] || return 0
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    umount "$MZ_WORK_DIR/wine/prefix" 2>/dev/null || true
}

# The driver's own failure is status 3, with its reason. Any other status is Wine's: a driver
# has once ended without a word of its own. The status is said and the command tried once more;
# an action that had in fact been done shows up as the wrong state afterwards.
driver() {
    local status=0
    wine "$MZ_WIN_BIN/mzdriver.exe" "$@" || status=$?
    if [[ $status != 0 && $status != 3 ]]; then
        echo "mzdriver $* ended with status $status, not its own; once more" >&2
        status=0
        wine "$MZ_WIN_BIN/mzdriver.exe" "$@" || status=$?
    fi
    return "$status"
}
expect() { driver "$@" || fail "mzdriver $*"; }
driver_state() { driver state; }

# start_minimised DIR PROGRAM: DIR's copy of PROGRAM started as a shortcut set to run minimised
# starts it, output in program.log; sets PROGRAM_PID.
start_minimised() {
    (cd "$1" && exec /usr/lib/wine/wine64 start.exe /min /wait "$2") </dev/null \
        >"$MZ_WORK_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# Icons docked in trayer's panel by Wine: one XEmbed window each, of explorer.exe.
wine_icons() {
    xwininfo -tree -id "$(tray_panel)" | grep -c '"explorer.exe"' || true
}
