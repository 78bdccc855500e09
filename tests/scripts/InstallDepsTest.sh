#!/usr/bin/env bash
# scripts/install-deps asks dpkg once for the whole list and installs exactly what is missing:
# run against stand-ins for dpkg-query, apt-get and sudo that record their calls.
set -uo pipefail

script=${1:?usage: InstallDepsTest.sh path/to/install-deps}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
failures=0

# Answers like dpkg-query -W: a line for each known package, in the format asked, for the
# packages named in $work/status ("name status" lines); others are unknown (exit 1).
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$WORK/calls"
shift 2 # -W -f=FORMAT
status=0
for package in "$@"; do
    line=$(grep -m1 "^$package " "$WORK/status" || true)
    if [ -z "$line" ]; then
        echo "dpkg-query: no packages found matching $package" >&2
        status=1
    else
        echo "$line"
    fi
done
exit $status
STUB
printf '#!/usr/bin/env bash\necho "apt-get $*" >>"$WORK/calls"\n' >"$work/bin/apt-get"
printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

packages=$(sed -n '/^packages=(/,/^)/p' "$script" | grep -Ev '^\s*(#|packages=\(|\))' | tr -d ' ')
first=$(head -n 1 <<<"$packages")
last=$(tail -n 1 <<<"$packages")

# Each case: what dpkg knows beyond "every package installed", and the install expected.
check() {
    local name=$1 change=$2 expected=$3
    sed 's/$/ install ok installed/' <<<"$packages" >"$work/status"
    if [ -n "$change" ]; then
        sed -i "$change" "$work/status"
    fi
    : >"$work/calls"
    WORK=$work PATH="$work/bin:$PATH" bash "$script" >"$work/out" 2>&1
    local status=$?
    local queries installs
    queries=$(grep -c '^dpkg-query' "$work/calls")
    installs=$(grep '^apt-get install' "$work/calls" | sed 's/.*--no-install-recommends *//')
    if [ "$status" -ne 0 ] || [ "$queries" -ne 1 ] || [ "$installs" != "$expected" ]; then
        echo "FAIL $name: exit $status, $queries dpkg queries, installed '$installs'," \
             "expected one query and '$expected'"
        cat "$work/out"
        failures=$((failures + 1))
    fi
}

check "all installed" "" ""
check "first unknown to dpkg" "/^$first /d" "$first"
check "last removed, its configuration kept" \
    "s/^$last .*/$last deinstall ok config-files/" "$last"
check "two missing" "/^$first /d; s/^$last .*/$last not-installed/" "$first $last"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "install-deps asks dpkg once and installs only what is missing"
