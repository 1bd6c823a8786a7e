# The start the shell tests share, sourced after `set -euo pipefail`.

# fail MESSAGE...: ends the test with MESSAGE on stderr.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# scratch_dir NAME PREFIX: makes a fresh directory named after PREFIX, puts its path in the
# variable NAME, and removes it with everything in it when the test exits.
scratch_dir() {
  local made
  made=$(mktemp -d "${TMPDIR:-/tmp}/$2-XXXXXX")
  printf -v "$1" '%s' "$made"
  # shellcheck disable=SC2064  # the path is fixed now, quoted for the shell that runs the trap
  trap "rm -rf $(printf '%q' "$made")" EXIT
}
