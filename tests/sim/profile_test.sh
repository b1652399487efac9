#!/usr/bin/env bash
# profile_test.sh PHONE KAV_ELF SOURCE OUT: the profiler's file as valgrind's callgrind_annotate
# reads it (routines' own and inclusive instructions in their source files, calls between
# routines, platform calls as callees counted as the trace counts them, costs and calls at their
# source lines), its line at the end, and the profiles it refuses.
set -euo pipefail
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"
phone=$1 kav=$2 src=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
cd "$out"

"$phone" "$kav" --headless --quiet --dir run --keys "DOWN DOWN UP" --trace trace.txt \
  --profile kav.out 2> run.err
expect run.err '^phone: profile kav.out: per key on average [0-9]+ instructions and [0-9]+ platform calls \(3 keys; start-up [0-9]+ instructions and [0-9]+ platform calls\)$'
[ "$(wc -l < run.err)" = 1 ] || fail "more than the profile's line: $(cat run.err)"

# calls TREE FUNCTION: the block of callgrind_annotate's tree output about FUNCTION (its callers
# or callees, then it).
calls() { awk -v f="*  $2 [" 'BEGIN { RS = "" } index($0, f)' "$1"; }

callgrind_annotate kav.out > self.txt
callgrind_annotate --inclusive=yes kav.out > inclusive.txt
callgrind_annotate --tree=caller kav.out > callers.txt
# The routines by their own instructions, demangled; the total is the file's summary.
total=$(sed -n 's/^summary: //p' kav.out | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')
# Each routine is shown in its source file (by the image's line table, at the source's path).
expect self.txt "^$total \(100.0%\) +PROGRAM TOTALS" \
  "^ *[0-9,]+ \( *[0-9.]+%\) +$src/kav/src/kav/screen.cpp:paint \[kav.elf\]\$" \
  "^ *[0-9,]+ \( *[0-9.]+%\) +$src/ui/menu.cpp:ui::drawStrip\(unsigned char, int\) \[kav.elf\]\$"
# Each key's handler runs once a key and repaints once; with what it calls, it is nearly all of
# what the keys cost.
calls callers.txt "$src/kav/src/kav/screen.cpp:paint" |
  grep -qE "^ *[0-9,]+ \( *[0-9.]+%\) +< $src/kav/src/kav/keys.cpp:HandleKeypress \(3x\) \[" ||
  fail "paint is not called by HandleKeypress three times"
perKey=$(sed -nE 's/.*per key on average ([0-9]+) instructions.*/\1/p' run.err)
handler=$(sed -nE 's/^ *([0-9,]+) .*keys.cpp:HandleKeypress \[kav.elf\]$/\1/p' inclusive.txt | tr -d ,)
[ -n "$handler" ] && [ "$handler" -le $((3 * perKey + 3)) ] && [ "$handler" -ge $((3 * perKey * 9 / 10)) ] ||
  fail "HandleKeypress with its callees: ${handler:-none} instructions, the keys: 3 x $perKey"
# A platform call is a callee, called as often as the trace says.
fills=$(grep -c ' UIS_CanvasFillRect(' trace.txt)
[ "$fills" -gt 0 ] || fail "the trace has no UIS_CanvasFillRect"
calls callers.txt '(platform):UIS_CanvasFillRect' | grep -qF "< $src/ui/kav/canvas.cpp:FillRect (${fills}x) [" ||
  fail "UIS_CanvasFillRect is not FillRect's callee ${fills} times"

# Costs by source line: the source annotated, each line with its instructions and each call
# under the line that made it; the lines of a file add up to its routines' own instructions.
callgrind_annotate --auto=yes kav.out > lines.txt
screen=$(awk -v f="-- Auto-annotated source: $src/kav/src/kav/screen.cpp" \
  'index($0, f) == 1 { on = 1; next } /^-- Auto-annotated source:/ { on = 0 } on' lines.txt)
[ -n "$screen" ] || fail "no annotated source of screen.cpp"
echo "$screen" | grep -qE '^ *[0-9,]+ \( *[0-9.]+%\)  extern "C" void paint\(\) \{$' ||
  fail "paint's first line has no cost"
echo "$screen" | grep -qE "^ *[0-9,]+ \\( *[0-9.]+%\\)  => $src/ui/kav/canvas.cpp:FillRect \\([0-9]+x\\)$" ||
  fail "paint's calls of FillRect are not under their line"
own=$(sed -nE "s|^ *([0-9,]+) .*$src/kav/src/kav/screen.cpp:paint \[kav.elf\]\$|\1|p" self.txt | tr -d ,)
lines=$(echo "$screen" | awk '/=>/ { next } /^ *[0-9,]+ \(/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
[ "$lines" -ge "$own" ] || fail "screen.cpp's lines cost $lines, paint alone $own"

# What cannot be profiled says so in one line, and leaves no file.
status=0
"$phone" "$kav" --headless --dir run --profile missing/kav.out 2> missing.err || status=$?
[ "$status" = 1 ] || fail "a profile in a missing folder: exit status $status, want 1"
expect missing.err '^phone: cannot write profile missing/kav.out: No such file or directory$'
[ "$(wc -l < missing.err)" = 1 ] || fail "a profile in a missing folder: more than one line"
mkdir folder.out
status=0
"$phone" "$kav" --headless --dir run --profile folder.out 2> folder.err || status=$?
[ "$status" = 1 ] || fail "a profile that is a folder: exit status $status, want 1"
expect folder.err '^phone: cannot write profile folder.out: it is a folder$'
status=0
"$phone" "${kav%.elf}.so" --headless --dir run --profile host.out 2> host.err || status=$?
[ "$status" = 2 ] || fail "a host image: exit status $status, want 2"
expect host.err '^phone: --profile profiles phone images \(.elf\); for a host image: valgrind --tool=callgrind phone .*kav.so \.\.\.$'
[ ! -e host.out ] || fail "a host image left a profile"
[ -z "$(ls | grep -E '\.out\.[A-Za-z0-9]{6}$')" ] || fail "an unfinished profile was left behind"
echo "profile_test: ok"
