# shellcheck shell=bash
# The Windows program's own scenarios, driven through its windows by mzdriver.exe: start-up, the
# tray, the field, Save and Cancel, minimised starts, a box left open, whole activity tests, the
# Event Log and the metrics file. Sourced by scenario.sh; the helpers are tests/lib/wine.sh's.
# shellcheck disable=SC2154,SC2034 # work, bin and IMMUTABLE_DIR are scenario.sh's

# The window has been up and has gone to the tray: minimised and hidden (before its first
# showing it is neither), and no taskbar button.
expect_in_tray() {
    expect wait iconic 1 30
    expect wait visible 0 10
    expect wait taskbar "" 10
}

# The window on screen: its caption carries the version, its taskbar button the title alone.
expect_button_text() {
    expect wait caption "Monitor Zelnor 1.0.0" 1
    expect wait taskbar "Monitor Zelnor" 10
    expect wait taskbar-iconic 0 1
}

# The shipped program in a fresh directory, up and back in the tray.
start_settled() {
    local dir=$1
    make_program_dir "$dir" "$bin/MonitorZelnor.exe"
    start_program "$dir" MonitorZelnor.exe
    expect wait-ready 30
    expect_in_tray
}

scenario_startup() {
    local dir=$work/startup before
    before=$(wine_icons)
    make_program_dir "$dir" "$bin/MonitorZelnor.exe"
    start_program "$dir" MonitorZelnor.exe
    expect wait-ready 30
    # Up once, then away to the tray at its first activation.
    expect_in_tray
    expect wait box 0 1
    expect wait field 5 1
    expect wait-prefix status "Salve a configura" 1
    grep -q "intervalo=5" "$dir/monitor_zelnor.ini" || fail "monitor_zelnor.ini was not created"
    wait_for 10 test "$(wine_icons)" -gt "$before" || fail "no icon was docked in the tray"
    step "a second start shows the running copy and ends"
    local second=0
    (cd "$dir" && /usr/lib/wine/wine64 MonitorZelnor.exe) </dev/null >/dev/null 2>&1 || second=$?
    [[ $second == 0 ]] || fail "the second start ended with status $second"
    expect wait visible 1 10
    expect wait iconic 0 1
    expect_button_text
    # The button's window is not seen.
    expect wait taskbar-size 0x0 1
    expect wait client 372x152 1
    expect wait centred 1 1
    expect wait rect-field 8,95,57,21 1
    expect wait rect-statbar 0,133,372,19 1
    expect wait rect-salvar 196,98,80,25 1
    expect wait rect-cancelar 280,98,80,25 1
    expect wait rect-image1 16,16,339,59 1
    step "a new taskbar gets the icon again, once"
    expect taskbar-created
    sleep 1
    [[ $(wine_icons) -eq $((before + 1)) ]] || fail "$(wine_icons) icons docked after TaskbarCreated"
    step "the menu's Fechar ends it and takes the icon away"
    expect tray rbuttonup
    expect pick-menu fechar 5
    expect_program_exit
    wait_for 10 test "$(wine_icons)" -eq "$before" || fail "the tray icon stayed after the end"
}

# The start-up order: the creation's failure (a program folder that cannot be written) and the
# first showing's (a login the server refuses) each in a box of its own, one after the other,
# both before the window comes on screen; the window comes up once they are closed and goes to
# the tray.
scenario_startup_boxes() {
    local dir=$work/startup-boxes
    make_program_dir "$dir" "$bin/MonitorZelnor.exe"
    sed -i 's/^usuario=.*/usuario=nobody\r/' "$dir/sistema_tervo.ini"
    chattr +i "$dir"
    IMMUTABLE_DIR=$dir
    start_watching
    start_program "$dir" MonitorZelnor.exe
    expect wait-ready 30
    expect wait box-text "Unable to write to $(winpath "$dir/monitor_zelnor.ini")." 30
    expect wait boxes 1 0
    expect wait taskbar "" 0
    ! main_came_on_screen || fail "the window came on screen before the first box"
    expect close-box
    expect wait-prefix box-text "Access denied for user 'nobody'@" 30
    expect wait boxes 1 0
    ! main_came_on_screen || fail "the window came on screen before the second box"
    expect close-box
    expect_in_tray
    main_came_on_screen || fail "the window never came on screen"
    expect wait boxes 0 0
    expect menu fechar
    expect_program_exit
    chattr -i "$dir"
    IMMUTABLE_DIR=""
}

