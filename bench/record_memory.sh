#!/usr/bin/env bash
# The peak resident memory of a recording at the largest scale, 8 (5760x3200), in each video
# format, and prints its goals with PASS or FAIL: a headless run of the sample issue's intro
# (300 frames, a new picture every frame) recorded at --record-scale 8, against
#   - .mp4 (x264, one frame at a time in slices): <= 1 GB;
#   - .webm (libvpx VP9, no look-ahead): <= 1.6 GB;
#   - .mkv (FFV1, whose buffer for a frame's largest packet grows with the frame): <= 2.5 GB.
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

for case in "mp4 1024" "webm 1638" "mkv 2560"; do
  read -r format limit_mib <<<"$case"
  /usr/bin/time -f "%M" -o "$work/rss" "$emag" --headless --record-scale 8 \
    --record "$work/run.$format" --no-final-screen --keys "wait:300" "$data_dir" >/dev/null 2>&1 ||
    [ $? -eq 3 ]  # the script runs out: exit status 3, the recording written
  # time writes a line of its own before the figure when the exit status is not 0.
  mib=$(($(tail -n 1 "$work/rss") / 1024))
  printf '.%-4s at scale 8: %5d MiB peak (goal: <= %d MiB)  ' "$format" "$mib" "$limit_mib"
  verdict "$mib <= $limit_mib"
done
exit "$status"
