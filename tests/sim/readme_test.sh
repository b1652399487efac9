#!/usr/bin/env bash
# readme_test.sh README BUILD WORK: runs the commands the README shows in its code blocks, as
# shown, from a folder where build/default is BUILD: the headless runs, the files they read,
# `--help`, `cmake --install` and the installed command (HOME is WORK/home); a command that
# opens a window must still be running after two seconds (SDL's hidden driver). The scripts
# (they install packages), sudo and the web build are left to scripts/test.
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
      if [[ $command != *--headless* && $command != *--help* ]]; then
        timeout 2 bash -c "$command" >/dev/null 2>"$work/err"
        status=$?
        [ $status -eq 124 ] || { echo "FAILED ($status, no window): $command"; cat "$work/err"; failed=1; }
        ((ran++))
        continue
      fi ;;
  esac
  if ! bash -c "$command" >/dev/null 2>"$work/err"; then
    echo "FAILED: $command"
    cat "$work/err"
    failed=1
  fi
  ((ran++))
done
echo "readme_test: $ran commands run"
[ $ran -ge 8 ] || { echo "readme_test: too few commands found in $readme"; failed=1; }
exit $failed
