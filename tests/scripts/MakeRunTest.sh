#!/usr/bin/env bash
# `make run` builds only the program and the tool it runs before starting it; `make build`
# builds everything. Read from make's dry run, which runs nothing.
set -uo pipefail

root=${1:?usage: MakeRunTest.sh path/to/repository}
failures=0

run=$(make --no-print-directory -n -C "$root" run) || { echo "FAIL: make -n run: $run"; exit 1; }
builds=$(grep -E '^cmake --build' <<<"$run")
if [ "$builds" != "cmake --build --preset release --target pendril pendril-shortcuts" ]; then
    echo "FAIL run: builds more than the program: $builds"
    failures=$((failures + 1))
fi
if [ "$(tail -n 1 <<<"$run")" != "build/release/bin/pendril" ]; then
    echo "FAIL run: does not end by starting the program: $(tail -n 1 <<<"$run")"
    failures=$((failures + 1))
fi

build=$(make --no-print-directory -n -C "$root" build) || { echo "FAIL: make -n build: $build"; exit 1; }
if ! grep -qx 'cmake --build --preset release' <<<"$build"; then
    echo "FAIL build: does not build everything: $build"
    failures=$((failures + 1))
fi

# A build folder is configured only when it was never configured or the presets changed since;
# otherwise the build's own check runs CMake again when its inputs changed. Read in a copy of
# the Makefile and presets, so the real build folders play no part.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/Makefile" "$root/CMakePresets.json" "$work/"
configures() {
    local commands
    commands=$(make --no-print-directory -n -C "$work" "$1" 2>&1)
    grep -qx "cmake --preset $2" <<<"$commands"
}
for target in "run release" "test dev"; do
    read -r goal preset <<<"$target"
    if ! configures "$goal" "$preset"; then
        echo "FAIL $goal: a fresh tree is not configured"
        failures=$((failures + 1))
    fi
    mkdir -p "$work/build/$preset"
    touch -d '2 hours ago' "$work/CMakePresets.json"
    touch -d '1 hour ago' "$work/build/$preset/build.ninja"
    if configures "$goal" "$preset"; then
        echo "FAIL $goal: a configured build folder is configured again"
        failures=$((failures + 1))
    fi
    touch "$work/CMakePresets.json"
    if ! configures "$goal" "$preset"; then
        echo "FAIL $goal: changed presets are not configured again"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "make run builds the program only; make build builds everything; configured folders are not configured again"
