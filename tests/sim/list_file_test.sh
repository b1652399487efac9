#!/usr/bin/env bash
# list_file_test.sh SCRIPTS WORK: scripts/list-file converts a list file from another system to
# Windows-1251 with CR LF between records (UTF-8 with or without a byte-order mark, LF line
# ends), leaves a right file alone, refuses a character Windows-1251 does not have (naming its
# line, the file unchanged) and never replaces what is not a regular file.
set -uo pipefail
source "$(dirname "$0")/expect.sh"
convert=$1/list-file work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# input (printf format) | expected bytes (printf format)
while IFS='|' read -r input want; do
  printf "$input" >list.txt
  "$convert" list.txt 2>err.txt || fail "refused $input: $(cat err.txt)"
  printf "$want" >want.txt
  cmp -s list.txt want.txt || fail "$input became $(od -An -c list.txt), not $want"
done <<'CASES'
Mum\nDad\n|Mum\r\nDad
Mum\r\nDad|Mum\r\nDad
Mum\r\nDad\nSon|Mum\r\nDad\r\nSon
Mum\rDad|Mum\rDad
\xef\xbb\xbfMum\n|Mum
\xd0\x9c\xd0\xb0\xd0\xbc\xd0\xb0\n\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0|\xcc\xe0\xec\xe0\r\n\xa8\xeb\xea\xe0
\xcc\xe0\xec\xe0\n\xcf\xe0\xef\xe0|\xcc\xe0\xec\xe0\r\n\xcf\xe0\xef\xe0
CASES

printf 'Mum\r\nDad' >right.txt
touch -d '2000-01-01' right.txt
"$convert" right.txt 2>err.txt || fail "a right file was refused"
expect err.txt 'already as the phone reads it \(2 records\): left alone'
[ "$(stat -c %Y right.txt)" = "$(date -d 2000-01-01 +%s)" ] || fail "a right file was written"

printf 'Mum\n' >one.txt
"$convert" one.txt out.txt 2>err.txt || fail "OUT was refused"
expect err.txt 'wrote out.txt: 1 record,'
[ "$(cat one.txt)" = Mum ] && [ "$(cat out.txt)" = Mum ] || fail "OUT: $(od -c out.txt)"

printf 'Mum\n\xe2\x98\x83 snow\n' >snow.txt
"$convert" snow.txt 2>err.txt && fail "a character without Windows-1251 was converted"
expect err.txt 'snow.txt, line 2: a character Windows-1251 does not have; nothing converted'
cmp -s snow.txt <(printf 'Mum\n\xe2\x98\x83 snow\n') || fail "a refused file changed"

ln -s one.txt link.txt
mkdir folder
for target in link.txt folder; do
  "$convert" one.txt "$target" 2>err.txt && fail "$target was replaced"
  expect err.txt "$target is not a regular file: not replaced"
done
"$convert" folder 2>err.txt && fail "a folder was read"
[ -L link.txt ] && [ "$(ls -A folder)" = "" ] || fail "a refused output changed"
ls -A | grep -q '^\.list-file' && fail "a temporary file was left behind"
echo "list_file_test: ok"
