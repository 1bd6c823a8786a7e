#!/usr/bin/env bash
# A headless run that records, ended by SIGINT, SIGTERM or SIGHUP while its file is being
# written: it dies of that signal and leaves neither the recording nor its partial file.
#   signal_test.sh EMAG SAMPLE_DIR
set -euo pipefail
set -m  # background runs keep SIGINT as it is, as a run from a terminal has it
emag=$1
sample=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/emag-signal-XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for sig in INT TERM HUP; do
  mkdir "$dir/$sig"
  # The magazine waits for a key for ever: the run records until the signal comes.
  (cd "$dir/$sig" && exec "$emag" --headless --record run.mkv --keys "wait:end" "$sample" \
     >/dev/null 2>err.txt) &
  pid=$!
  for ((i = 0; i < 200; i++)); do
    compgen -G "$dir/$sig/.run.mkv.partial-*" >/dev/null && break
    sleep 0.05
  done
  compgen -G "$dir/$sig/.run.mkv.partial-*" >/dev/null || fail "SIG$sig: no partial file appeared"
  kill "-$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: exit status $status"
  left=$(cd "$dir/$sig" && ls -A | grep -v '^err.txt$' || true)
  [ -z "$left" ] || fail "SIG$sig left: $left"
done
echo "every signal removed the partial recording"
