#!/usr/bin/env bash
# A headless run that records, ended by SIGINT, SIGTERM or SIGHUP while its file is being
# written: it dies of that signal and leaves neither the recording nor its partial file. One
# ended by SIGKILL cannot clean up: the next recording into that folder tells of its partial
# file.
#   signal_test.sh EMAG SAMPLE_DIR
set -euo pipefail
set -m  # background runs keep SIGINT as it is, as a run from a terminal has it
emag=$1
sample=$2
. "$(dirname "$0")/../../../support/shell_test.sh"
scratch_dir dir emag-signal

for sig in INT TERM HUP KILL; do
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
  if [ "$sig" != KILL ]; then
    [ -z "$left" ] || fail "SIG$sig left: $left"
  fi
done
partial=$(cd "$dir/KILL" && ls -A | grep '^\.run\.mkv\.partial-') || fail "SIGKILL left no partial file"
# The script runs out after five frames (exit status 3), with the recording written.
(cd "$dir/KILL" && "$emag" --headless --record run.mkv --keys "wait:5" "$sample" >/dev/null \
   2>err.txt) || true
grep -qF "emag: note: $partial: a partial recording left by an emag run that was killed" \
  "$dir/KILL/err.txt" || fail "the recording after SIGKILL did not tell of $partial: $(cat "$dir/KILL/err.txt")"
[ -s "$dir/KILL/run.mkv" ] || fail "the recording after SIGKILL wrote no file"
echo "every signal that can be handled removed the partial recording; one left by SIGKILL is told of"
