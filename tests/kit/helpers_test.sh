#!/usr/bin/env bash
# helpers_test.sh PHONE IMAGE: the helper routines' program runs to its end and every check of
# it passes.
set -uo pipefail
out=$("$1" "$2" --headless 2>&1)
status=$?
# The program's debug lines, each after its name: "kit_helpers: 69 checks, 0 failed".
if [ $status -ne 0 ] || ! grep -qE ': [1-9][0-9]* checks, 0 failed$' <<<"$out"; then
  echo "$2 (exit status $status):"; echo "$out"; exit 1
fi
grep -E ': [0-9]+ checks' <<<"$out"
