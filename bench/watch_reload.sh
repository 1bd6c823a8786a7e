#!/usr/bin/env bash
# Live preview's reload for the sample issue: from saving one article's source (the editorial,
# its first line changed) to the reader showing the changed article on the rows it was on, at
# points of a run of keys up to 10 minutes long (menus walked, the article opened, scrolled and
# closed, about 60 keys a minute).
#
# How it is measured: emag_watch_reload_timing runs the reader under the run loop of the real-time
# hosts with a clock of its own that never waits, so that minutes of keys pass in a moment, and
# watches a copy of the sample's sources as `emag --watch` does (inotify, the builder library,
# a new machine, the keys replayed on virtual time). At the point it saves the source and takes
# the wall time until the loop presents the changed frame: the rebuild, the new machine and the
# replay. A real-time host notices the save at its next frame boundary: at most 4 frames later
# (57 ms) while the picture rests, which is added to the figure the goal is held to; writing
# the changed lines out is the host's usual frame and is not counted.
#
# Goals: at most 500 ms from the save to the changed article at every point, and the replay of
# 10 minutes of keys under 100 ms. Prints each point and PASS or FAIL.
# Usage: bench/watch_reload.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 5; best run kept)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
runs=${2:-5}

source bench/common.sh
release_build "$build_dir" -- emag_watch_reload_timing sample_issue
timing=$(realpath "$build_dir/bench/emag_watch_reload_timing")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build_dir/sample/ans" "$work/issue"

points=(0.5 1 2 5 10)
for ((run = 0; run < runs; run++)); do
  "$timing" "$work/issue/issue.txt" "$work/issue/int-art-01.ans" \
    "Welcome to the first issue" "Welcome to the FIRST ISSUE" "${points[@]}" >>"$work/runs.txt"
done
if grep -q "shown=no" "$work/runs.txt"; then
  echo "the changed article did not show where the old one was:"
  grep "shown=no" "$work/runs.txt"
  echo FAIL
  exit 1
fi
# The best run of each point.
best=$(awk '
  { split($4, s, "="); split($5, b, "="); split($6, r, "=");
    if (!($1 in show) || s[2] < show[$1]) { show[$1] = s[2]; build[$1] = b[2]; replay[$1] = r[2]; keys[$1] = $2 } }
  END { for (p in show) printf "%s %s %s %s %s\n", p, keys[p], show[p], build[p], replay[p] }
' "$work/runs.txt" | sort -g)
echo "the sample issue, best of $runs runs (minutes of keys, keys, save to show, rebuild, replay):"
awk '{ printf "  %4s min  %-9s %6.1f ms  (rebuild %.1f ms, replay %.1f ms)\n", $1, $2, $3, $4, $5 }' \
  <<<"$best"
worst=$(awk 'BEGIN { w = 0 } { if ($3 > w) w = $3 } END { print w }' <<<"$best")
replay_10=$(awk '$1 == 10 { print $5 }' <<<"$best")
rest_ms=$(awk 'BEGIN { print 4 * 1000 / 70.0866 }')
printf 'save to show at worst %.1f ms + %.1f ms to the next boundary at rest (goal <= 500 ms), replay of 10 minutes %.1f ms (goal < 100 ms) ' \
  "$worst" "$rest_ms" "$replay_10"
verdict "$worst + $rest_ms <= 500 and $replay_10 < 100"
exit $status
