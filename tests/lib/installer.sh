# shellcheck shell=bash
# Helpers of the installers' scenarios and of a chain's deployment (tests/windows): the setup and
# the MSI run as a user or a deployment tool runs them, the registry, the copies running, a
# second user's session and a second desktop. Wine stands for one Windows PC and user; two Wine
# prefixes with their own servers stand for two users' sessions, sharing a folder of the Linux
# side (Z:). Source it.
#   MZ_INSTALLER  the setup to test; MZ_MSI the package; MZ_STAGE the files both were made of;
#                 MZ_VERSION their version

# shellcheck source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

readonly uninstall_subkey='Software\Microsoft\Windows\CurrentVersion\Uninstall\MonitorZelnor'
# shellcheck disable=SC2034 # used by the scenarios
readonly run_subkey='Software\Microsoft\Windows\CurrentVersion\Run'
readonly event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Monitor Zelnor'

# prefix_path PATH: the Windows path of a file inside the prefix's drive C:.
prefix_path() {
    local p=${1#"$WINEPREFIX/drive_c"}
    echo "C:${p//\//\\}"
}
setup_exe() { realpath "${MZ_INSTALLER:?MZ_INSTALLER names the installer to test}"; }
user_home() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }
user_dir() { echo "$(user_home)/AppData/Local/Programs/MonitorZelnor"; }
user_programs() { echo "$(user_home)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; }
common_programs() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"; }
setup_log() { echo "$(user_home)/Temp/MonitorZelnor-setup.log"; }
# Wine names the Startup folder "StartUp".
startup_link() { echo "$1/StartUp/Monitor Zelnor.lnk"; }

# run_setup ARGS...: the setup, silently; fails the scenario unless it ends with status 0.
run_setup() {
    local status=0
    wine "$(winpath "$(setup_exe)")" /S "$@" </dev/null >/dev/null 2>&1 || status=$?
    [[ $status == 0 ]] || fail "the setup $* ended with status $status: $(tail -n 5 "$(setup_log)")"
}

# uninstall HIVE DIR [ARGS...]: the quiet uninstall command of the uninstall entry under HIVE
# (HKCU, HKLM), with ARGS before its last word (_?=, which must come last). It returns only when
# the removal is done; the uninstaller's own file goes a moment later.
uninstall() {
    local hive=$1 dir=$2 command
    shift 2
    command=$(reg_value "$hive\\$uninstall_subkey" QuietUninstallString)
    [[ $command == '"'*'\Uninstall.exe" /S _?='* && ${command##*\\} == "${dir##*/}" ]] ||
        fail "the uninstall entry under $hive is '$command'"
    local program=${command#\"} in_place=${command#*\" /S } ends
    program=${program%%\"*}
    ends=$(grep -c "Uninstalled" "$(setup_log)" || true)
    wine "$program" /S "$@" "$in_place" </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
    [[ ! -e $dir/MonitorZelnor.exe && $(grep -c Uninstalled "$(setup_log)") -gt $ends ]] ||
        fail "the uninstaller returned before it was done"
    wait_for 30 test ! -e "$dir/Uninstall.exe" || fail "the uninstaller left itself behind"
}

reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]* *//p'; }
has_key() { wine reg query "$1" >/dev/null 2>&1; }

# The Linux processes of MonitorZelnor.exe copies of this Wine prefix (not a desktop's
# explorer that started one).
program_pids() {
    local pid
    for pid in $(pgrep -f '^[^ ]*MonitorZelnor\.exe( |$)' || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
    return 0
}
one_copy_running() { [[ $(program_pids | wc -l) == 1 ]]; }
none_running() { [[ -z $(program_pids) ]]; }

# Ends the running copy through its tray menu, after its box when it shows one.
close_copy() {
    driver wait box 1 0.5 >/dev/null 2>&1 && expect close-box
    expect menu fechar
    expect wait-gone 15
    wait_for 15 none_running || fail "the program's process did not end"
}

# fingerprint DIR FILES...: their content hashes, to compare before and after.
fingerprint() {
    local dir=$1
    shift
    (cd "$dir" && sha256sum "$@")
}

# expect_only DIR NAMES...: DIR holds exactly these entries.
expect_only() {
    local dir=$1
    shift
    local expected actual
    expected=$(printf '%s\n' "$@" | sort)
    actual=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
    [[ $actual == "$expected" ]] || fail "$dir holds $(echo "$actual" | tr '\n' ' '), expected $*"
}

# What the program writes in its folder, as a purge finds it after a Save cut short.
write_program_leftovers() {
    local dir=$1
    mkdir -p "$dir/LogZelnor"
    printf '10/12/2026 12:00:00 - test\r\n' >"$dir/LogZelnor/12.txt"
    printf '[MONITOR]\r\nintervalo=9\r\n' >"$dir/monitor_zelnor.ini.saving"
    : >"$dir/MonitorZelnor.lock"
}

# The icacls commands the setup ran, in order, from its log, with their exit codes.
icacls_runs() { tr -d '\r' <"$(setup_log)" | grep -A1 'Running .*icacls' | sed 's/^[-0-9]* [0-9:]* //'; }

# verifies FILE CAFILE: FILE's Authenticode signature holds up to the authority CAFILE.
verifies() { osslsigncode verify -CAfile "$2" -in "$1" >/dev/null 2>&1; }

# The Event Log's source is registered, its messages those of DIR's program.
expect_event_source() {
    [[ $(reg_value "$event_source_key" EventMessageFile) == "$(winpath "$1")\MonitorZelnor.exe" ]] ||
        fail "the Event Log's source names $(reg_value "$event_source_key" EventMessageFile)"
    [[ $(reg_value "$event_source_key" TypesSupported) == 0x7 ]] || fail "the source's types are not set"
}

make_pharmacy_folder() {
    mkdir -p "$1"
    write_settings "$1"
    printf 'arquivo do sistema da farmacia\r\n' >"$1/leia-me.txt"
}

# A second Wine prefix with its own server: a second user's session on the same PC.
SECOND_PREFIX=""
start_second_session() {
    local base=$MZ_WORK_DIR/wine2
    mkdir -p "$base/upper" "$base/work" "$base/prefix"
    mount -t overlay overlay -o "lowerdir=$MZ_WIN_PREFIX,upperdir=$base/upper,workdir=$base/work" "$base/prefix"
    SECOND_PREFIX=$base/prefix
    WINEPREFIX=$SECOND_PREFIX /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    WINEPREFIX=$SECOND_PREFIX /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
}
stop_second_session() {
    [[ -n $SECOND_PREFIX ]] || return 0
    WINEPREFIX=$SECOND_PREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
    umount "$SECOND_PREFIX" 2>/dev/null || true
    SECOND_PREFIX=""
}

setup_window() { find_windows --onlyvisible --name '^Monitor Zelnor Setup' | tail -n1; }
setup_window_up() { [[ -n $(setup_window) ]]; }
# press KEY: a key to the setup's window, as a user would press it.
# The setup replaces its window between pages, so the one found may be gone by the time the
# key is sent (BadWindow): then the key reached nothing and goes to the next one found.
press() {
    local window _
    for _ in 1 2 3 4 5; do
        wait_for 60 setup_window_up ||
            fail "no setup window; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | tr '\n' '|')"
        window=$(setup_window)
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        xdotool key --window "$window" "$1" 2>/dev/null && return 0
        sleep 0.5
    done
    fail "the key $1 did not reach the setup window"
}

# A chain's deployment: the monitor runs on a second Wine desktop, which stands for another
# user's session; the installers cannot see its windows and reach it only through the
# machine-wide events. Every exit code is read through cmd: Wine hands Linux only its low eight
# bits.
readonly other_desktop=branch
readonly msi_uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The full exit code of a Windows command line, run as a deployment tool runs it.
exit_code() {
    { timeout 300 /usr/lib/wine/wine64 cmd /c "$1 & call echo exit-code=%ERRORLEVEL%" \
        </dev/null 2>/dev/null || true; } |
        tr -d '\r' | sed -n 's/^exit-code=//p'
}

# The products installed from the MSI: their product codes, one a line.
msi_products() {
    local key
    for key in $(wine reg query "$msi_uninstall_root" 2>/dev/null | tr -d '\r' | grep -o '{[^}]*}$'); do
        [[ $(reg_value "$msi_uninstall_root\\$key" DisplayName) == "Monitor Zelnor" ]] && echo "$key"
    done
    return 0
}

# Opens the second desktop with a program that stays on it, as a logged-on user's session stays
# open. Wine closes a desktop a moment after the last program on it ends; a program started on
# it meanwhile (the copy the waiter brings back after an upgrade, the next row's monitor) gets
# a desktop whose X window is gone, and no window of its own.
keep_other_desktop() {
    /usr/lib/wine/wine64 explorer "/desktop=$other_desktop,800x600" notepad \
        </dev/null >/dev/null 2>&1 &
    wait_for 30 pgrep -fx notepad || fail "the second desktop did not open"
}

# Starts the program in DIR on the second desktop.
start_on_other_desktop() {
    (cd "$1" && exec /usr/lib/wine/wine64 explorer "/desktop=$other_desktop,800x600" MonitorZelnor.exe) \
        </dev/null >/dev/null 2>&1 &
}
# The driver's reading of KEY on the second desktop.
other_state() {
    { timeout 30 /usr/lib/wine/wine64 explorer "/desktop=$other_desktop" \
        "$(winpath "$MZ_WIN_BIN/mzdriver.exe")" state </dev/null 2>/dev/null || true; } |
        tr -d '\r' | sed -n "s/^$1=//p"
}
running_on_other_desktop() { [[ $(other_state tray) == 1 ]]; }
# The one copy runs in DIR, by its process's working folder.
runs_in() {
    one_copy_running && [[ $(readlink "/proc/$(program_pids)/cwd") -ef $1 ]]
}

# Records every "monitor_zelnor_up" the metrics file in DIR says, a line each time it changes.
METRICS_WATCHER=""
watch_up() {
    local file=$1/monitor_zelnor.prom history=$MZ_WORK_DIR/up-history
    : >"$history"
    (
        last=""
        while :; do
            now=$(grep -s '^monitor_zelnor_up' "$file" || true)
            [[ $now == "$last" ]] || { [[ -z $now ]] || echo "$now" >>"$history"; last=$now; }
            sleep 0.02
        done
    ) &
    METRICS_WATCHER=$!
}
# The copy that ran ended cleanly (up 0), and one runs again (up 1).
ended_then_back() {
    [[ $(tr '\n' ' ' <"$MZ_WORK_DIR/up-history") == *"monitor_zelnor_up 0 monitor_zelnor_up 1 "* ]]
}
stop_watching_up() {
    [[ -z $METRICS_WATCHER ]] || end_process "$METRICS_WATCHER" 1 || true
    METRICS_WATCHER=""
}

# hold_file PATH: another program holds the Windows file PATH open, for reading, shared with
# readers only, until release_file.
HOLDER=""
hold_file() {
    /usr/lib/wine/wine64 "$MZ_WIN_BIN/mzdriver.exe" hold "$1" 120 </dev/null >"$MZ_WORK_DIR/hold.log" 2>&1 &
    HOLDER=$!
    wait_for 10 grep -q holding "$MZ_WORK_DIR/hold.log" || fail "$1 could not be held: $(cat "$MZ_WORK_DIR/hold.log")"
}
release_file() {
    [[ -z $HOLDER ]] || end_process "$HOLDER" 5 || true
    HOLDER=""
}

# The pharmacy's folder, its monitor reporting to a textfile folder of its own.
make_branch_folder() {
    make_pharmacy_folder "$1"
    printf '[MONITOR]\r\nintervalo=5\r\nprometheus=%s\r\n' "$(winpath "$1")" >"$1/monitor_zelnor.ini"
}

# expect_code WHAT EXPECTED COMMAND: the command's exit code is EXPECTED.
expect_code() {
    local what=$1 expected=$2 actual
    actual=$(exit_code "$3")
    [[ $actual == "$expected" ]] || fail "$what: exit code $actual, expected $expected ($3)"
}

# An upgrade while the monitor runs on the other desktop: the copy is ended cleanly and comes
# back on that desktop, in its folder, within a minute; the installer starts none of its own.
expect_brought_back() {
    local dir=$1 old=$2
    wait_for 60 ended_then_back || fail "the copy did not end cleanly and come back: $(tr '\n' '|' <"$MZ_WORK_DIR/up-history")"
    wait_for 10 runs_in "$dir" || fail "no copy runs in $dir: $(program_pids)"
    [[ $(program_pids) != "$old" ]] || fail "the old copy still runs"
    wait_for 10 running_on_other_desktop || fail "the copy did not come back on its own desktop"
    [[ $(driver state | tr -d '\r' | sed -n 's/^tray=//p') == 0 ]] ||
        fail "the installer started a copy on its own desktop"
}

# upgrade_while_running DIR COMMAND: the monitor started from DIR on the other desktop, then
# the upgrade COMMAND: exit code 0, the copy brought back, the settings byte for byte unchanged.
upgrade_while_running() {
    local dir=$1 command=$2 old before
    start_on_other_desktop "$dir"
    wait_for 30 running_on_other_desktop || fail "the monitor did not start on the other desktop"
    wait_for 10 one_copy_running || fail "not one copy running: $(program_pids)"
    old=$(program_pids)
    before=$(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini)
    watch_up "$dir"
    expect_code "the upgrade" 0 "$command"
    expect_brought_back "$dir" "$old"
    stop_watching_up
    [[ $(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini) == "$before" ]] ||
        fail "the upgrade changed the pharmacy's or the program's settings"
}

# next_version: MZ_VERSION with its last field one higher.
next_version() { echo "${MZ_VERSION%.*}.$((${MZ_VERSION##*.} + 1))"; }

# Fechar on the other desktop's copy.
close_copy_on_other_desktop() {
    wine explorer "/desktop=$other_desktop" "$(winpath "$MZ_WIN_BIN/mzdriver.exe")" menu fechar </dev/null >/dev/null 2>&1
    wait_for 15 none_running || fail "the copy on the other desktop did not end"
}

# table NAME: the rows of a table of the MSI under test.
table() { msiinfo export "$MZ_MSI" "$1" | tail -n +4 | tr -d '\r'; }
