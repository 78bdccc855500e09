#!/usr/bin/env bash
# Runs scripts/check-layers over small planted trees: each case is one file, the expected exit
# status and the text the report must hold (the file and line it rejects).
set -uo pipefail

check=${1:?usage: LayerCheckTest.sh path/to/check-layers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME STATUS EXPECTED FILE CONTENTS
run_case() {
    local name=$1 status=$2 expected=$3 file=$4 contents=$5
    local tree="$work/$name"
    mkdir -p "$tree/src/core" "$(dirname "$tree/$file")"
    printf '#pragma once\n' >"$tree/src/core/Base.h"
    printf '%b' "$contents" >"$tree/$file"
    local output actual
    output=$("$check" "$tree" 2>&1)
    actual=$?
    if [ "$actual" -ne "$status" ]; then
        echo "FAIL $name: exit $actual, wanted $status; output: $output"
        failures=$((failures + 1))
    elif [ -n "$expected" ] && [[ "$output" != *"$expected"* ]]; then
        echo "FAIL $name: output lacks \"$expected\": $output"
        failures=$((failures + 1))
    elif [ "$status" -eq 0 ] && [ -n "$output" ]; then
        echo "FAIL $name: clean tree reported: $output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

ok='#include "core/Base.h"\n#include <QString>\n'

# Downward and same-layer includes are fine everywhere, widgets in the views and the shell.
run_case down-from-settings 0 "" src/settings/S.cpp "$ok#include \"platform/P.h\"\n#include \"settings/S.h\"\n"
run_case down-from-focus 0 "" src/focus/F.cpp "#include \"settings/S.h\"\n#include \"platform/P.h\"\n"
run_case widgets-in-ui 0 "" src/ui/look/V.cpp "#include <QLabel>\n#include <QtWidgets/QWidget>\n#include \"app/A.h\"\n"
run_case shell-uses-all 0 "" src/shell/main.cpp "#include \"ui/V.h\"\n#include \"music/M.h\"\n#include \"focus/F.h\"\n"
run_case tools-use-all 0 "" src/tools/T.cpp "#include \"shell/S.h\"\n#include <QWidget>\n"
run_case same-folder 0 "" src/app/A.cpp "#include \"A.h\"\n#include \"../core/Base.h\"\n"
run_case commented-out 0 "" src/core/C.cpp "// #include \"settings/S.h\"\n$ok"

# Upward includes, each named by file and line.
run_case core-uses-settings 1 "src/core/time/C.cpp:3: includes settings/AppSettings.h: core may not use settings" \
    src/core/time/C.cpp "$ok#include \"settings/AppSettings.h\"\n"
run_case platform-uses-app 1 "src/platform/linux/L.h:2:" src/platform/linux/L.h "#pragma once\n#  include <app/A.h>\n"
run_case relative-upward 1 "src/core/C.cpp:1: includes ../ui/V.h: core may not use ui" src/core/C.cpp "#include \"../ui/V.h\"\n"
run_case focus-uses-music 1 "src/focus/F.cpp:1: includes music/M.h: focus may not use music" src/focus/F.cpp "#include \"music/M.h\"\n"
run_case music-uses-focus 1 "music may not use focus" src/music/M.cpp "#include \"focus/F.h\"\n"
run_case app-uses-ui 1 "src/app/A.cpp:3:" src/app/A.cpp "$ok#include \"ui/look/Palette.h\"\n"
run_case ui-uses-shell 1 "ui may not use shell" src/ui/V.cpp "#include \"shell/S.h\"\n"
run_case nothing-uses-tools 1 "nothing under src/ may use tools" src/shell/S.cpp "#include \"tools/T.h\"\n"

# Above platform, Linux implementations are named only where an environment chooses them.
run_case linux-in-app-environment 0 "" src/app/AppEnvironment.cpp "#include \"platform/linux/L.h\"\n"
run_case linux-in-ui-environment 0 "" src/ui/window/WindowEnvironment.cpp "#include \"platform/linux/L.h\"\n"
run_case linux-in-shell 0 "" src/shell/S.cpp "#include \"platform/linux/x11/L.h\"\n"
run_case linux-in-platform 0 "" src/platform/linux/L.cpp "#include \"platform/linux/M.h\"\n"
run_case linux-in-focus 1 "src/focus/F.h:3: includes platform/linux/SerialQueue.h: focus uses the platform interfaces" \
    src/focus/F.h "#pragma once\n#include \"platform/BrowserQuery.h\"\n#include \"platform/linux/SerialQueue.h\"\n"
run_case linux-relative-from-focus 1 "src/focus/F.cpp:1:" src/focus/F.cpp "#include \"../platform/linux/L.h\"\n"
run_case linux-in-settings 1 "src/settings/S.cpp:1:" src/settings/S.cpp "#include \"platform/linux/L.h\"\n"
run_case linux-in-music 1 "src/music/M.cpp:1:" src/music/M.cpp "#include <platform/linux/L.h>\n"
run_case linux-in-app-model 1 "src/app/AppModel.cpp:1:" src/app/AppModel.cpp "#include \"platform/linux/L.h\"\n"
run_case linux-in-ui-view 1 "src/ui/window/Pane.cpp:1:" src/ui/window/Pane.cpp "#include \"platform/linux/L.h\"\n"

# Widget headers in model code.
run_case widget-in-app 1 "src/app/A.cpp:3: includes widget header <QLabel>" src/app/A.cpp "$ok#include <QLabel>\n"
run_case widget-module-in-core 1 "src/core/C.h:1:" src/core/C.h "#include <QtWidgets>\n"
run_case svg-widget-in-settings 1 "src/settings/S.cpp:1:" src/settings/S.cpp "#include <QtSvgWidgets/QSvgWidget>\n"
run_case widget-in-platform 1 "src/platform/P.cpp:1:" src/platform/P.cpp "#include <QSystemTrayIcon>\n"
run_case widget-in-music 1 "src/music/M.cpp:1:" src/music/M.cpp "#include <QWidget>\n"

# A folder outside the order must be placed in it before it can be checked.
run_case unknown-folder 1 "src/extras is not a layer" src/extras/E.cpp "$ok"

# The repository itself passes.
if output=$("$check" 2>&1); then
    echo "ok   repository"
else
    echo "FAIL repository: $output"
    failures=$((failures + 1))
fi

exit $((failures > 0))
