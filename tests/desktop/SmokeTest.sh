#!/usr/bin/env bash
# The built program as a user meets it: on an X server of its own with a window manager (openbox)
# and an XEmbed tray (trayer), with a fresh profile and this run's session bus, driven by pointer
# and keys (xdotool). Every way into and out of its windows is taken once, and each step checks
# what the user would see: the windows on screen and their titles, and what they show, read over
# the accessibility bus (accessible.py) as a screen reader reads it; the process must still run
# after each step. At the end it quits with Ctrl+Q, exits 0 and has saved the task typed in
# between. A crash between two windows shows here and nowhere else.
#
# usage: SmokeTest.sh PATH/TO/pendril    (run it on a private bus: dbus-run-session -- ...)
# Needs Xvfb, openbox, trayer, xdotool, xmessage, the accessibility bus (at-spi2-core) and
# Python's AT-SPI bindings (python3-gi, gir1.2-atspi-2.0). Each step waits for what it expects
# to show and goes on as soon as it does, so a busy machine only makes the test slower.
set -uo pipefail

program=${1:?usage: SmokeTest.sh PATH/TO/pendril}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox trayer xdotool xmessage; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (scripts/install-deps installs it)"
        exit 1
    fi
done
bus_launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && bus_launcher=$candidate && break
done
if [ -z "$bus_launcher" ] || ! /usr/bin/python3 -c \
    'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null; then
    echo "FAIL: the accessibility bus or Python's AT-SPI bindings are missing (scripts/install-deps"
    echo "installs at-spi2-core, python3-gi and gir1.2-atspi-2.0)"
    exit 1
fi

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
    echo "--- the windows on screen:"
    windows 2>/dev/null
    echo "--- what Pendril shows:"
    accessible dump 2>&1 | head -200
    local log
    for log in xvfb openbox trayer accessibility; do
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

alive() {
    [ -z "$pendril" ] && return 0
    kill -0 "$pendril" 2>/dev/null || {
        wait "$pendril"
        local status=$?
        pendril=
        fail "Pendril died (exit status $status)"
    }
}

# Runs the check until it holds or the deadline passes; Pendril must run meanwhile.
wait_for() {
    local what=$1
    shift
    local end=$((SECONDS + deadline_s))
    until "$@"; do
        alive
        if [ "$SECONDS" -ge "$end" ]; then
            fail "$what did not happen within ${deadline_s} s"
        fi
        sleep 0.1
    done
    alive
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

# The accessibility bus, which Pendril joins as it would for a screen reader.
"$bus_launcher" --launch-immediately >"$work/accessibility.log" 2>&1 &
started+=($!)
accessibility_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}
wait_for "the accessibility bus" accessibility_up
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Another application's window, on screen from the start: a new window takes the focus.
xmessage -geometry +60+120 "another application" >/dev/null 2>&1 &
started+=($!)
other_shown() { test -n "$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null)"; }
wait_for "the other window" other_shown

