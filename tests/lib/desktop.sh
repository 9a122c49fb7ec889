# shellcheck shell=bash
# Helpers of the scenarios on the private X session (Xvfb, openbox, trayer) that
# run-in-netns.sh starts: the program's windows, its tray icon, its boxes, and a watch of every
# window the window manager takes in. Source it.
#   MZ_PROGRAM  the program under test (Linux), copied into the test's program folder

[[ -z ${MZ_DESKTOP_HELPERS:-} ]] || return 0
MZ_DESKTOP_HELPERS=1
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The main window's state, for a failure's report.
describe_main_window() {
    [[ -n ${MAIN_WINDOW:-} ]] || return 0
    echo "main window: viewable=$(viewable "$MAIN_WINDOW" && echo yes || echo no)" \
        "active=$(active "$MAIN_WINDOW" && echo yes || echo no)" \
        "taskbar=$(on_taskbar "$MAIN_WINDOW" && echo yes || echo no)" \
        "geometry=$(xwininfo -id "$MAIN_WINDOW" 2>/dev/null | awk '/-geometry/ {print $2}')"
}
FAILURE_REPORTS+=(describe_main_window)

hex_id() { printf '0x%x' "$1"; }

# find_windows SEARCH...: the ids xdotool's search finds, one a line; none found is no line.
# The search ends with BadWindow when a window goes while it walks the tree (menus, boxes, a
# setup's pages): such a search is tried again.
find_windows() {
    local found _
    for _ in 1 2 3 4 5; do
        found=$(xdotool search "$@" 2>&1) || true
        if [[ $found != *"X Error of failed request"* ]]; then
            grep -x '[0-9]\+' <<<"$found" || true
            return 0
        fi
        sleep 0.1
    done
}

tray_panel() { find_windows --classname '^panel$' | head -n1; }

