#!/usr/bin/env bash
# gdb_test.sh PHONE KAV_ELF FAULT_ELF OUT [window]: the debugger stub as a user drives it, with
# Debian's gdb-multiarch in batch mode and the command line the stub prints: a breakpoint,
# a backtrace through the platform's calls, variables, stepping, a memory write that changes
# what the program draws, detach; a run the debugger only watches; a fault that stops in the
# debugger; a port in use and a debugger that disconnects; packets garbled, too large or reading
# past the program's memory, on the wire; with "window", a window closed while
# the program stands at a breakpoint (SDL's hidden driver).
set -euo pipefail
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"
phone=$1 kav=$2 fault=$3 out=$4 window=${5:-}
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# start NAME ARGS...: `phone ARGS... --gdb 0` in the background; sets $pid and $connect (the
# command the stub prints).
start() {
  local name=$1
  shift
  "$phone" "$@" --gdb 0 2> "$name.err" &
  pid=$!
  for _ in $(seq 300); do
    grep -q "waiting for the debugger" "$name.err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  connect=$(sed -n 's/^phone: waiting for the debugger: //p' "$name.err")
  [ -n "$connect" ] || { cat "$name.err" >&2; fail "$name: no line with the debugger's command"; }
  [[ $connect == gdb-multiarch\ * ]] || fail "$name: not a gdb-multiarch command: $connect"
}
# debug NAME GDB-COMMAND...: the printed command in batch mode, the commands after it.
debug() {
  local name=$1 args=()
  shift
  for command in "$@"; do args+=(-ex "$command"); done
  eval "timeout 60 $connect -batch -nx $(printf '%q ' "${args[@]}")" > "$name.gdb" 2>&1 || true
}
# finished NAME STATUS: phone ended with STATUS (within a minute).
finished() {
  local name=$1 want=$2 status=0
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$name: phone still runs"; }
  wait "$pid" || status=$?
  [ "$status" = "$want" ] || { cat "$name.err" >&2; fail "$name: exit status $status, want $want"; }
}
# notes NAME: the lines phone wrote besides the program's own and the waiting line.
notes() { grep -v -e '^kav: ' -e 'waiting for the debugger' "$1.err" || true; }

# The screens of runs without the debugger: at the start, and after a key.
"$phone" "$kav" --headless --dir plain --screenshot start.png 2> /dev/null
"$phone" "$kav" --headless --dir plain --keys "DOWN" --screenshot key.png 2> /dev/null

# A debugging session: stops, names, frames, steps; a write into a variable changes the screen.
start session "$kav" --headless --dir session --screenshot session.png
debug session "break paint" "continue" "bt" "print settmax" "print setedit" "next" "next" \
  "info registers pc" "set var BColor = 0xFF000000" "x/4xb 0xfffffff0" "x/4xb 0" "detach"
finished session 0
expect session.gdb \
  '^Lib \(path=0x[0-9a-f]+ ".*/session/kav.elf", .*\) at .*lib.cpp:[0-9]+' \
  '^Breakpoint 1, paint \(\) at .*screen.cpp:16$' \
  '^#1  0x[0-9a-f]+ in MainStateEnter \(.*\) at .*app.cpp:[0-9]+$' \
  '^#3  0x[0-9a-f]+ in APP_UtilChangeState \(\)$' \
  '^#5  0x[0-9a-f]+ in APP_HandleEvent \(\)$' \
  '^#7  0x[0-9a-f]+ in platform \(\)$' \
  '^\$1 = \{10, 9, 9, 11, 8, 7\}$' \
  '^\$2 = 0$' \
  '^18	  if \(repaint\) \{$' \
  '^19	    SetBkColor\(BColor\);$' \
  '^pc +0x[0-9a-f]+ +0x[0-9a-f]+ <paint\(\)\+[0-9]+>$' \
  'Cannot access memory at address 0xfffffff0' \
  'Cannot access memory at address 0x0' \
  'Inferior 1 .* detached'
grep -q "Backtrace stopped" session.gdb && fail "session: the backtrace ends with a complaint"
[ -z "$(notes session)" ] || fail "session: unexpected lines: $(notes session)"
# The run ends after the first paint, drawn over the red background.
cmp -s session.png start.png && fail "session: the written variable did not change the screen"

# A run the debugger only watches ends as without it, and the debugger hears that it exited.
start watched "$kav" --headless --dir watched --keys "DOWN" --screenshot watched.png
debug watched "continue"
finished watched 0
expect watched.gdb 'Inferior 1 .* exited normally'
cmp -s watched.png key.png || fail "watched: the screen differs from a run without the debugger"

# A fault stops in the debugger at the faulting instruction; going on ends the run with it.
start fault "$fault" --headless --dir fault
debug fault "continue" 'x/i $pc' "info registers r1" "continue"
finished fault 1
expect fault.gdb \
  'Program received signal SIGSEGV' \
  '^=> 0x10004 <Lib\+4>:	ldr	r0, \[r1\]$' \
  '^r1 +0x0 +0$' \
  'Program terminated with signal SIGSEGV'
