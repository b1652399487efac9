#!/usr/bin/env bash
# check_image_test.sh CHECK_IMAGE HEADERS LINK_SCRIPT OUT: scripts/check-image on small phone
# images: one the platform serves passes; one that divides (the compiler calls its own routines
# for / and %) is refused with one line that names the fix; one that calls the C library is
# refused naming the calls.
set -euo pipefail
# shellcheck source=../sim/expect.sh
source "$(dirname "$0")/../sim/expect.sh"
check=$1 headers=$2 script=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# image NAME SOURCE: NAME.elf linked as the phone's images are.
image() {
  printf '%s\n' "$2" > "$1.cpp"
  arm-none-eabi-g++ -mbig-endian -marm -mcpu=arm926ej-s -ffunction-sections -Os -ffreestanding \
    -fno-exceptions -fno-rtti -I"$headers/.." -c "$1.cpp" -o "$1.o"
  arm-none-eabi-g++ -mbig-endian -nostdlib -nostartfiles -Wl,-r -Wl,-T,"$script" "$1.o" -o "$1.elf"
}
# refused NAME LINE...: check-image refuses NAME.elf with exactly these lines.
refused() {
  local name=$1 status=0
  shift
  "$check" "$name.elf" "$headers" > "$name.out" 2> "$name.err" || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, want 1"
  [ ! -s "$name.out" ] || fail "$name: wrote $(cat "$name.out")"
  [ "$(wc -l < "$name.err")" = $# ] || { cat "$name.err" >&2; fail "$name: not $# lines"; }
  expect "$name.err" "$@"
}

image plain '#include <phone.h>
extern "C" UINT32 Lib(const char*, UINT32, UINT32 n) { PFprintf("%u\n", __rt_udiv(3, n)); return 0; }'
"$check" plain.elf "$headers" || fail "an image of platform calls only is refused"

image divides '#include <phone.h>
extern "C" UINT32 Lib(const char*, UINT32 a, UINT32 b) { return a / b + a % (b + 1); }'
refused divides "^check-image: divides.elf: __aeabi_uidiv __aeabi_uidivmod: routines the compiler calls for ordinary C\+\+ \(division, 64-bit arithmetic, copies\), not platform calls: link the kit's runtime of them, as phone_add_program does$"

image libc '#include <phone.h>
extern "C" int puts(const char*);
extern "C" UINT32 Lib(const char* p, UINT32 a, UINT32 b) { puts(p); return a / b; }'
refused libc "^check-image: libc.elf: __aeabi_uidiv: routines the compiler calls" \
  "^check-image: libc.elf: undefined symbols that are not platform calls: puts$"
echo "check_image_test: ok"
