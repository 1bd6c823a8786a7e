#!/usr/bin/env bash
# Opening an issue from an archive against opening it from its directory: the mean wall time
# of a headless run of emag to its first frame (`--keys wait:1 --max-frames 1`), over RUNS
# runs (default 200), for the sample issue as a directory, as a zip (deflated) and as a
# .tar.gz. Goal: a zip costs at most 10 ms more than the directory.
#
# With FILES=N (say 200000), it also times the directory with N unrelated files beside the
# DAT files, which emag lists once per run, and a script that opens every menu's items.
#
#   bench/archive_open.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: archive_open.sh BUILD_DIR}
runs=${RUNS:-200}
emag=$build/src/app/emag
sample=$build/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/issue"
cp "$sample"/*.dat "$sample"/frame.ini "$sample"/header.ans "$work/issue/"
(cd "$work/issue" && zip -q -9 ../issue.zip ./* && tar czf ../issue.tar.gz ./*)

# mean_ms COMMAND...: the mean wall time of one run in milliseconds.
mean_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", t / n / 1e6 }'
}

first_frame() { mean_ms "$emag" --headless --keys wait:1 --max-frames 1 "$1"; }
directory=$(first_frame "$work/issue")
zip=$(first_frame "$work/issue.zip")
tgz=$(first_frame "$work/issue.tar.gz")
awk -v d="$directory" -v z="$zip" -v t="$tgz" 'BEGIN {
  printf "directory, to the first frame   %7.2f ms\n", d
  printf "zip, to the first frame         %7.2f ms  %+6.2f ms  %s\n", z, z - d, z - d <= 10 ? "PASS" : "FAIL"
  printf "tar.gz, to the first frame      %7.2f ms  %+6.2f ms\n", t, t - d
}'

if [ -n "${FILES:-}" ]; then
  # Every item of every menu opened once: a file open each, which once listed the directory.
  keys="space wait:1500"
  for _ in 1 2 3 4; do
    for _ in $(seq 20); do keys="$keys enter wait:2 esc wait:2 down"; done
    keys="$keys right wait:2"
  done
  keys="$keys esc wait:end"
  runs=3
  plain=$(mean_ms "$emag" --headless --keys "$keys" "$work/issue")
  (cd "$work/issue" && seq -f "unrelated-%.0f.txt" 1 "$FILES" | xargs touch)
  crowded=$(mean_ms "$emag" --headless --keys "$keys" "$work/issue")
  awk -v p="$plain" -v c="$crowded" -v n="$FILES" 'BEGIN {
    printf "every item opened               %7.2f ms\n", p
    printf "the same beside %d files  %7.2f ms  %+6.2f ms\n", n, c, c - p
  }'
fi
