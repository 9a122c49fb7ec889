# shellcheck shell=bash
# What every scenario script shares, whatever it drives: failing with what helps to see why,
# steps, waits, the private database, the program folder with its settings, and the program's
# start and end. Source it; the other files of tests/lib source it themselves. Inside
# run-in-netns.sh the scripts get DISPLAY, MZ_DB_DIR and MZ_WORK_DIR.
#   MZ_ENCIPHER  the build's mz_encipher (mz_encipher_win.exe in a Windows build)

# Sourced by several helper files of one script: once is enough.
[[ -z ${MZ_ROOT:-} ]] || return 0
MZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly MZ_ROOT
# shellcheck source=../../scripts/lib/process.sh
source "$MZ_ROOT/scripts/lib/process.sh"

# shellcheck disable=SC2034 # used by the scripts that source this file
readonly MZ_CAPTION='Monitor Zelnor 1.0.0'
# The account of the tests' sistema_tervo.ini; a scenario may give another for one call.
MZ_DB_USER=mzuser MZ_DB_PASSWORD=mz-Test-Pw1

# Functions that tell more about a failure, each kind of scenario adding its own.
FAILURE_REPORTS=()

fail() {
    echo "FAIL: $*" >&2
    local report
    for report in "${FAILURE_REPORTS[@]}"; do
        "$report" >&2 || true
    done
    if [[ -n ${MZ_WORK_DIR:-} && -s $MZ_WORK_DIR/program.log ]]; then
        echo "program output:" >&2
        tail -n 40 "$MZ_WORK_DIR/program.log" >&2
    fi
    exit 1
}

step() { echo "--- $*"; }

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails the test with WHAT.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    wait_for "$seconds" "$@" || fail "$what (waited $seconds s)"
}

sql() { "$MZ_ROOT/scripts/private-mariadb.sh" sql "$MZ_DB_DIR" "$1"; }

# encipher PASSWORD: the password as sistema_tervo.ini keeps it.
encipher() {
    if [[ $MZ_ENCIPHER == *.exe ]]; then
        /usr/lib/wine/wine64 "$MZ_ENCIPHER" "$1" | tr -d '\r'
    else
        "$MZ_ENCIPHER" "$1"
    fi
}

# write_settings DIR [LINES...]: sistema_tervo.ini in DIR, reaching the private database with
# the account MZ_DB_USER and MZ_DB_PASSWORD; further lines are added to the file.
write_settings() {
    local dir=$1 password line
    shift
    password=$(encipher "$MZ_DB_PASSWORD")
    {
        printf '[ip]\r\nlocal=127.0.0.1\r\ndatabase=gerente\r\nusuario=%s\r\nsenha=%s\r\n' \
            "$MZ_DB_USER" "$password"
        for line in "$@"; do
            printf '%s\r\n' "$line"
        done
    } >"$dir/sistema_tervo.ini"
}

# make_program_dir DIR PROGRAM [LINES...]: the program file PROGRAM copied into DIR (it reads its
# settings files next to itself; a Windows program takes its libmariadb.dll along) with a
# sistema_tervo.ini that reaches the private database; further lines are added to the file.
make_program_dir() {
    local dir=$1 program=$2
    shift 2
    mkdir -p "$dir"
    cp "$program" "$dir/"
    [[ $program != *.exe ]] || cp "$(dirname "$program")/libmariadb.dll" "$dir/"
    write_settings "$dir" "$@"
}

# start_program DIR PROGRAM [CWD]: the copy of PROGRAM (a file name, or the path it was copied
# from) in DIR, run from CWD (DIR when not given; a Windows program always runs from DIR) with
# its output in program.log; sets PROGRAM_PID.
start_program() {
    local dir=$1 name cwd=${3:-$1}
    name=$(basename "$2")
    mkdir -p "$cwd"
    local log=$MZ_WORK_DIR/program.log
    # Each branch starts the program itself in the background, so that PROGRAM_PID is the
    # program's own process (the windows' _NET_WM_PID), not a shell around it.
    if [[ $name == *.exe ]]; then
        (cd "$dir" && exec /usr/lib/wine/wine64 "$name") </dev/null >"$log" 2>&1 &
    else
        (cd "$cwd" && exec "$dir/$name") </dev/null >"$log" 2>&1 &
    fi
    PROGRAM_PID=$!
}

program_running() { [[ -n ${PROGRAM_PID:-} ]] && alive "$PROGRAM_PID"; }

# Waits for the program to end by itself and checks its exit status.
expect_program_exit() {
    wait_until 30 "the program's process ends" ended "$PROGRAM_PID"
    local status=0
    wait "$PROGRAM_PID" || status=$?
    [[ $status == 0 ]] || fail "the program ended with status $status"
    PROGRAM_PID=""
}

stop_program() {
    if program_running; then
        end_process "$PROGRAM_PID" || true
    fi
    PROGRAM_PID=""
}

# Ends the program and the window watcher (desktop.sh); the EXIT trap of most scenario scripts.
stop_all() {
    stop_program
    [[ -z ${WATCHER_PID:-} ]] || end_process "$WATCHER_PID" || true
}
