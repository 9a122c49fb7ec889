#!/usr/bin/env bash
# The measuring half of scripts/footprint.sh, which finds the programs and runs this inside the
# private session of tests/lib/run-in-netns.sh. Not a test: it reports, and fails only when a
# program does not come up.
#   MZ_PROGRAM_REAL, MZ_PROGRAM_FAST, MZ_MINIMAL_TRAY, MZ_ENCIPHER, MZ_SIM  the Linux programs
#   MZ_WIN_BIN, MZ_WIN_PREFIX  the Windows programs and the prepared Wine prefix (none: Linux only)
set -euo pipefail
readonly idle_seconds=120 tests_wanted=100
# shellcheck source=../lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/wine.sh"
trap 'echo "footprint: failed at line $LINENO" >&2' ERR
cleanup() {
    for pid in "${STARTED[@]}"; do end_process "$pid" || true; done
    stop_wine
}
trap cleanup EXIT
STARTED=()

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# CPU time of all the process's threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
# Context switches of all the process's threads: each one a wakeup of the process.
switches() {
    cat /proc/"$1"/task/*/status | awk '/ctxt_switches:/ {sum += $2} END {print sum}'
}
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}'; }

# launch NAME PROGRAM [ini lines...]: a program directory of its own; sets PID.
launch() {
    local name=$1 program=$2
    shift 2
    make_program_dir "$MZ_WORK_DIR/$name" "$program" "$@"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$MZ_WORK_DIR/$name/monitor_zelnor.ini"
    start_program "$MZ_WORK_DIR/$name" "$program" "$MZ_WORK_DIR/$name-run"
    PID=$PROGRAM_PID
    STARTED+=("$PID")
    wait_until 20 "$name docks its tray icon" icon_docked
}

# The monitor's window comes up and goes to the tray at start-up; wait for that to be over.
settle_monitor() {
    wait_until 20 "the window is created" main_window_exists
    wait_until 20 "the window goes to the tray" put_away "$(main_window)"
}

more_wine_icons() { (($(wine_icons) > $1)); }

# launch_windows NAME PROGRAM: the Windows program in a directory of its own with settings that
# reach the private database, started from there; sets PID once its icon is docked.
launch_windows() {
    local name=$1 program=$2 dir=$MZ_WORK_DIR/$1 icons
    MZ_ENCIPHER=$MZ_WIN_BIN/mz_encipher_win.exe make_program_dir "$dir" "$MZ_WIN_BIN/$program"
    # Stripped, as the installer ships them.
    x86_64-w64-mingw32-strip "$dir/$program" "$dir/libmariadb.dll"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    icons=$(wine_icons)
    start_program "$dir" "$program"
    PID=$PROGRAM_PID
    STARTED+=("$PID")
    wait_until 30 "$name docks its tray icon" more_wine_icons "$icons"
}

sequence() { sql "select seq_zelnor from gerente.filial where filial_id = 2"; }
sequence_at_least() { (($(sequence) >= $1)); }

send=$MZ_WORK_DIR/zelnor/ENV/
reply=$MZ_WORK_DIR/zelnor/REC/
mkdir -p "$send" "$reply"
"$MZ_SIM" --send "$send" --reply "$reply" --mode good >"$MZ_WORK_DIR/sim.log" 2>&1 &
STARTED+=("$!")
exchange=("[zelnor]" "envio=$send" "resposta=$reply" "tempo=1000" "[FilialMatriz]" "CodLogica=2")

echo "starting the programs"
launch minimal_tray "$MZ_MINIMAL_TRAY"
minimal=$PID
launch monitor "$MZ_PROGRAM_REAL"
monitor=$PID
settle_monitor
# The fast build's activity tests use the database row alone; the monitor (one test in five
# minutes) runs none within the idle time.
launch fast "$MZ_PROGRAM_FAST" "${exchange[@]}"
fast=$PID
settle_monitor
measured=("$minimal" "$monitor")
if [[ -n $MZ_WIN_BIN ]]; then
    start_wine
    launch_windows minimal_tray_win minimal_tray_win.exe
    minimal_win=$PID
    launch_windows monitor_win MonitorZelnor.exe
    monitor_win=$PID
    driver wait iconic 1 30 >/dev/null || fail "MonitorZelnor.exe did not go to the tray"
    driver wait visible 0 10 >/dev/null || fail "MonitorZelnor.exe did not go to the tray"
    measured+=("$minimal_win" "$monitor_win")
fi
sleep 2

declare -A rss_start cpu_start wakeups_start rss_end cpu idle_wakeups
for pid in "${measured[@]}" "$fast"; do
    rss_start[$pid]=$(rss_kib "$pid")
    cpu_start[$pid]=$(cpu_ns "$pid")
    wakeups_start[$pid]=$(switches "$pid")
done

echo "idle for $idle_seconds s while the short-tick build runs $tests_wanted activity tests"
sleep "$idle_seconds"
for pid in "${measured[@]}"; do
    cpu[$pid]=$(($(cpu_ns "$pid") - cpu_start[$pid]))
    idle_wakeups[$pid]=$(($(switches "$pid") - wakeups_start[$pid]))
    rss_end[$pid]=$(rss_kib "$pid")
done
wait_for 600 sequence_at_least "$tests_wanted" ||
    fail "only $(sequence) activity tests ran"
tests_run=$(sequence)
rss_fast_after=$(rss_kib "$fast")
failed=$( (cat "$MZ_WORK_DIR"/fast-run/LogZelnor/*.txt 2>/dev/null || true) | wc -l)

# row NAME PID [BASELINE_PID]
row() {
    local pid=$2 base=${3:-}
    printf '%-22s %12s %12s %10s %9s' "$1" "$(mib "${rss_start[$pid]}")" "$(mib "${rss_end[$pid]}")" \
        "$(awk -v n="${cpu[$pid]}" 'BEGIN {printf "%.1f ms", n / 1e6}')" \
        "$(awk -v n="${idle_wakeups[$pid]}" -v s="$idle_seconds" 'BEGIN {printf "%.2f/s", n / s}')"
    if [[ -n $base ]]; then
        printf '   memory %s, CPU %s, wakeups %s' "$(ratio "${rss_end[$pid]}" "${rss_end[$base]}")" \
            "$(ratio "${cpu[$pid]}" "${cpu[$base]}")" \
            "$(ratio "${idle_wakeups[$pid]}" "${idle_wakeups[$base]}")"
    fi
    printf '\n'
}
printf '\n%-22s %12s %12s %10s %9s   %s\n' "program" "RSS start" "RSS end" "idle CPU" \
    "wakeups" "ratio to the baseline (RSS at the end)"
row minimal_tray "$minimal"
row MonitorZelnor "$monitor" "$minimal"
if [[ -n $MZ_WIN_BIN ]]; then
    row minimal_tray_win.exe "$minimal_win"
    row MonitorZelnor.exe "$monitor_win" "$minimal_win"
fi
printf '\nIdle: %d s after start-up, hidden in the tray. Under Wine the memory is the process'"'"'s\n' \
    "$idle_seconds"
printf 'resident set (its working set); wineserver and explorer.exe are shared and not counted.\n'
printf 'The short-tick build ran %d activity tests (%d logged as failed); its RSS afterwards: %s.\n' \
    "$tests_run" "$failed" "$(mib "$rss_fast_after")"
