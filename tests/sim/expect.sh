# Sourced by the shell tests: fail MESSAGE, and expect FILE REGEX... (each extended regular
# expression matches a line of FILE, else the file is shown and the test fails).
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}
expect() {
  local file=$1
  shift
  for pattern in "$@"; do
    grep -qE -- "$pattern" "$file" || { cat "$file" >&2; fail "$file has no line matching: $pattern"; }
  done
}
