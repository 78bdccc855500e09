#!/usr/bin/env bash
# The built program as a user meets it: on an X server of its own with a window manager (openbox)
# and an XEmbed tray (trayer), with a fresh profile and this run's session bus, driven by pointer
# and keys (xdotool). Every way into and out of its windows is taken once, and after each step the
# process must still run; at the end it quits with Ctrl+Q, exits 0 and has saved the task typed in
# between. A crash between two windows shows here and nowhere else.
#
# usage: SmokeTest.sh PATH/TO/pendril    (run it on a private bus: dbus-run-session -- ...)
# Needs Xvfb, openbox, trayer, xdotool and xmessage. Waits are generous and end as soon as what
# they wait for shows, so a busy machine only makes the test slower.
set -uo pipefail

program=${1:?usage: SmokeTest.sh PATH/TO/pendril}
for tool in Xvfb openbox trayer xdotool xmessage; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/install-deps installs it)"
        exit 1
    fi
done

work=$(mktemp -d)
started=()
pendril=
cleanup() {
    local pid
    for pid in $pendril "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# How long a step may take to show its effect on a loaded machine under the sanitizers.
deadline_s=60
step=start

fail() {
    echo "FAIL at step '$step': $*"
    local log
    for log in xvfb openbox trayer; do
        if [ -s "$work/$log.log" ]; then
            echo "--- $log's output:"
            cat "$work/$log.log"
        fi
    done
    echo "--- Pendril's output:"
    cat "$work/pendril.log" 2>/dev/null
    if [ -f "$work/second.log" ]; then
        echo "--- the second launch's output:"
        cat "$work/second.log"
    fi
    exit 1
}

# Runs the check until it holds or the deadline passes.
wait_for() {
    local what=$1
    shift
    local end=$((SECONDS + deadline_s))
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            fail "$what did not happen within ${deadline_s} s"
        fi
        sleep 0.1
    done
}

alive() {
    kill -0 "$pendril" 2>/dev/null || {
        wait "$pendril"
        local status=$?
        pendril=
        fail "Pendril died (exit status $status)"
    }
}

# The desktop: a screen, openbox, and trayer at the top right.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
read -r number <"$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
openbox --sm-disable >"$work/openbox.log" 2>&1 &
started+=($!)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false >"$work/trayer.log" 2>&1 &
started+=($!)
tray_shown() { test -n "$(xdotool search --onlyvisible --class trayer 2>/dev/null)"; }
wait_for "the tray" tray_shown

# Another application's window, on screen from the start: a new window takes the focus.
xmessage -geometry +60+120 "another application" >/dev/null 2>&1 &
started+=($!)
other_shown() { test -n "$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null)"; }
wait_for "the other window" other_shown

# A user of its own: home, XDG folders and a private runtime folder.
for folder in home data config cache state runtime; do
    mkdir -p "$work/$folder"
done
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
tasks="$XDG_DATA_HOME/Pendril/tasks.json"

# The program's windows on screen: "ID WIDTH HEIGHT X Y TITLE" a line.
windows() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pendril" 2>/dev/null); do
        local X= Y= WIDTH= HEIGHT=
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || continue
        echo "$window $WIDTH $HEIGHT $X $Y $(xdotool getwindowname "$window" 2>/dev/null)"
    done
}
# The tray icon: the program's small window (in the tray).
tray_icon() { windows | awk '$2 <= 64 && $3 <= 64 { print $1; exit }'; }
# The popover: the program's large window titled "Pendril"; sets X, Y, W and H.
popover() {
    local line
    line=$(windows | awk '$2 > 64 && $6 == "Pendril" && NF == 6 { print; exit }')
    [ -n "$line" ] || return 1
    read -r _ W H X Y _ <<<"$line"
}
popover_open() { popover; }
popover_closed() { ! popover; }
main_window() { windows | awk '$2 > 64 && $6 != "Pendril" { print $1; exit }'; }
main_window_open() { test -n "$(main_window)"; }
main_window_closed() { test -z "$(main_window)"; }
focused_on_popover() {
    popover && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(windows | awk '$2 > 64 && $6 == "Pendril" && NF == 6 { print $1; exit }')" ]
}

