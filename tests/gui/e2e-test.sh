#!/usr/bin/env bash
# Activity tests end to end: the program with a short tick, the simulated Zelnor service and
# the private database.
#   e2e-test.sh good       the service answers OK: the number advances, the request goes out,
#                          the reply is taken away, nothing is logged
#   e2e-test.sh no_reply   the service stays silent: the failure is logged
#   e2e-test.sh bad_reply  the service answers without "OK": the failure is logged
#   e2e-test.sh open_box   no reply ever comes and the month log cannot be written: one box
#                          opens, and the tests go on at every interval while it stays open
#   e2e-test.sh partial_reply  the service writes its good reply a byte at a time, unlocked:
#                          a first line still without its end is waited for, not judged
#   e2e-test.sh stale_reply  an old good reply that cannot be removed stands in the reply
#                          folder: no test is judged by it, each is logged naming it
#   e2e-test.sh old_password  the database account has the pre-4.1 password hash: it logs in
#   e2e-test.sh journal    every event in a journal of the test's own (systemd-journald)
set -euo pipefail
# shellcheck source=../lib/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/desktop.sh"

readonly send=$MZ_WORK_DIR/zelnor/ENV/ reply=$MZ_WORK_DIR/zelnor/REC/
readonly request_file=${send}TesteAtividadeX.txt reply_file=${reply}TesteAtividadeX.txt
readonly log_dir=$MZ_WORK_DIR/run/LogZelnor
readonly failure_line='Falha ao obter a resposta do zelnor'
SIM_PID=""

trap 'stop_all; [[ -z $SIM_PID ]] || end_process "$SIM_PID" || true' EXIT

sequence() { sql "select seq_zelnor from gerente.filial where filial_id = 2"; }
sequence_at_least() { (($(sequence) >= $1)); }

# start_service MODE [OPTION...]
start_service() {
    mkdir -p "$send" "$reply"
    "$MZ_SIM" --send "$send" --reply "$reply" --mode "$@" >"$MZ_WORK_DIR/sim.log" 2>&1 &
    SIM_PID=$!
}

# A program directory whose settings make a test run every five short ticks.
start_monitor() {
    prepare_program "[zelnor]" "envio=$send" "resposta=$reply" "tempo=1000" \
        "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$MZ_WORK_DIR/program/monitor_zelnor.ini"
    launch_and_settle
}

