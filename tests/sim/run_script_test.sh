#!/usr/bin/env bash
# run_script_test.sh SCRIPTS WORK: scripts/run, with stand-ins for scripts/setup, cmake and the
# phone command, says each step on standard error and lets the build's own progress through
# there (a first build is minutes long), keeps the configuration's lines unless it fails, and
# leaves standard output to the phone command.
set -uo pipefail
source "$(dirname "$0")/expect.sh"
scripts=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$scripts/run" "$work/tree/scripts/run"
printf '#!/bin/sh\necho "setup: everything is there"\n' >"$work/tree/scripts/setup"
cat >"$work/bin/cmake" <<'STAND_IN'
#!/bin/sh
# cmake as scripts/run calls it: configure (failing when asked to), or build the phone command.
case "$1" in
  --preset)
    echo "-- Configuring done"
    [ -z "${FAIL_CONFIGURE:-}" ] || { echo "CMake Error: no compiler" >&2; exit 1; } ;;
  --build)
    echo "[1/2] Building CXX object sim/main.cpp.o"
    mkdir -p build/default
    printf '#!/bin/sh\necho "phone $*"\n' >build/default/phone
    chmod +x build/default/phone
    echo "[2/2] Linking CXX executable phone" ;;
esac
STAND_IN
chmod +x "$work/tree/scripts/run" "$work/tree/scripts/setup" "$work/bin/cmake"
export PATH="$work/bin:$PATH"
run() { "$work/tree/scripts/run" "$@" >"$work/out" 2>"$work/err"; }

run pemblo --lang ru || fail "scripts/run failed: $(cat "$work/err")"
expect "$work/err" '^run: checking the packages' '^setup: everything is there' \
  '^run: configuring' '^run: the first build' '^\[1/2\] Building' '^\[2/2\] Linking' \
  '^run: starting phone pemblo --lang ru$'
! grep -q 'Configuring done' "$work/err" || fail "the configuration's lines were shown"
[ "$(cat "$work/out")" = "phone pemblo --lang ru" ] || fail "standard output: $(cat "$work/out")"

run || fail "scripts/run failed the second time"
! grep -q 'first build' "$work/err" || fail "a later build called itself the first"
expect "$work/out" '^phone kav$'

FAIL_CONFIGURE=1 run && fail "a failed configuration went on"
expect "$work/err" 'Configuring done' 'CMake Error: no compiler'
! grep -q '^run: starting' "$work/err" || fail "started after a failed configuration"
echo "run_script_test: ok"
