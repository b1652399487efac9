#!/usr/bin/env bash
# helpers_test.sh PHONE IMAGE: the helper routines' program runs to its end and every check of
# it passes; a phone image's division by zero stops in __aeabi_idiv0 (exit status 1).
set -uo pipefail
out=$("$1" "$2" --headless 2>&1)
status=$?
# The program's debug lines, each after its name: "kit_helpers: 69 checks, 0 failed".
if [ $status -ne 0 ] || ! grep -qE ': [1-9][0-9]* checks, 0 failed$' <<<"$out"; then
  echo "$2 (exit status $status):"; echo "$out"; exit 1
fi
grep -E ': [0-9]+ checks' <<<"$out"
if [[ $2 == *.elf ]]; then
  out=$("$1" "$2" --headless --keys UP 2>&1)
  status=$?
  if [ $status -ne 1 ] || ! grep -q 'undefined instruction in __aeabi_idiv0 ' <<<"$out"; then
    echo "$2 --keys UP (exit status $status): no stop in __aeabi_idiv0:"; echo "$out"; exit 1
  fi
fi