log_lines() { cat "$log_dir"/*.txt 2>/dev/null; }
failure_logged() { log_lines | grep -q "$failure_line"; }

# The request of number $1: four digits at least, the code 97, CR LF.
expect_request_of() {
    local expected
    expected=$(printf '%04d97\r\n_' "$1")
    [[ $(cat "$request_file"; echo _) == "$expected" ]] ||
        fail "request file $(od -c "$request_file" | head -n2) is not that of number $1"
}

scenario_good() {
    start_service good
    start_monitor
    wait_until 40 "an activity test advances the sequence number" sequence_at_least 1
    wait_until 10 "the service receives the first request" grep -q "request TesteAtividadeX.txt 000197" \
        "$MZ_WORK_DIR/sim.log"
    quit_from_menu
    expect_request_of "$(sequence)"
    [[ ! -e $reply_file ]] || fail "the reply file was left in $reply"
    [[ -z $(log_lines) ]] || fail "a good test was logged: $(log_lines)"
}

# The service answers with mode $1, which is no good answer: the failure is logged,
# the number is consumed all the same, and no reply is left behind.
expect_failures_logged() {
    start_service "$1"
    start_monitor
    wait_until 40 "a test without a good reply is logged" failure_logged
    quit_from_menu
    local month files
    month=$(date +%-m)
    files=$(cd "$log_dir" && ls)
    [[ $files =~ ^([1-9]|1[0-2])\.txt$ ]] || fail "unexpected log files: $files"
    # At the turn of a month the line may be in the file of the month before.
    [[ $files == "$month.txt" || $files == "$(((month + 10) % 12 + 1)).txt" ]] ||
        fail "the log file $files is not that of month $month"
    local first
    first=$(head -n1 "$log_dir/$files")
    [[ $first =~ ^[0-9].*\ -\ $failure_line$'\r'$ ]] ||
        fail "unexpected log line: $(head -n1 "$log_dir/$files" | od -c | head -n4)"
    sequence_at_least 1 || fail "the failed test did not consume a sequence number"
    expect_request_of "$(sequence)"
    [[ ! -e $reply_file ]] || fail "the reply file was left in $reply"
}

box_open() { (($(open_boxes) >= 1)); }

# A test every five short ticks (1.5 s), no service, and a folder where the month's log file
# should be: every test fails to log. The first failure's box opens and stays; the cycle must
# not wait for it, and no second box may open.
scenario_open_box() {
    prepare_program "[zelnor]" "envio=$send" "resposta=$reply" "tempo=0" \
        "[FilialMatriz]" "CodLogica=2"
    mkdir -p "$send" "$reply" "$log_dir/$(date +%-m).txt"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$MZ_WORK_DIR/program/monitor_zelnor.ini"
    launch_and_settle
    wait_until 20 "a failure to log opens a box" box_open
    local first sample started
    first=$(sequence) started=$(date +%s%N)
    # At least six intervals, the box looked at every half second.
    for sample in {1..18}; do
        sleep 0.5
        (($(open_boxes) == 1)) || fail "$(open_boxes) boxes open at sample $sample"
    done
    local tests=$(($(sequence) - first)) intervals=$((($(date +%s%N) - started) / 1500000000))
    step "$tests tests in $intervals intervals while the box stayed open"
    ((tests >= 4 && tests >= intervals - 1)) ||
        fail "only $tests tests in $intervals intervals while the box was open"
    stop_program
}

# Each reply grows over 2.5 s while the test looks once a second: the first looks meet an empty
# file or "0", "0001", ..., which judged at once would be a failure ("List index out of bounds"
# or no "OK"). Waited for, every reply is complete, or has its "OK" at least, by the last look.
answers_given() { (($(grep -c "^answer TesteAtividadeX.txt trickle" "$MZ_WORK_DIR/sim.log") >= $1)); }
scenario_partial_reply() {
    start_service trickle --hold-ms 2500
    start_monitor
    wait_until 60 "the service finishes two slow replies" answers_given 2
    # A third test has begun: the second has judged its reply.
    wait_until 20 "a third test begins" sequence_at_least 3
    (($(open_boxes) == 0)) || fail "a box opened for a reply still being written"
    quit_from_menu
    [[ -z $(log_lines) ]] || fail "a reply still being written was judged: $(log_lines)"
}

# A good reply left from before, that the monitor cannot remove (immutable here, as a reply
# folder it may not write would make it): it must never answer a test. No service runs; each
# test fails before its request goes out, and its log line names the file in the way.
scenario_stale_reply() {
    mkdir -p "$send" "$reply"
    printf '000197OK\r\n' >"$reply_file"
    chattr +i "$reply_file"
    trap 'chattr -i "$reply_file"; stop_all' EXIT
    start_monitor
    wait_until 40 "a test with the old reply in the way is logged" failure_logged
    quit_from_menu
    local line
    line=$(log_lines | head -n1)
    [[ $line == *" - $failure_line: Cannot delete file \"$reply_file\". Operation not permitted"$'\r' ]] ||
        fail "unexpected log line: $line"
    [[ ! -e $request_file ]] || fail "a request was written with the old reply in the way"
    [[ $(cat "$reply_file") == $'000197OK\r' ]] || fail "the old reply changed"
    sequence_at_least 1 || fail "no test ran"
}

# An account with the pre-4.1 password hash, on a server without secure_auth as old servers
# run: the monitor logs in with it and its tests are good.
scenario_old_password() {
    local hash
    hash=$(sql "select old_password('old-Pw1')")
    sql "SET GLOBAL secure_auth = 0;
         CREATE USER 'mzold'@'127.0.0.1' IDENTIFIED VIA mysql_old_password USING '$hash';
         GRANT ALL ON gerente.* TO 'mzold'@'127.0.0.1';"
    start_service good
    prepare_program "[zelnor]" "envio=$send" "resposta=$reply" "tempo=1000" \
        "[FilialMatriz]" "CodLogica=2"
    sed -i -e 's/^usuario=.*/usuario=mzold\r/' \
        -e "s/^senha=.*/senha=$("$MZ_ENCIPHER" old-Pw1)\r/" "$MZ_WORK_DIR/program/sistema_tervo.ini"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$MZ_WORK_DIR/program/monitor_zelnor.ini"
    launch_and_settle
    wait_until 40 "the service answers a test of the old account's monitor" grep -q \
        "answer TesteAtividadeX.txt good" "$MZ_WORK_DIR/sim.log"
    quit_from_menu
    (($(open_boxes) == 0)) || fail "a box is open"
    [[ -z $(log_lines) ]] || fail "a test failed: $(log_lines)"
}

# A journal of the test's own: systemd-journald in this mount namespace, its sockets and files
# on tmpfs mounts that go with the namespace.
JOURNALD_PID=""
start_journal() {
    local dir
    for dir in /run/systemd/journal /run/log/journal /var/log/journal; do
        mkdir -p "$dir"
        mount -t tmpfs tmpfs "$dir"
    done
    /lib/systemd/systemd-journald >"$MZ_WORK_DIR/journald.log" 2>&1 &
    JOURNALD_PID=$!
    wait_until 10 "the journal starts" test -S /run/systemd/journal/socket
}
# journal ID: the monitor's entries with that MESSAGE_ID, as JSON lines.
journal() { journalctl -o json --no-pager "MESSAGE_ID=$1" 2>/dev/null || true; }
logged() { [[ -n $(journal "$1") ]]; }
# has_fields ID FIELD=VALUE...: the first entry with the MESSAGE_ID has these fields.
has_fields() {
    local id=$1 entry pair
    shift
    entry=$(journal "$id" | head -n1)
    for pair in "$@"; do
        python3 -c 'import json, sys; e = json.loads(sys.argv[1]); k, v = sys.argv[2].split("=", 1)
sys.exit(0 if str(e.get(k)) == v else 1)' "$entry" "$pair" ||
            fail "the entry $id has not $pair: $entry"
    done
}

