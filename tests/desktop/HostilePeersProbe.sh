#!/usr/bin/env bash
# Probes the built program against a broken or hostile desktop peer (tests/support/HostilePeer.cpp)
# on a desktop of its own, as SmokeTest.sh sets one up, and prints what it measured: memory,
# processor time, how long a quit signal took, and whether the last change was saved. Not a
# test: the figures depend on the machine; the closing note of a change quotes them.
#
# usage: HostilePeersProbe.sh PATH/TO/pendril PATH/TO/pendril_hostile_peer SCENARIO [SHOTS]
#   chooser-dies      the file chooser takes Import's request, never answers and dies; then Export
#                     and Import must still work
#   chooser-silent    the file chooser takes every request and never answers: the next click
#                     closes the open request and asks again
#   settings-flood    30 s of colour-scheme changes; then 60 s of quiet, Export and Import, and a
#                     second flood during which a task is added and the quit signal sent
#   notifications-flood   the same with signals about notifications Pendril never sent
# FLOOD_MS sets a flood's length (default 30000) and RATE its signals a second (default: as fast
# as the bus takes them); QUIT_BY=keys quits with Ctrl+Q instead of SIGTERM.
# Run it on a private bus (dbus-run-session -- ...). DISPLAY_NUMBER picks the X display (default
# 220); SHOTS, a folder, gets a screenshot of the desktop after each step.
set -uo pipefail

program=${1:?usage: HostilePeersProbe.sh PENDRIL PEER SCENARIO [SHOTS]}
peer=${2:?usage: HostilePeersProbe.sh PENDRIL PEER SCENARIO [SHOTS]}
scenario=${3:?usage: HostilePeersProbe.sh PENDRIL PEER SCENARIO [SHOTS]}
shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
number=${DISPLAY_NUMBER:-220}
flood_ms=${FLOOD_MS:-30000}
# Signals a second in a flood (0: as fast as the bus takes them).
rate=${RATE:-0}
# How the program is told to quit at the end: signal (SIGTERM) or keys (Ctrl+Q in the popover).
quit_by=${QUIT_BY:-signal}

work=$(mktemp -d)
started=()
pendril=
peer_pid=
cleanup() {
    local pid
    for pid in $pendril $peer_pid "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null
    if [ -n "$shots" ]; then
        cp "$work/pendril.log" "$shots/$scenario-pendril.log" 2>/dev/null
        cp "$work/peer.log" "$shots/$scenario-peer.log" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
deadline_s=120

fail() {
    echo "FAIL: $*"
    echo "--- Pendril's output:"
    tail -40 "$work/pendril.log" 2>/dev/null
    echo "--- the peer's output:"
    tail -20 "$work/peer.log" 2>/dev/null
    exit 1
}
alive() {
    [ -z "$pendril" ] && return 0
    kill -0 "$pendril" 2>/dev/null || fail "Pendril died"
}
wait_for() {
    local what=$1
    shift
    local end=$((SECONDS + deadline_s))
    until "$@"; do
        alive
        [ "$SECONDS" -lt "$end" ] || fail "$what did not happen within ${deadline_s} s"
        sleep 0.1
    done
}
shot() { [ -n "$shots" ] && import -window root "$shots/$scenario-$1.png" 2>/dev/null; }

Xvfb ":$number" -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
started+=($!)
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
x_up() { xdpyinfo >/dev/null 2>&1; }
wait_for "the X server" x_up
openbox --sm-disable >"$work/openbox.log" 2>&1 &
started+=($!)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false >"$work/trayer.log" 2>&1 &
started+=($!)
bus_launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && bus_launcher=$candidate && break
done
"$bus_launcher" --launch-immediately >"$work/accessibility.log" 2>&1 &
started+=($!)
accessibility_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}
wait_for "the accessibility bus" accessibility_up
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

for folder in home home/Documents data config cache state runtime; do
    mkdir -p "$work/$folder"
done
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
tasks="$XDG_DATA_HOME/Pendril/tasks.json"