# The program's icon window docked in trayer: a window of the program below trayer's panel.
tray_icon() {
    local panel ids id
    panel=$(tray_panel) || return 1
    [[ -n $panel ]] || return 1
    ids=$(xwininfo -tree -id "$panel" | awk '$1 ~ /^0x/ {print $1}')
    for id in $(find_windows --pid "$PROGRAM_PID"); do
        if grep -qx "$(hex_id "$id")" <<<"$ids"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

icon_docked() { tray_icon >/dev/null; }

# The top-level window with the program's caption, mapped or not.
main_window() {
    find_windows --pid "$PROGRAM_PID" --name "^${MZ_CAPTION//./\\.}\$" | head -n1
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable "$1"; }

# A window manager lists the windows that get a taskbar button in _NET_CLIENT_LIST; a window
# asking to be skipped by the taskbar gets none.
on_taskbar() {
    xprop -root _NET_CLIENT_LIST | grep -qw "$(hex_id "$1")" &&
        ! xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR
}
off_taskbar() { ! on_taskbar "$1"; }

active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

shown_and_active() { viewable "$1" && active "$1" && on_taskbar "$1"; }
put_away() { hidden "$1" && off_taskbar "$1"; }

# A visible popup menu of the program: a window of its own, on screen, that the window
# manager leaves alone (override-redirect), other than the docked icon.
popup_menu() {
    local id icon
    icon=$(tray_icon) || icon=""
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        [[ $id != "$icon" ]] || continue
        if xwininfo -id "$id" | grep -q 'Override Redirect State: yes'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
menu_open() { popup_menu >/dev/null; }
menu_closed() { ! menu_open; }

# Clicks on the icon. Clicks closer together than the double-click interval (400 ms in Qt) would
# pair up with the clicks before them, as they would for a user, so a new click waits that long.
LAST_CLICK_NS=0
click_icon() {
    local button=$1 repeat=${2:-1} gap
    gap=$(((LAST_CLICK_NS + 700000000 - $(date +%s%N)) / 1000000))
    ((gap <= 0)) || sleep "0.$(printf '%03d' "$gap")"
    xdotool mousemove --window "$(tray_icon)" 11 11 click --repeat "$repeat" --delay 120 "$button"
    LAST_CLICK_NS=$(date +%s%N)
}
double_click_icon() { click_icon 1 2; }

open_menu() {
    click_icon 3
    wait_until 10 "a right click on the icon opens the menu" menu_open
}

# Waits for the program to end by itself and its tray icon to go.
expect_ended_and_icon_gone() {
    local icon=$1
    expect_program_exit
    wait_until 10 "the icon leaves the notification area" bash -c "! xwininfo -id $icon"
}

# Presses KEY in the open menu. The menu is on screen a moment before it holds the keyboard,
# and a key pressed in between is lost: the key is pressed again while the menu stays open.
menu_key() {
    local tries=5
    while ((tries-- > 0)); do
        xdotool key "$1"
        wait_for 2 menu_closed && return 0
    done
    fail "the menu did not take the key $1"
}

quit_from_menu() {
    local icon
    icon=$(tray_icon)
    open_menu
    menu_key f
    expect_ended_and_icon_gone "$icon"
}

# Starts the program and waits until start-up is over: the icon docked, the window come up
# (seen by x11-watch.py, as it may go again faster than polling sees) and put away again.
start_and_settle() {
    prepare_program "$@"
    launch_and_settle
}

# The program directory of the test, with extra lines for sistema_tervo.ini as arguments.
prepare_program() { make_program_dir "$MZ_WORK_DIR/program" "$MZ_PROGRAM" "$@"; }

# Starts x11-watch.py, which logs every window the window manager takes in, to watch.log.
start_watching() {
    local watch=$MZ_WORK_DIR/watch.log
    python3 "$(dirname "${BASH_SOURCE[0]}")/x11-watch.py" >"$watch" &
    WATCHER_PID=$!
    wait_until 10 "the window watcher starts" grep -q watching "$watch"
}

launch_and_settle() {
    start_watching
    start_program "$MZ_WORK_DIR/program" "$MZ_PROGRAM" "$MZ_WORK_DIR/run"
    wait_until 15 "the tray icon docks in the notification area" icon_docked
    wait_until 15 "the main window is created" main_window_exists
    MAIN_WINDOW=$(main_window)
    wait_until 15 "the main window comes on screen at start-up" came_on_screen "$MAIN_WINDOW"
    wait_until 15 "the main window goes to the tray after start-up" put_away "$MAIN_WINDOW"
}

# The program's error boxes on screen: dialog windows of its own, mapped, with the program's
# title (the tray icon's window has that title too), one id a line.
boxes() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name '^Monitor Zelnor$' 2>/dev/null); do
        if xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$id"
        fi
    done
}
open_boxes() { boxes | wc -l; }
the_box() {
    local ids
    ids=$(boxes)
    [[ -n $ids && $(wc -l <<<"$ids") == 1 ]] && echo "$ids"
}

# box_says TEXT: the one box on screen shows TEXT at the start of its message (copied with
# Ctrl+C, as a user would copy it).
box_says() {
    local box text
    box=$(the_box) || return 1
    xdotool windowactivate --sync "$box" key ctrl+c || return 1
    text=$(xclip -o -selection clipboard 2>/dev/null | sed -n 4p) || return 1
    [[ $text == "$1"* ]]
}

close_the_box() {
    local box
    box=$(the_box) || fail "no box to close"
    xdotool windowactivate --sync "$box" key Return
    wait_until 10 "the box closes" bash -c "! xwininfo -id $box | grep -q IsViewable"
}

main_window_exists() { [[ -n $(main_window) ]]; }

# The window manager took a window with the main window's caption into a frame, by the watch
# log: the main window came on screen, whichever id it has.
main_came_on_screen() {
    awk -v caption="$MZ_CAPTION" '{ name = $0; for (i = 0; i < 4; i++) sub(/^[^ ]+ /, "", name) }
        $3 != $4 && name == caption { found = 1 } END { exit !found }' "$MZ_WORK_DIR/watch.log"
}

# The window manager took the window into a frame: it was mapped.
came_on_screen() {
    awk -v id="$(hex_id "$1")" '$2 == id && $3 != $4 {found = 1} END {exit !found}' \
        "$MZ_WORK_DIR/watch.log"
}

