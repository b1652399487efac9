#!/usr/bin/env bash
# reference_test.sh MANDOC PHONE_REFERENCE PAGES HEADERS OUT: the kit's reference pages pass
# mandoc's lint (its only note allowed: a page it cannot find among those installed, as the
# pages refer to each other before they are installed), every call the headers declare has its
# page, and the generator refuses a header whose comment and call disagree, naming the line.
set -euo pipefail
# shellcheck source=../sim/expect.sh
source "$(dirname "$0")/../sim/expect.sh"
mandoc=$1 generator=$2 pages=$3 headers=$4 out=$5
rm -rf "$out"
mkdir -p "$out"

shopt -s nullglob
all=("$pages"/man3/*.3 "$pages"/man7/*.7)
[ "${#all[@]}" -gt 40 ] || fail "only ${#all[@]} pages in $pages"
# (Its notes go to standard output; standard error may say the system's page index is old.)
"$mandoc" -Tlint "${all[@]}" > "$out/lint.txt" 2> /dev/null || true
if grep -v -e 'STYLE: referenced manual not found' "$out/lint.txt"; then
  fail "mandoc -Tlint has more to say than the cross references above"
fi
"$mandoc" -Tlint -Wwarning "${all[@]}" 2> /dev/null || fail "mandoc -Tlint -Wwarning fails"

# Every call the headers declare (in their extern "C" blocks) has its page.
calls=$(awk '/^extern "C" \{/ { on = 1; next } /^}/ { on = 0 } on && !/^ *(\/\/|#)/' "$headers"/*.h |
  grep -ohE '\b[A-Za-z_][A-Za-z0-9_]*\(' | tr -d '(' | sort -u)
[ "$(echo "$calls" | wc -l)" -gt 50 ] || fail "only these calls in the headers: $calls"
for call in $calls; do
  [ -f "$pages/man3/$call.3" ] || fail "no page for $call"
done
grep -q '^\.Sh THE LIFE OF A PROGRAM$' "$pages/man7/phone-kit.7" || fail "the guide has no life of a program"
grep -qx '\.It Fa firmware_option6' "$pages/man3/APP_InitAppData.3" ||
  fail "APP_InitAppData's page does not name its parameters"

# A header that drifts from its comment stops the build with the file and line.
mkdir -p "$out/phone"
cat > "$out/phone/drift.h" <<'HEADER'
// Drift.
extern "C" {

/// Does something.
/// @param count how many
UINT32 Drift(UINT32 counted);

}
HEADER
status=0
"$generator" "$out/pages" "January 1, 2026" /dev/null "$out/phone/drift.h" 2> "$out/drift.err" || status=$?
[ "$status" = 1 ] || fail "a drifting header: exit status $status, want 1"
expect "$out/drift.err" "^phone_reference: .*/drift.h:4: Drift: its parameters are counted but its comment names count$"
sed -i 's|^/// Does something.$||; s|^/// @param count how many$||' "$out/phone/drift.h"
status=0
"$generator" "$out/pages" "January 1, 2026" /dev/null "$out/phone/drift.h" 2> "$out/bare.err" || status=$?
[ "$status" = 1 ] || fail "a call without its comment: exit status $status, want 1"
expect "$out/bare.err" '^phone_reference: .*/drift.h:6: Drift has no reference comment \(///\)$'
echo "reference_test: ok"