readonly id_started=e03448a8966d45e8a97c47411c29a197 id_ended=a0b4d3b3ae924c82bda61a3446c34d65
readonly id_no_reply=3838528558ba4780858edfd0a3805ac6 id_bad_reply=0ab7d0ddc24441bc87c8f29e0a3185a7
readonly id_error=49216a0d3b854995923bff1ce5894c8d id_recovered=65cad47275cc438fb2ebe7e75ce7b156
readonly id_metrics=084051e58d1b4c899987a21650584966 id_start_up=7b5a35bf1224451d82ee73d8bff4a71a

# Every event reaches the systemd journal with its MESSAGE_ID, its priority and its fields. A
# first run with a login the server refuses (start-up failed, tests failing with the server's
# message); a second one with a metrics folder that is not there, the service silent, then
# answering badly, then well.
scenario_journal() {
    trap 'stop_all; [[ -z $SIM_PID ]] || end_process "$SIM_PID" || true; [[ -z $JOURNALD_PID ]] || end_process "$JOURNALD_PID" || true' EXIT
    start_journal
    mkdir -p "$send" "$reply"
    prepare_program "[zelnor]" "envio=$send" "resposta=$reply" "tempo=1000" \
        "[FilialMatriz]" "CodLogica=2"
    sed -i 's/^usuario=.*/usuario=nobody\r/' "$MZ_WORK_DIR/program/sistema_tervo.ini"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$MZ_WORK_DIR/program/monitor_zelnor.ini"
    step "started, start-up failed, a test failed with the server's message, ended"
    start_program "$MZ_WORK_DIR/program" "$MZ_PROGRAM" "$MZ_WORK_DIR/run"
    wait_until 20 "the start is in the journal" logged "$id_started"
    has_fields "$id_started" PRIORITY=6 MZ_BRANCH=2 SYSLOG_IDENTIFIER=monitor-zelnor \
        "MESSAGE=Monitor Zelnor iniciado na pasta $MZ_WORK_DIR/program/, filial 2."
    wait_until 20 "the failed start-up is in the journal" logged "$id_start_up"
    has_fields "$id_start_up" PRIORITY=3 \
        "MESSAGE=Falha na inicialização do Monitor Zelnor: Access denied for user 'nobody'@'127.0.0.1' (using password: YES)"
    wait_until 15 "the start-up's box comes up" box_open
    close_the_box
    wait_until 30 "a failed test is in the journal" logged "$id_error"
    has_fields "$id_error" PRIORITY=3 MZ_OUTCOME=error MZ_BRANCH=2 MZ_FAILED_TESTS=1
    wait_until 15 "the program is in the tray" icon_docked
    quit_from_menu
    wait_until 10 "the end is in the journal" logged "$id_ended"
    has_fields "$id_ended" PRIORITY=6 "MESSAGE=Monitor Zelnor encerrado."

    step "the metrics folder missing, no reply, a bad reply, the link good again"
    prepare_program "[zelnor]" "envio=$send" "resposta=$reply" "tempo=1000" \
        "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\nprometheus=%s\r\n' "$MZ_WORK_DIR/no-such-folder" \
        >"$MZ_WORK_DIR/program/monitor_zelnor.ini"
    start_program "$MZ_WORK_DIR/program" "$MZ_PROGRAM" "$MZ_WORK_DIR/run"
    wait_until 20 "the failed metrics write is in the journal" logged "$id_metrics"
    has_fields "$id_metrics" PRIORITY=4
    wait_until 30 "a test without reply is in the journal" logged "$id_no_reply"
    has_fields "$id_no_reply" PRIORITY=3 MZ_OUTCOME=no_reply MZ_BRANCH=2 \
        "MESSAGE=Teste de atividade da filial 2: sem resposta do Zelnor."
    start_service bad
    wait_until 30 "a bad reply is in the journal" logged "$id_bad_reply"
    has_fields "$id_bad_reply" PRIORITY=3 MZ_OUTCOME=bad_reply
    end_process "$SIM_PID" || true
    start_service good
    wait_until 30 "the link good again is in the journal" logged "$id_recovered"
    has_fields "$id_recovered" PRIORITY=5 MZ_BRANCH=2
    quit_from_menu
}

scenario_no_reply() { expect_failures_logged none; }
scenario_bad_reply() { expect_failures_logged bad; }

if [[ $# != 1 ]] || ! declare -F "scenario_$1" >/dev/null; then
    echo "usage: $0 good|no_reply|bad_reply|open_box|partial_reply|stale_reply|old_password|journal" >&2
    exit 2
fi
step "$1"
"scenario_$1"
echo "PASS"
