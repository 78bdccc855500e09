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

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "make run builds the program only; make build builds everything"
