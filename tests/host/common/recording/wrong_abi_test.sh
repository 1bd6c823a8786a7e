#!/usr/bin/env bash
# emag beside a recording module of another interface number, as a module left from another
# build would be: a run that is to record (by --record or by a script's record: word) is
# refused before it starts, with a message naming the module's file, and writes nothing; a run
# that does not record goes on as if the module were not there.
#   wrong_abi_test.sh EMAG WRONG_MODULE SAMPLE_DIR
set -euo pipefail
emag=$1
module=$2
sample=$3
. "$(dirname "$0")/../../../support/shell_test.sh"
scratch_dir dir emag-abi

# emag looks for its modules beside the executable it runs from.
cp "$emag" "$dir/emag"
cp "$module" "$dir/libemag-record.so"
expected="emag: recording needs $dir/libemag-record.so, emag's encoders, and it is of interface"
refused() {
  local how=$1
  shift
  local status=0
  rm -f "$dir/run.gif"
  (cd "$dir" && ./emag --headless "$@" "$sample" >out.txt 2>err.txt) || status=$?
  [ "$status" -eq 1 ] || fail "$how: exit status $status: $(cat "$dir/err.txt")"
  [ "$(wc -l <"$dir/err.txt")" -eq 1 ] && grep -qF "$expected" "$dir/err.txt" &&
    grep -q "left from another build of emag$" "$dir/err.txt" ||
    fail "$how said: $(cat "$dir/err.txt")"
  [ ! -s "$dir/out.txt" ] && [ ! -e "$dir/run.gif" ] || fail "$how ran anyway"
}
refused "--record" --record run.gif --keys "esc wait:end"
refused "a record: word" --keys "record:run.gif esc wait:end"
(cd "$dir" && ./emag --headless --keys "space wait:1500 esc wait:end" "$sample" >out.txt 2>err.txt) ||
  fail "a run that does not record: exit status $?: $(cat "$dir/err.txt")"
grep -q "thanks for reading kronik" "$dir/out.txt" || fail "a run that does not record did not run"
echo "a recording module of another interface is refused"