windows() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pendril" 2>/dev/null); do
        local X= Y= WIDTH= HEIGHT=
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || continue
        echo "$window $WIDTH $HEIGHT $X $Y $(xdotool getwindowname "$window" 2>/dev/null)"
    done
}
tray_icon() { windows | awk '$2 <= 64 && $3 <= 64 { print $1; exit }'; }
popover() {
    local line
    line=$(windows | awk '$2 >= 300 && $6 == "Pendril" && NF == 6 { print; exit }')
    [ -n "$line" ] || return 1
    read -r ID W H X Y _ <<<"$line"
}
popover_open() { popover; }
focused_on_popover() { popover && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$ID" ]; }
main_window() {
    windows | awk '{ id = $1; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, "") }
        /^(Statistics|General|Timer|Focus|Music|Goals|What.s New)$/ { print id; exit }'
}
main_window_on() { [ "$(xdotool getwindowname "$(main_window)" 2>/dev/null)" = "$1" ]; }
menu_open() { windows | awk '$2 > 64 && $2 < 300 { found = 1 } END { exit !found }'; }
window_titled() { windows | cut -d ' ' -f 6- | grep -qxF -- "$1"; }
no_window_titled() { ! window_titled "$1"; }
accessible() { /usr/bin/python3 "$here/accessible.py" "$@"; }
shows() { accessible find "$1" "$2" >/dev/null 2>&1; }
pointer_at() { [ "$(xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')" = "$1 $2" ]; }
click_at() {
    xdotool mousemove "$1" "$2"
    wait_for "the pointer moving" pointer_at "$1" "$2"
    xdotool click 1
}
click_on() {
    local box x y w h
    box=$(accessible find "$1" "$2" 2>/dev/null) || fail "no $1 \"$2\" shows"
    read -r x y w h <<<"$box"
    click_at $((x + w / 2)) $((y + h / 2))
}
click_tray() {
    sleep 0.5
    local icon X= Y=
    icon=$(tray_icon)
    [ -n "$icon" ] || fail "no tray icon"
    eval "$(xdotool getwindowgeometry --shell "$icon" 2>/dev/null)"
    click_at $((X + 8)) $((Y + 8))
}

# Resident memory in MB and processor time in seconds (user and system) of the program.
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$pendril/status"; }
cpu_s() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$pendril/stat"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The share of one core the program used since the processor time and moment given.
share() {
    awk -v a="$1" -v b="$(cpu_s)" -v t0="$2" -v t1="$(now_ms)" \
        'BEGIN { printf "%.1f %%", 100 * (b - a) / ((t1 - t0) / 1000) }'
}
peer_said() { grep -q -- "$1" "$work/peer.log"; }
peer_said_times() { [ "$(grep -c -- "$1" "$work/peer.log")" -ge "$2" ]; }

open_goals() {
    click_tray
    wait_for "the popover" popover_open
    wait_for "the popover taking the focus" focused_on_popover
    click_on "push button" "More"
    wait_for "the More menu" menu_open
    xdotool key Down Return
    wait_for "the main window" main_window_on "Statistics"
    xdotool windowactivate --sync "$(main_window)" 2>/dev/null
    click_on "page tab" "Goals"
    wait_for "the Goals pane" main_window_on "Goals"
}
export_and_import_work() {
    xdotool windowactivate --sync "$(main_window)" 2>/dev/null
    rm -f "$HOME/Documents/"Pendril\ Backup*.json
    click_on "push button" "Export Data…"
    wait_for "Pendril's own Save As" window_titled "Save As"
    shot export
    xdotool key Return
    written() { compgen -G "$HOME/Documents/Pendril Backup ????-??-??.json" >/dev/null; }
    wait_for "the export being written" written
    wait_for "Save As closing" no_window_titled "Save As"
    click_on "push button" "Import Data…"
    wait_for "Pendril's own Open" window_titled "Open"
    shot import
    xdotool type --delay 20 "$(basename "$(compgen -G "$HOME/Documents/Pendril Backup ????-??-??.json" | head -1)")"
    xdotool key Return
    wait_for "the import's question" shows "push button" "Replace Current Data"
    click_on "push button" "Cancel"
    echo "Export and Import: work (Pendril's own dialogs; the backup written, read and offered)"
}
popover_closed() { ! popover; }
add_task() {
    # It may have stayed open behind the main window.
    if popover; then
        click_tray
        wait_for "the popover closing" popover_closed
    fi
    click_tray
    wait_for "the popover" popover_open
    wait_for "the popover taking the focus" focused_on_popover
    click_on text "Add a task"
    xdotool type --delay 20 "$1"
    xdotool key Return
}
# Sends SIGTERM (or Ctrl+Q, with QUIT_BY=keys) and prints how long the program took to end, its status and whether the task
# named is in the saved list.
quit_by_signal() {
    local start end status
    local how=SIGTERM
    start=$(date +%s%N)
    if [ "$quit_by" = keys ]; then
        how="Ctrl+Q in the popover"
        xdotool key ctrl+q
    else
        kill -TERM "$pendril"
    fi
    while kill -0 "$pendril" 2>/dev/null; do
        sleep 0.01
        [ $((($(date +%s%N) - start) / 1000000)) -lt 60000 ] || fail "no quit within 60 s"
    done
    end=$(date +%s%N)
    wait "$pendril"
    status=$?
    pendril=
    echo "$how to exit: $(((end - start) / 1000000)) ms, exit status $status"
    if grep -qs "\"title\": \"$1\"" "$tasks"; then
        echo "last change (task \"$1\"): saved"
    else
        echo "last change (task \"$1\"): NOT saved"
    fi
    grep -i "QSocketNotifier" "$work/pendril.log" && echo "(warning above at quit)"
}

case $scenario in
chooser-dies) "$peer" chooser-silent --die-after-ms 1500 >"$work/peer.log" 2>&1 & ;;
chooser-silent) "$peer" chooser-silent >"$work/peer.log" 2>&1 & ;;
settings-flood | notifications-flood)
    "$peer" "$scenario" --wait-ms 12000 --for-ms "$flood_ms" --again-after-ms 90000 \
        --rate "$rate" >"$work/peer.log" 2>&1 &
    ;;