# A user of its own: home, XDG folders and a private runtime folder.
for folder in home home/Documents data config cache state runtime; do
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
# The popover: the program's window titled "Pendril", 348 wide; sets ID, X, Y, W and H.
popover() {
    local line
    line=$(windows | awk '$2 >= 300 && $6 == "Pendril" && NF == 6 { print; exit }')
    [ -n "$line" ] || return 1
    read -r ID W H X Y _ <<<"$line"
}
# A menu: one of the program's windows narrower than the popover, larger than the icon and
# taller than a tooltip.
menu_open() { windows | awk '$2 > 64 && $2 < 300 && $3 >= 48 { found = 1 } END { exit !found }'; }
menu_closed() { ! menu_open; }
# A tooltip: one of the program's windows wider than the icon and one or two lines tall.
tooltip_open() { windows | awk '$2 > 64 && $3 < 48 { found = 1 } END { exit !found }'; }
popover_open() { popover; }
popover_closed() { ! popover; }
# The main window: the window titled after one of its panes.
main_window() {
    windows | awk '{ id = $1; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, "") }
        /^(Statistics|General|Timer|Focus|Music|Goals|What.s New)$/ { print id; exit }'
}
main_window_open() { test -n "$(main_window)"; }
main_window_closed() { test -z "$(main_window)"; }
main_window_on() { [ "$(xdotool getwindowname "$(main_window)" 2>/dev/null)" = "$1" ]; }
# A window of the program with this title.
window_titled() { windows | cut -d ' ' -f 6- | grep -qxF -- "$1"; }
no_window_titled() { ! window_titled "$1"; }
focused_on_popover() { popover && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$ID" ]; }
# Whether window $1 lies in front of window $2 in the window manager's stacking order.
stacked_above() {
    local word index=0 upper="" lower=""
    for word in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,//g'); do
        index=$((index + 1))
        [ "$((word))" = "$1" ] && upper=$index
        [ "$((word))" = "$2" ] && lower=$index
    done
    [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}

# What Pendril shows, as the accessibility bus tells it: an element of a role whose name matches
# a regular expression whole, showing now. Menus are not in its tree (menu_open sees them).
accessible() { /usr/bin/python3 "$here/accessible.py" "$@"; }
shows() { accessible find "$1" "$2" >/dev/null 2>&1; }
shows_none() { ! shows "$1" "$2"; }
# Clicks the middle of what shows.
click_on() {
    local box x y w h
    box=$(accessible find "$1" "$2" 2>/dev/null) || fail "no $1 \"$2\" shows"
    read -r x y w h <<<"$box"
    click_at $((x + w / 2)) $((y + h / 2))
}

expect() { wait_for "$@"; }
passed() { echo "ok: $step ($((SECONDS - step_started)) s)"; }
begin() {
    step=$1
    step_started=$SECONDS
}

# The pointer's place, "X Y".
pointer() { xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p'; }
pointer_at() { [ "$(pointer)" = "$1 $2" ]; }
# Moves the pointer there, waits until the server has it there and clicks. (xdotool's own
# --sync waits for a motion, which never comes when the pointer is there already.)
click_at() {
    xdotool mousemove "$1" "$2"
    wait_for "the pointer moving to $1,$2" pointer_at "$1" "$2"
    xdotool click 1
}
# Rests the pointer on the middle of what shows, moved there from beside it so the program sees
# it arrive, as a tooltip needs.
hover_on() {
    local box x y w h
    box=$(accessible find "$1" "$2" 2>/dev/null) || fail "no $1 \"$2\" shows"
    read -r x y w h <<<"$box"
    xdotool mousemove $((x + w / 2 - 4)) $((y + h / 2))
    wait_for "the pointer moving beside it" pointer_at $((x + w / 2 - 4)) $((y + h / 2))
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    wait_for "the pointer moving onto it" pointer_at $((x + w / 2)) $((y + h / 2))
}
# Clicks a point of a window, given from its top left corner.
click_in() {
    local X= Y=
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || fail "no window $1"
    click_at $((X + $2)) $((Y + $3))
}
click_tray() {
    # A click that lands within moments of the popover closing for losing the focus is taken
    # for the click that took the focus; a user's second click comes later. The pause is the
    # user's pace, not a wait for something to show.
    sleep 0.5
    local icon
    icon=$(tray_icon)
    [ -n "$icon" ] || fail "no tray icon"
    click_in "$icon" 8 8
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
click_in "$other" 20 10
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

begin "a task typed into the add-task field is saved and listed"
click_tray
wait_for "the popover taking the focus" focused_on_popover
click_on text "Add a task"
xdotool type --delay 20 "Smoke task"
xdotool key Return
task_saved() { grep -qs '"title": "Smoke task"' "$tasks"; }
expect "the task being saved" task_saved
expect "the task in the list" shows "list item" "Smoke task"
passed

begin "Start, then Pause: the popover says paused"
click_on "push button" "Start"
running() { shows filler "Session 1 of 4 · ends .*" && shows "push button" "Pause"; }
expect "the phase running" running
click_on "push button" "Pause"
paused() { shows filler "Session 1 of 4 · paused" && shows "push button" "Resume"; }
expect "the popover saying paused" paused
passed

begin "the phase menu opens over the popover, and Escape closes only the menu"
click_on "push button" "Phase: .*"
expect "the phase menu" menu_open
xdotool key Escape
expect "the phase menu closing" menu_closed
popover || fail "the popover closed with the menu"
passed

begin "the phase menu's button shows its tooltip"
hover_on "push button" "Phase: .*"
expect "the tooltip" tooltip_open
passed

begin "the More menu's Statistics… opens the main window"
click_on "push button" "More"
expect "the More menu" menu_open
# Statistics… is the menu's first item.
xdotool key Down Return
expect "the main window on Statistics" main_window_on "Statistics"
passed

begin "the main window comes in front of the popover, and a tray click brings the popover back"
popover || fail "the popover closed when the main window opened"
main_in_front() { popover && stacked_above "$(main_window)" "$ID"; }
expect "the main window in front of the popover" main_in_front
click_tray
popover_in_front() { popover && stacked_above "$ID" "$(main_window)"; }
expect "the popover in front of the main window" popover_in_front
wait_for "the popover taking the focus" focused_on_popover
passed

begin "the Goals pane's Export Data… opens the file chooser, whose Save writes the backup"
xdotool windowactivate --sync "$(main_window)" 2>/dev/null
click_on "page tab" "Goals"
expect "the main window on Goals" main_window_on "Goals"
click_on "push button" "Export Data…"
expect "the file chooser" window_titled "Save As"
# The name is filled in: Return saves under it, in the user's documents.
xdotool key Return
backup_written() { compgen -G "$HOME/Documents/Pendril Backup ????-??-??.json" >/dev/null; }
expect "the backup being written" backup_written
expect "the file chooser closing" no_window_titled "Save As"
backup=$(basename "$(compgen -G "$HOME/Documents/Pendril Backup ????-??-??.json" | head -1)")
passed

begin "Import Data…'s file chooser closes with Escape and changes nothing"
click_on "push button" "Import Data…"
expect "the file chooser" window_titled "Open"
xdotool key Escape
expect "the file chooser closing" no_window_titled "Open"
expect "no question asked" shows_none "push button" "Replace Current Data"
passed

begin "Import Data… with the backup chosen asks first, and Cancel keeps the data"
click_on "push button" "Import Data…"
expect "the file chooser" window_titled "Open"
xdotool type --delay 20 "$backup"
xdotool key Return
expect "the file chooser closing" no_window_titled "Open"
expect "the question" shows "push button" "Replace Current Data"
click_on "push button" "Cancel"
expect "the question closing" shows_none "push button" "Replace Current Data"
task_saved || fail "tasks.json changed: $(cat "$tasks" 2>&1)"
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
