#!/usr/bin/env bash
# The window under a real X server (Xvfb), driven by xdotool as a user would: the zoom held to
# what the screen holds, the idle window asleep, F12's screenshot named in the title, the red
# end key on End, the note and R's restart once the program ends, Q quitting, and a paste into
# the character editor, the window's size and place. The screenshot folder does not exist yet:
# F12 makes it.
# usage: window_x11.sh PHONE WORKDIR
set -euo pipefail
phone=$1; work=$2
rm -rf "$work"; mkdir -p "$work"
cd "$work"

fail() { echo "window_x11: $*" >&2; cat "$work/err.txt" >&2 || true; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb=$!
phonepid=""
cleanup() {
  [ -n "$phonepid" ] && kill "$phonepid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
# A step that fails on its own (xdotool, a check) shows what the command said.
trap 'echo "window_x11: failed at line $LINENO" >&2; cat "$work/err.txt" >&2 2>/dev/null || true' ERR
for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start"
export DISPLAY=":$(cat display.txt)"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy

"$phone" pemblo --scale 16 --screenshot-dir shots >out.txt 2>err.txt &
phonepid=$!
win=$(xdotool search --sync --name '^phone - pemblo' | head -1)
title() { xdotool getwindowname "$win"; }
grep -q "zoom 16 does not fit the screen; zoom 3" err.txt || fail "zoom not held to the screen"
size=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[ "$size" = "704x660" ] || fail "window is $size, not the screen at x3 and the legend (704x660)"

# Idle: the list editor has no timer; the window sleeps until an event.
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$phonepid/stat"; }
t1=$(ticks); sleep 3; t2=$(ticks)
hz=$(getconf CLK_TCK)
echo "idle CPU: $((t2 - t1)) ticks of $((3 * hz)) in 3 s"
[ $((100 * (t2 - t1))) -le $((3 * hz * 3)) ] || fail "the idle window used more than 3% of a core"

xdotool key --window "$win" F12
sleep 0.5
shot=$(ls shots/*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "F12 wrote no screenshot"
title | grep -q "screenshot shots/" || fail "the title does not say where the screenshot went: $(title)"

xdotool key --window "$win" Escape  # no longer the red end key
sleep 0.3
title | grep -q "ended" && fail "Esc ended the program"
xdotool key --window "$win" End
sleep 0.5
title | grep -q "the program ended: R starts it again, Q quits" || fail "no note at the end: $(title)"
kill -0 "$phonepid" || fail "the window closed when the program ended"
xdotool key --window "$win" r
sleep 0.5
title | grep -q "started again" || fail "R did not start it again: $(title)"
xdotool key --window "$win" q  # a letter while the program runs: no quit
sleep 0.3
kill -0 "$phonepid" || fail "Q quit while the program ran"
xdotool key --window "$win" End
sleep 0.3
xdotool key --window "$win" q
for _ in $(seq 50); do kill -0 "$phonepid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$phonepid" 2>/dev/null && fail "Q did not quit"
wait "$phonepid" || fail "the command ended with status $?"
phonepid=""

# Paste into the character editor: Ctrl+V takes the clipboard, its line break as a space.
printf 'one\ntwo' | xclip -selection clipboard -i 2>/dev/null  # xclip stays as the owner until Xvfb ends
"$phone" pemblo --dir paste >>out.txt 2>>err.txt &
phonepid=$!
win=$(xdotool search --sync --name '^phone - pemblo' | head -1)
sleep 0.5
xdotool key --window "$win" F1 Return  # the menu, then its first item: edit
sleep 0.5
xdotool key --window "$win" ctrl+v
sleep 0.3
xdotool key --window "$win" Return  # confirm: the edited record goes to the end of the list
sleep 0.5
grep -q "one two" paste/BlackList.txt || fail "the pasted text is not in the list: $(cat paste/BlackList.txt)"
xdotool key --window "$win" End
sleep 0.3
xdotool key --window "$win" q
wait "$phonepid" || fail "the command ended with status $?"
phonepid=""
# The window's size and place: a zoom keeps the window on the screen; a click on the keypad
# presses the phone's key; a resize takes the largest zoom that fits both sides; the title
# names the recording once and lets a note go; the next window opens where this one was, at
# its zoom.
geometry() { xdotool getwindowgeometry "$win" | awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]} /Geometry/ {split($2, g, "x"); print x, y, g[1], g[2]}'; }
"$phone" kav --dir kav >>out.txt 2>kav-err.txt &
phonepid=$!
win=$(xdotool search --sync --name '^phone - kav' | head -1)
sleep 0.5
xdotool key --window "$win" minus
sleep 0.3
xdotool windowmove "$win" 300 300
sleep 0.3
xdotool key --window "$win" plus  # x3: 660 rows high, from row 300 of 768
sleep 0.5
read -r x y w h <<<"$(geometry)"
[ "$w" = 704 ] && [ "$h" = 660 ] || fail "zoom 3 is ${w}x$h, not 704x660"
[ $((y + h)) -le 768 ] && [ $((x + w)) -le 1024 ] || fail "the zoomed window left the screen: $x,$y ${w}x$h"
xdotool mousemove --window "$win" $((528 + 144)) $((220 + 80)) click 1  # the keypad's right key
sleep 0.3
grep -q "kav: TARVIK - KeyPress = 0x2f" kav-err.txt || fail "a click on the keypad pressed no key: $(cat kav-err.txt)"
xdotool windowsize "$win" 500 500
sleep 0.5
read -r x y w h <<<"$(geometry)"
[ "${w}x$h" = 352x220 ] || fail "a resize to 500x500 gave ${w}x$h, not the zoom that fits (352x220)"
xdotool key --window "$win" F9
sleep 0.3
[ "$(title | grep -o recording | wc -l)" = 1 ] || fail "the title does not name the recording once: $(title)"
xdotool key --window "$win" F9
sleep 0.3
title | grep -q "recorded" || fail "the title does not say the recording ended: $(title)"
sleep 5.2
title | grep -q "recorded" && fail "the note stays in the title: $(title)"
xdotool windowmove "$win" 50 40
sleep 0.3
xdotool key --window "$win" F1 Up Return Left Return  # menu, Exit, Yes
sleep 0.5
xdotool key --window "$win" q
wait "$phonepid" || fail "the command ended with status $?"
"$phone" kav --dir kav >>out.txt 2>>kav-err.txt &
phonepid=$!
win=$(xdotool search --sync --name '^phone - kav' | head -1)
sleep 0.5
read -r x y w h <<<"$(geometry)"
[ "$x $y ${w}x$h" = "50 40 352x220" ] || fail "the next window is at $x $y ${w}x$h, not where the last was (50 40 352x220)"
kill "$phonepid"
wait "$phonepid" || true
phonepid=""
echo "window_x11: ok"