expect fault.err 'fault.elf: unmapped read of 4 bytes at 0x00000000 in Lib\+0x4'

# A port in use, and a debugger that goes away while the program runs a long wait: one line
# each, status 1, and the run ends at once.
start busy "$kav" --headless --dir busy --keys "WAIT 2000000000"
port=${connect#*target remote 127.0.0.1:}
port=${port%%\'*}
status=0
"$phone" "$kav" --headless --dir busy2 --gdb "$port" 2> busy2.err || status=$?
[ "$status" = 1 ] || fail "busy2: exit status $status, want 1"
expect busy2.err "^phone: cannot serve the debugger on 127.0.0.1:$port: the port is in use$"
[ "$(wc -l < busy2.err)" = 1 ] || fail "busy2: more than one line"
exec 3<> "/dev/tcp/127.0.0.1/$port"
began=$SECONDS
printf '$c#63' >&3
sleep 0.5
exec 3>&-
finished busy 1
[ $((SECONDS - began)) -lt 15 ] || fail "busy: the run went on after the debugger left"
expect busy.err '^phone: the debugger disconnected; the run ended$'

# The packets as a hostile client sends them, on the wire: a garbled checksum is answered with
# -, the resend with + and a reply whose checksum holds; a packet larger than PacketSize with
# an error; a memory read past the program's memory with an error; a client that leaves while
# the program runs: the run ends at once with a line and status 1.
# checksum TEXT: the protocol's sum of TEXT's bytes, two hex digits.
checksum() {
  local text=$1 sum=0 i
  for ((i = 0; i < ${#text}; i++)); do sum=$((sum + $(printf '%d' "'${text:i:1}"))); done
  printf '%02x' $((sum % 256))
}
# reply: the next packet from the stub on descriptor 3, its checksum checked.
reply() {
  local ack body sum
  IFS= read -r -t 5 -n 1 ack <&3 || fail "wire: no acknowledgement"
  [ "$ack" = + ] || fail "wire: '$ack' where + was due"
  IFS= read -r -t 5 -d '#' body <&3 || fail "wire: no reply"
  IFS= read -r -t 5 -n 2 sum <&3 || fail "wire: no checksum"
  body=${body#\$}
  [ "$sum" = "$(checksum "$body")" ] || fail "wire: reply $body has checksum $sum"
  printf '%s' "$body"
}
start wire "$kav" --headless --dir wire --keys "WAIT 2000000000"
port=${connect#*target remote 127.0.0.1:}
port=${port%%\'*}
exec 3<> "/dev/tcp/127.0.0.1/$port"
printf '$g#00' >&3
IFS= read -r -t 5 -n 1 nack <&3 || true
[ "$nack" = - ] || fail "wire: a garbled checksum was answered with '$nack', not -"
printf '$g#67' >&3
[ "$(reply | wc -c)" = $((17 * 8)) ] || fail "wire: the registers' reply is not 17 words"
printf '$qSupported#37' >&3
[[ $(reply) == PacketSize=4000\;* ]] || fail "wire: qSupported does not say the packet size"
huge=$(head -c 20000 /dev/zero | tr '\0' Q)
printf '$%s#%02x' "$huge" $((20000 * $(printf '%d' "'Q") % 256)) >&3
[ "$(reply)" = E01 ] || fail "wire: a packet larger than PacketSize was not refused"
printf '$mfffffffc,8#%s' "$(checksum mfffffffc,8)" >&3
[[ $(reply) == E* ]] || fail "wire: a read past the program's memory was not refused"
printf '$c#63' >&3
IFS= read -r -t 5 -n 1 ack <&3 || true
began=$SECONDS
exec 3>&-
finished wire 1
[ $((SECONDS - began)) -lt 15 ] || fail "wire: the run went on after the debugger left"
expect wire.err '^phone: the debugger disconnected; the run ended$'

# The window while the program stands at a breakpoint: it can be closed (SDL turns the signal
# into a close), and the run ends at once, long before the script's wait.
if [ "$window" = window ]; then
  start window "$kav" --dir window --keys "WAIT 200 DOWN WAIT 20000"
  began=$SECONDS
  debug window "break HandleKeypress" "continue" "bt 1" "shell kill -TERM $pid" "shell sleep 2" \
    "info registers pc"
  finished window 0
  [ $((SECONDS - began)) -lt 15 ] || fail "window: the run went on after the window closed"
  expect window.gdb '^Breakpoint 1, HandleKeypress \(' 'Remote connection closed'
  [ -z "$(notes window)" ] || fail "window: unexpected lines: $(notes window)"
fi
echo "gdb_test: ok"
