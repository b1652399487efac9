#!/usr/bin/env bash
# readme_test.sh README BUILD WORK: runs the commands the README shows in its code blocks, as
# shown, from a folder where build/default is BUILD: the headless runs, the files they read,
# `--help`, `phone test`, `cmake --install` and the installed command (HOME is WORK/home); a
# command that opens a window must still be running after two seconds (SDL's hidden driver).
# Each command runs twice in a row and must give the same result: the same status, and for a
# run without a window the same bytes in every file the first run wrote (JUnit XML, which
# holds the run's time, apart), so that an example works as it stands when repeated.
# The scripts (they install packages), sudo and the web build are left to scripts/test.
set -uo pipefail
readme=$(realpath "$1") build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/run/build" "$work/home"
ln -s "$build" "$work/run/build/default"
cd "$work/run"
export HOME=$work/home SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# The code blocks' lines; a here-document goes with the command that opens it.
mapfile -t lines < <(awk '/^    / { sub(/^    /, ""); print }' "$readme")
failed=0 ran=0
for ((i = 0; i < ${#lines[@]}; i++)); do
  command=${lines[i]}
  if [[ $command == *"<<'EOF'"* ]]; then
    while [[ ${lines[++i]} != EOF ]]; do command+=$'\n'${lines[i]}; done
    command+=$'\nEOF'
  fi
  command=${command//\/tmp\/list/$work/list}  # the README's scratch folder, kept apart
  case $command in
    scripts/* | sudo* | "") continue ;;
    build/default/phone* | "~/.local/bin/phone"*)
      if [[ $command != *--headless* && $command != *--help* && $command != *"phone test "* ]]; then
        timeout 2 bash -c "$command" >/dev/null 2>"$work/err"
        status=$?
        [ $status -eq 124 ] || { echo "FAILED ($status, no window): $command"; cat "$work/err"; failed=1; }
        ((ran++))
        continue
      fi ;;
  esac
  touch "$work/stamp"
  if ! bash -c "$command" >/dev/null 2>"$work/err"; then
    echo "FAILED: $command"
    cat "$work/err"
    failed=1
  fi
  # What the first run wrote, then the second run over it.
  mapfile -t wrote < <(find "$work/run" "$work/list"* -newer "$work/stamp" -type f \
    ! -name '*.xml' 2>/dev/null | sort)
  first=$( ((${#wrote[@]})) && md5sum "${wrote[@]}")
  if ! bash -c "$command" >/dev/null 2>"$work/err"; then
    echo "FAILED the second time: $command"
    cat "$work/err"
    failed=1
  fi
  second=$( ((${#wrote[@]})) && md5sum "${wrote[@]}" 2>&1)
  if [ "$first" != "$second" ]; then
    echo "FAILED: run twice, a different result: $command"
    diff <(echo "$first") <(echo "$second")
    failed=1
  fi
  ((ran++))
done
echo "readme_test: $ran commands run"
[ $ran -ge 8 ] || { echo "readme_test: too few commands found in $readme"; failed=1; }
exit $failed