# The check holds, and the program still runs a moment later (a crash report under the
# sanitizers takes a while to write).
expect() {
    wait_for "$@"
    sleep 1
    alive
}
passed() { echo "ok: $step ($((SECONDS - step_started)) s)"; }
begin() {
    step=$1
    step_started=$SECONDS
}

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
click_tray() {
    # A click that lands right after the popover closed for losing the focus is taken for the
    # click that took the focus; users are never that quick.
    sleep 0.5
    local icon
    icon=$(tray_icon)
    [ -n "$icon" ] || fail "no tray icon"
    xdotool mousemove --sync --window "$icon" 8 8 click 1
}
# Somewhere on the bare desktop, away from every window.
click_desktop() { click_at 300 650; }

begin "first launch: the tray icon shows"
"$program" >"$work/pendril.log" 2>&1 </dev/null &
pendril=$!
icon_shown() { test -n "$(tray_icon)"; }
expect "the tray icon" icon_shown
passed

begin "a tray click opens the popover"
click_tray
expect "the popover opening" popover_open
passed

begin "a click on the desktop closes it"
wait_for "the popover taking the focus" focused_on_popover
click_desktop
expect "the popover closing" popover_closed
passed

begin "a second launch opens it and exits 0"
"$program" >"$work/second.log" 2>&1 </dev/null &
second=$!
started+=("$second")
second_left() {
    alive
    ! kill -0 "$second" 2>/dev/null
}
wait_for "the second launch leaving" second_left
wait "$second" || fail "the second launch exited with status $?"
expect "the popover opening" popover_open
passed

begin "a click on another application's window closes it"
wait_for "the popover taking the focus" focused_on_popover
other=$(xdotool search --onlyvisible --name '^xmessage$' | head -1)
xdotool mousemove --sync --window "$other" 20 10 click 1
expect "the popover closing" popover_closed
passed

begin "Escape closes it"
click_tray
wait_for "the popover taking the focus" focused_on_popover
xdotool key Escape
expect "the popover closing" popover_closed
passed

begin "a second tray click closes it"
click_tray
expect "the popover opening" popover_open
click_tray
expect "the popover closing" popover_closed
passed

begin "a task typed into the add-task field is saved"
click_tray
wait_for "the popover taking the focus" focused_on_popover
popover
# The add-task field runs along the popover's bottom edge.
click_at $((X + 100)) $((Y + H - 35))
xdotool type --delay 20 "Smoke task"
xdotool key Return
task_saved() { grep -qs '"title": "Smoke task"' "$tasks"; }
expect "the task being saved" task_saved
passed

begin "Start, then Pause"
popover
# Start and Pause are one button, under the timer's face in the middle.
click_at $((X + W / 2)) $((Y + 351))
sleep 1
alive
click_at $((X + W / 2)) $((Y + 351))
sleep 1
alive
passed

begin "the More menu's Statistics… opens the main window"
popover
click_at $((X + W - 29)) $((Y + 33))
sleep 1
alive
# Statistics… is the menu's first item.
xdotool key Down Return
expect "the main window opening" main_window_open
passed

begin "the main window closes"
xdotool windowactivate --sync "$(main_window)" 2>/dev/null
xdotool key alt+F4
expect "the main window closing" main_window_closed
passed

begin "the popover opens again"
# It may have stayed open behind the main window.
if popover; then
    click_tray
    expect "the popover closing" popover_closed
fi
click_tray
expect "the popover opening" popover_open
wait_for "the popover taking the focus" focused_on_popover
passed

begin "Ctrl+Q quits with status 0, the task saved"
xdotool key ctrl+q
end=$((SECONDS + deadline_s))
while kill -0 "$pendril" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || fail "Pendril did not quit within ${deadline_s} s"
    sleep 0.1
done
wait "$pendril"
status=$?
pendril=
[ "$status" -eq 0 ] || fail "Pendril exited with status $status"
task_saved || fail "tasks.json lost the task: $(cat "$tasks" 2>&1)"
passed
echo "PASS"