scenario_tray() {
    start_settled "$work/tray"
    # event, visible afterwards
    local rows=("tray dblclick:1" "tray dblclick:0" "menu configuracoes:1" "menu configuracoes:1"
        "syscommand minimize:0" "tray keyselect+configuracoes:1" "tray dblclick:0"
        "tray rbuttonup+configuracoes:1" "syscommand minimize button:0" "tray dblclick:1")
    local row action visible
    for row in "${rows[@]}"; do
        action=${row%:*} visible=${row##*:}
        step "$action -> visible $visible"
        if [[ $action == *+* ]]; then
            # shellcheck disable=SC2086
            expect ${action%+*}
            expect pick-menu "${action#*+}" 5
        else
            # shellcheck disable=SC2086
            expect $action
        fi
        expect wait visible "$visible" 10
        [[ $visible == 0 ]] || expect wait iconic 0 5
        # A taskbar button, reading the title alone, while the window is on screen only.
        if [[ $visible == 0 ]]; then expect wait taskbar "" 5; else expect_button_text; fi
    done
    expect menu fechar
    expect_program_exit
}

scenario_field() {
    start_settled "$work/field"
    expect menu configuracoes
    expect wait visible 1 10
    # text, key, text afterwards
    local rows=("7 up 8" "7 down 6" "30 up 30" "5 down 5" "45 down 30" "abc up 6" "12 x 12"
        "12 + +12" "12 - -12" "12 7 712" "9 spin-up 10" "9 spin-down 8" "30 spin-up 30")
    local row text key after
    for row in "${rows[@]}"; do
        read -r text key after <<<"$row"
        step "field \"$text\", key $key -> \"$after\""
        # Typed characters go in at the caret, which setting the text puts at the start.
        expect focus field
        expect set-field "$text"
        if [[ $key == spin-* ]]; then
            expect spin "${key#spin-}"
        else
            expect key "$key"
        fi
        expect wait field "$after" 5
    done
    expect syscommand close
    expect_program_exit
}

scenario_save_cancel() {
    local dir=$work/save
    start_settled "$dir"
    expect menu configuracoes
    expect wait visible 1 10
    step "Salvar writes the text and goes to the tray"
    expect set-field 12
    expect click salvar
    expect wait visible 0 10
    grep -q "intervalo=12" "$dir/monitor_zelnor.ini" || fail "Salvar did not write 12"
    step "Cancelar brings the saved text back and goes to the tray"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 20
    expect click cancelar
    expect wait visible 0 10
    expect wait field 12 1
    step "Alt+S saves"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 15
    expect key s alt
    expect wait visible 0 10
    grep -q "intervalo=15" "$dir/monitor_zelnor.ini" || fail "Alt+S did not write 15"
    step "Space on a focused Salvar saves"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 14
    expect focus salvar
    expect key space
    expect wait visible 0 10
    grep -q "intervalo=14" "$dir/monitor_zelnor.ini" || fail "Space did not write 14"
    step "Alt+C cancels"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 25
    expect key c alt
    expect wait visible 0 10
    expect wait field 14 1
    expect set-field 15
    expect click salvar
    expect wait visible 0 10
    step "Return in the field does nothing"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 16
    expect focus field
    expect key return
    sleep 1
    expect wait visible 1 1
    expect wait field 16 1
    grep -q "intervalo=15" "$dir/monitor_zelnor.ini" || fail "Return in the field saved"
    step "Return on a focused Salvar saves"
    expect focus salvar
    expect key return
    expect wait visible 0 10
    grep -q "intervalo=16" "$dir/monitor_zelnor.ini" || fail "Return on Salvar did not write 16"
    step "Space on a focused Cancelar cancels"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 22
    expect focus cancelar
    expect key space
    expect wait visible 0 10
    expect wait field 16 1
    expect set-field 15
    expect click salvar
    expect wait visible 0 10
    step "Return on a focused Cancelar cancels"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 9
    expect focus cancelar
    expect key return
    expect wait visible 0 10
    expect wait field 15 1
    step "a value past the maximum is refused with a box, and the window stays"
    expect menu configuracoes
    expect wait visible 1 10
    expect set-field 31
    expect click salvar
    expect wait box 1 10
    expect wait visible 1 1
    # The box, owned, adds no taskbar button of its own.
    expect wait taskbar "Monitor Zelnor" 0
    grep -q "intervalo=15" "$dir/monitor_zelnor.ini" || fail "a refused value was written"
    step "Escape ends the program"
    expect close-box
    expect wait box 0 10
    expect key escape
    expect_program_exit
}

# A minimised launch is a taskbar button only, reading "Monitor Zelnor": no showing of the
# window and no connection yet. A double click on the icon takes the button away; the first
# bring-up connects (its failure's box comes up before the window), shows the window and puts
# it away again; the next one keeps it.
scenario_minimised() {
    local dir=$work/minimised
    # A user the server does not know: the first showing's connection fails with a box.
    make_program_dir "$dir" "$bin/MonitorZelnor.exe"
    sed -i 's/^usuario=.*/usuario=nobody\r/' "$dir/sistema_tervo.ini"
    start_minimised "$dir" MonitorZelnor.exe
    expect wait-ready 30
    expect wait taskbar "Monitor Zelnor" 10
    expect wait taskbar-iconic 1 1
    expect wait visible 0 1
    sleep 1
    expect wait taskbar-iconic 1 1
    expect wait visible 0 1
    expect wait box 0 1
    step "a double click takes the taskbar button away, and connects nothing"
    expect tray dblclick
    expect wait taskbar "" 10
    expect wait visible 0 1
    sleep 1
    expect wait box 0 1
    step "the first bring-up connects, shows the window and puts it away at once"
    expect tray dblclick
    expect wait-prefix box-text "Access denied for user 'nobody'@" 15
    expect wait visible 0 0
    expect close-box
    expect_in_tray
    expect wait box 0 10
    step "the next bring-up keeps the window on screen"
    expect tray dblclick
    expect wait visible 1 10
    expect wait iconic 0 1
    sleep 1
    expect wait visible 1 1
    expect_button_text
    expect syscommand close
    expect_program_exit
}

# The same launch restored from its taskbar button (the restore goes to the button's window):
# connects, comes up and goes to the tray.
scenario_minimised_restore() {
    local dir=$work/minimised-restore
    make_program_dir "$dir" "$bin/MonitorZelnor.exe"
    start_minimised "$dir" MonitorZelnor.exe
    expect wait-ready 30
    expect wait taskbar-iconic 1 10
    expect syscommand restore
    expect_in_tray
    expect menu configuracoes
    expect wait visible 1 10
    expect wait iconic 0 1
    expect_button_text
    expect menu fechar
    expect_program_exit
}

# No reply ever comes and the month log cannot be written (a folder stands where the month's
# file goes): the first failure opens one box, and a test runs at every interval (five ticks of
# 300 ms) while it stays open; a failure meanwhile opens no second box.
scenario_open_box() {
    local dir=$work/open-box send=$work/zelnor/ENV/ reply=$work/zelnor/REC/
    mkdir -p "$send" "$reply"
    make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" "[zelnor]" "envio=$(winpath "$send")" \
        "resposta=$(winpath "$reply")" "tempo=0" "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    mkdir -p "$dir/LogZelnor/$(date +%-m).txt"
    start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    expect wait boxes 1 30
    # Owned by the hidden taskbar window: no button while the window is in the tray.
    expect wait taskbar "" 0
    local first started
    first=$(sql "select seq_zelnor from gerente.filial where filial_id = 2") started=$(date +%s%N)
    for _ in {1..18}; do
        sleep 0.5
        expect wait boxes 1 0
    done
    local tests intervals
    tests=$(($(sql "select seq_zelnor from gerente.filial where filial_id = 2") - first))
    intervals=$((($(date +%s%N) - started) / 1500000000))
    step "$tests tests in $intervals intervals while the box stayed open"
    ((tests >= 4 && tests >= intervals - 1)) ||
        fail "only $tests tests in $intervals intervals while the box was open"
    # The log writable again, so the next failing test logs instead of opening another box.
    rmdir "$dir/LogZelnor/$(date +%-m).txt"
    expect close-box
    expect wait boxes 0 10
    expect menu fechar
    expect_program_exit
}

scenario_cycle() {
    local dir=$work/cycle send=$work/zelnor/ENV/ reply=$work/zelnor/REC/
    mkdir -p "$send" "$reply"
    "$MZ_SIM" --send "$send" --reply "$reply" --mode good >"$work/sim.log" 2>&1 &
    SIM_PID=$!
    make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" "[zelnor]" "envio=$(winpath "$send")" \
        "resposta=$(winpath "$reply")" "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    expect wait-prefix status "Ultimo arquivo de resposta: " 60
    local sequence
    sequence=$(sql "select seq_zelnor from gerente.filial where filial_id = 2")
    ((sequence >= 1)) || fail "the sequence number did not advance"
    grep -q "request TesteAtividadeX.txt" "$work/sim.log" || fail "the service saw no request"
    [[ ! -d $dir/LogZelnor ]] || fail "a good test was logged: $(cat "$dir"/LogZelnor/*)"
    expect menu fechar
    expect_program_exit
}

# An account with the pre-4.1 password hash, on a server without secure_auth as old servers
# run: the Windows program logs in with it and its test is good.
scenario_old_password() {
    local dir=$work/old-password send=$work/old-password-zelnor/ENV/ reply=$work/old-password-zelnor/REC/
    local hash
    mkdir -p "$send" "$reply"
    hash=$(sql "select old_password('old-Pw1')")
    sql "SET GLOBAL secure_auth = 0;
         CREATE USER 'mzold'@'127.0.0.1' IDENTIFIED VIA mysql_old_password USING '$hash';
         GRANT ALL ON gerente.* TO 'mzold'@'127.0.0.1';"
    "$MZ_SIM" --send "$send" --reply "$reply" --mode good >"$work/sim.log" 2>&1 &
    SIM_PID=$!
    MZ_DB_USER=mzold MZ_DB_PASSWORD=old-Pw1 make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" \
        "[zelnor]" "envio=$(winpath "$send")" "resposta=$(winpath "$reply")" "tempo=1000" \
        "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    expect wait-prefix status "Ultimo arquivo de resposta: " 60
    expect wait boxes 0 0
    expect menu fechar
    expect_program_exit
    [[ ! -d $dir/LogZelnor ]] || fail "a test failed: $(cat "$dir"/LogZelnor/*)"
    end_process "$SIM_PID" || true
    SIM_PID=""
    sql "DROP USER 'mzold'@'127.0.0.1'; SET GLOBAL secure_auth = 1;"
}

# A good reply left from before that the monitor cannot remove (read-only) must never answer a
# test: no service runs; each test fails before its request goes out, and its log line names the
# file in the way.
scenario_stale_reply() {
    local dir=$work/stale send=$work/stale-zelnor/ENV/ reply=$work/stale-zelnor/REC/
    mkdir -p "$send" "$reply"
    printf '000197OK\r\n' >"${reply}TesteAtividadeX.txt"
    chmod 444 "${reply}TesteAtividadeX.txt"
    make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" "[zelnor]" "envio=$(winpath "$send")" \
        "resposta=$(winpath "$reply")" "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    local log
    log=$dir/LogZelnor/$(date +%-m).txt
    wait_for 40 grep -q "Falha ao obter" "$log" || fail "no failed test was logged"
    expect wait-prefix status "Salve a configura" 0
    expect menu fechar
    expect_program_exit
    local line expected
    line=$(head -n1 "$log")
    expected="Falha ao obter a resposta do zelnor: Cannot delete file \"$(winpath "$reply")TesteAtividadeX.txt\". "
    [[ $line == *" - $expected"?* ]] || fail "unexpected log line: $line"
    [[ ! -e ${send}TesteAtividadeX.txt ]] || fail "a request was written with the old reply in the way"
    [[ $(cat "${reply}TesteAtividadeX.txt") == $'000197OK\r' ]] || fail "the old reply changed"
}

# reported ID: the program's output (Wine's debug channels) shows one ReportEventW of the
# message id ID (0x...), with the event type the id's severity gives.
reported() { grep -q "fixme:advapi:ReportEventW ([^,]*,0x000[124],0x0000,$1," "$work/program.log"; }
# reported_string TEXT: one of the events' insertion strings was TEXT (Wine shows a
# backslash doubled).
reported_string() { grep -qF "eventlog:ReportEventW L\"${1//\\/\\\\}\"" "$work/program.log"; }

# Every event reaches the Event Log, as Wine's debug channels show ReportEventW's calls: ids,
# types and insertion strings. A first run with a login the server refuses (start-up failed,
# tests failing with the server's message); a second one with a metrics folder that is not
# there, the service silent, then answering badly, then well.
scenario_events() {
    local dir=$work/events send=$work/events-zelnor/ENV/ reply=$work/events-zelnor/REC/
    mkdir -p "$send" "$reply"
    make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" "[zelnor]" "envio=$(winpath "$send")" \
        "resposta=$(winpath "$reply")" "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    sed -i 's/^usuario=.*/usuario=nobody\r/' "$dir/sistema_tervo.ini"
    printf '[MONITOR]\r\nintervalo=5\r\n' >"$dir/monitor_zelnor.ini"
    step "started, start-up failed, a test failed with the server's message, ended"
    WINEDEBUG=fixme+advapi,+eventlog start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    wait_for 20 reported 0x40000001 || fail "no start (1) reported"
    reported_string "$(winpath "$dir")\\" || fail "the start names no folder"
    reported_string 2 || fail "the start names no branch"
    wait_for 20 reported 0xc0000190 || fail "no failed start-up (400) reported"
    reported_string "Access denied for user 'nobody'@'127.0.0.1' (using password: YES)" ||
        fail "the failed start-up's text is not the server's message"
    expect close-box
    wait_for 30 reported 0xc0000067 || fail "no failed test (103) reported"
    expect menu fechar
    expect_program_exit
    reported 0x40000002 || fail "no end (2) reported"

    step "the metrics folder missing, no reply, a bad reply, the link good again"
    write_settings "$dir" "[zelnor]" "envio=$(winpath "$send")" "resposta=$(winpath "$reply")" \
        "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\nprometheus=%s\r\n' "$(winpath "$work/no-such-folder")" \
        >"$dir/monitor_zelnor.ini"
    WINEDEBUG=fixme+advapi,+eventlog start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    wait_for 20 reported 0x8000012c || fail "no failed metrics write (300) reported"
    wait_for 30 reported 0xc0000065 || fail "no test without reply (101) reported"
    "$MZ_SIM" --send "$send" --reply "$reply" --mode bad >"$work/sim.log" 2>&1 &
    SIM_PID=$!
    wait_for 30 reported 0xc0000066 || fail "no bad reply (102) reported"
    end_process "$SIM_PID" || true
    "$MZ_SIM" --send "$send" --reply "$reply" --mode good >"$work/sim.log" 2>&1 &
    SIM_PID=$!
    wait_for 30 reported 0x400000c8 || fail "the link good again (200) was not reported"
    expect menu fechar
    expect_program_exit
    end_process "$SIM_PID" || true
    SIM_PID=""
}

# The metrics file: written by the Windows program as by the Linux one, LF line ends, one
# rename from a temporary name; promtool accepts it; up 0 after Fechar.
scenario_prometheus() {
    local dir=$work/prometheus send=$work/zelnor/ENV/ reply=$work/zelnor/REC/
    local textfile=$work/textfile prom=$work/textfile/monitor_zelnor.prom
    mkdir -p "$send" "$reply" "$textfile"
    "$MZ_SIM" --send "$send" --reply "$reply" --mode good >"$work/sim.log" 2>&1 &
    SIM_PID=$!
    make_program_dir "$dir" "$bin/MonitorZelnorFastTick.exe" "[zelnor]" "envio=$(winpath "$send")" \
        "resposta=$(winpath "$reply")" "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    printf '[MONITOR]\r\nintervalo=5\r\nprometheus=%s\r\n' "$(winpath "$textfile")" >"$dir/monitor_zelnor.ini"
    start_program "$dir" MonitorZelnorFastTick.exe
    expect wait-ready 30
    expect wait-prefix status "Ultimo arquivo de resposta: " 60
    wait_for 10 grep -q 'monitor_zelnor_tests_total{outcome="good"} 1' "$prom" ||
        fail "no good test in the metrics file: $(cat "$prom" 2>&1)"
    expect menu fechar
    expect_program_exit
    [[ $(ls -A "$textfile") == monitor_zelnor.prom ]] || fail "the folder holds $(ls -A "$textfile")"
    ! grep -q $'\r' "$prom" || fail "the metrics file has CR LF line ends"
    local complaints
    complaints=$(promtool check metrics <"$prom" 2>&1) || fail "promtool refuses the file: $complaints"
    [[ -z $complaints ]] || fail "promtool complains: $complaints"
    # The same lines as on Linux; only the times differ.
    local shape
    shape=$(grep -v '^#' "$prom" | sed -E 's/^(monitor_zelnor_last_[a-z_]+) [0-9]+\.[0-9]{3}$/\1 T/')
    [[ $shape == 'monitor_zelnor_info{version="2.3.0.4",branch="2"} 1
monitor_zelnor_up 0
monitor_zelnor_interval_seconds 300
monitor_zelnor_tests_total{outcome="good"} 1
monitor_zelnor_tests_total{outcome="no_reply"} 0
monitor_zelnor_tests_total{outcome="bad_reply"} 0
monitor_zelnor_tests_total{outcome="error"} 0
monitor_zelnor_last_test_timestamp_seconds T
monitor_zelnor_last_success_timestamp_seconds T
monitor_zelnor_last_test_duration_seconds T
monitor_zelnor_error_box_open 0' ]] || fail "unexpected metrics: $shape"
    end_process "$SIM_PID" || true
    SIM_PID=""
}