*) fail "no scenario $scenario" ;;
esac
peer_pid=$!
wait_for "the peer on the bus" peer_said "on the bus"

# A warning's stack, should one come at quit.
QT_MESSAGE_PATTERN='%{type}: %{message}%{if-warning} [%{backtrace depth=24 separator="|"}]%{endif}' \
    "$program" >"$work/pendril.log" 2>&1 </dev/null &
pendril=$!
icon_shown() { test -n "$(tray_icon)"; }
wait_for "the tray icon" icon_shown
sleep 3
echo "scenario: $scenario"
echo "at rest: $(rss_mb) MB, $(cpu_s) s of processor time"

case $scenario in
chooser-dies)
    open_goals
    click_on "push button" "Import Data…"
    wait_for "the portal asked" peer_said "asked: OpenFile"
    wait_for "the portal dying" peer_said "leaving the bus"
    peer_pid=
    sleep 1
    shot after-death
    export_and_import_work
    ;;
chooser-silent)
    open_goals
    click_on "push button" "Import Data…"
    wait_for "the portal asked" peer_said "asked: OpenFile"
    sleep 1
    click_on "push button" "Export Data…"
    wait_for "the portal asked again" peer_said "asked: SaveFile"
    wait_for "the first request closed" peer_said "closed: "
    echo "a second click on a portal that never answered: its request closed, asked again"
    click_on "push button" "Import Data…"
    wait_for "the portal asked a third time" peer_said_times "asked: " 3
    echo "and again: $(grep -c 'asked: ' "$work/peer.log") requests, $(grep -c 'closed: ' "$work/peer.log") closed"
    ;;
*)
    wait_for "the flood" peer_said "flood starts"
    peak=0
    flooding() { ! peer_said "flood ends"; }
    flood_cpu=$(cpu_s)
    flood_start=$(now_ms)
    while flooding; do
        alive
        m=$(rss_mb)
        [ "$m" -gt "$peak" ] && peak=$m
        sleep 0.5
    done
    echo "flood: $(grep 'flood ends' "$work/peer.log" | head -1 | sed 's/flood ends: //'); peak $peak MB; $(share "$flood_cpu" "$flood_start") of a core during it"
    shot flood-ended
    before=$(cpu_s)
    after_start=$(now_ms)
    sleep 5
    echo "5 s after the flood: $(rss_mb) MB; $(share "$before" "$after_start") of a core in those 5 s"
    before=$(cpu_s)
    after_start=$(now_ms)
    sleep 55
    echo "60 s after the flood: $(rss_mb) MB; $(share "$before" "$after_start") of a core from 5 s to 60 s after"
    open_goals
    export_and_import_work
    xdotool windowactivate --sync "$(main_window)" 2>/dev/null
    xdotool key alt+F4
    wait_for "the second flood" peer_said_times "flood starts" 2
    sleep 5
    add_task "Added during the flood"
    sleep 1
    shot second-flood
    echo "during the second flood: $(rss_mb) MB"
    quit_by_signal "Added during the flood"
    ;;
esac
if [ -n "$pendril" ]; then
    echo "at the end: $(rss_mb) MB"
    # The popover is reached from the tray once the main window is gone.
    if [ -n "$(main_window)" ]; then
        xdotool windowactivate --sync "$(main_window)" 2>/dev/null
        xdotool key alt+F4
    fi
    add_task "Last task"
    sleep 1
    quit_by_signal "Last task"
fi
