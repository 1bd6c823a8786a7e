#!/usr/bin/env bash
# The peak resident memory of a recording in each format at the largest scale emag takes for
# it, judged against 1 GB (10^9 bytes) with PASS or FAIL: a headless run of the sample issue's
# intro (300 frames, a new picture every frame). Above that scale (the first one asked is 8,
# then the largest the refusal names, plus one) a run must be refused before it starts, with
# one line and no file written.
# Usage: bench/record_memory.sh [BUILD_DIR]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}

source bench/common.sh
release_build "$build_dir" -- emag emag-record sample_issue

emag=$build_dir/src/app/emag
data_dir=$build_dir/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit_kib=$((1000000000 / 1024))

# record FORMAT SCALE: runs the recording; its exit status, standard error in $work/err and the
# peak in $work/rss (KiB, the last line).
record() {
  local result=0
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f "%M" -o "$work/rss" "$emag" --headless --record-scale "$2" \
    --record "$work/out/run.$1" --no-final-screen --keys "wait:300" "$data_dir" \
    >/dev/null 2>"$work/err" || result=$?
  return "$result"
}

# refused FORMAT SCALE: the run stops before it starts with one line, exit status 1, no file.
refused() {
  local result=0
  record "$1" "$2" || result=$?
  [ "$result" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
    grep -q "^emag: --record-scale $2 with \.$1 would take about" "$work/err" &&
    [ -z "$(ls -A "$work/out")" ]
}

for format in mp4 webm mkv gif; do
  largest=8
  if refused "$format" 8; then
    largest=$(sed -n "s/.*\.$format records up to scale \([0-9]\).*/\1/p" "$work/err")
    [ -n "$largest" ] || largest=0
  fi
  if [ "$largest" -lt 8 ]; then
    printf '.%-4s at scale %d: refused before the run, in one line, writing nothing  ' \
      "$format" $((largest + 1))
    if [ "$largest" -ge 1 ] && refused "$format" $((largest + 1)); then verdict True; else
      verdict False
      continue
    fi
  fi
  result=0
  record "$format" "$largest" || result=$?
  # The script runs out: exit status 3, the recording written. time writes a line of its own
  # before the figure when the exit status is not 0.
  if [ "$result" -ne 3 ] || [ ! -s "$work/out/run.$format" ]; then
    printf '.%-4s at scale %d: the recording failed  ' "$format" "$largest"
    verdict False
    continue
  fi
  kib=$(tail -n 1 "$work/rss")
  printf '.%-4s at scale %d (its largest): %5d MiB peak (goal: under 1 GB, %d MiB)  ' \
    "$format" "$largest" $((kib / 1024)) $((limit_kib / 1024))
  verdict "$kib < $limit_kib"
done
exit "$status"
