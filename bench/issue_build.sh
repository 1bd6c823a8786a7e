#!/usr/bin/env bash
# `emag-dat issue build` of the sample issue from its manifest (six DAT files, the frame copied,
# every file checked as `check` does) against the six `emag-dat build --from LIST` calls it
# replaces, over the same ANSI files. Prints both times and the PASS or FAIL of the goal: the
# issue build within 2 times the six builds' time.
# Usage: bench/issue_build.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 10; best run kept)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
runs=${2:-10}

source bench/common.sh
release_build "$build_dir" -- emag-dat sample_issue
emag_dat=$(realpath "$build_dir/tools/emag-dat/emag-dat")
ans=$(realpath "$build_dir/sample/ans")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The six list files of the same records: TITLE=PATH lines, section by section.
awk -v ans="$ans" -v out="$work" '
  /^#/ || /^$/ { next }
  /^\[/ { list = out "/" substr($0, 2, length($0) - 2) ".list"; printf "" > list; next }
  { eq = index($0, " = "); print substr($0, 1, eq - 1) "=" ans "/" substr($0, eq + 3) > list }
' "$ans/issue.txt"

six_builds() {
  local list
  for list in "$work"/*.list; do
    "$emag_dat" build --force "$work/six/$(basename "$list" .list)" --from "$list" >/dev/null
  done
}
issue_build() {
  "$emag_dat" issue build "$ans/issue.txt" -o "$work/issue" >/dev/null 2>&1
}

# The best of RUNS runs of a command, in microseconds.
best_us() {
  local best=0 start end us
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    us=$(((end - start) / 1000))
    if [ "$best" -eq 0 ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

mkdir -p "$work/six" "$work/issue"
six_us=$(best_us six_builds)
issue_us=$(best_us issue_build)
for dat in "$work"/six/*.dat; do
  cmp -s "$dat" "$work/issue/$(basename "$dat")" || { echo "$(basename "$dat") differs"; exit 1; }
done
printf 'the sample issue, best of %d runs: six builds %.1f ms, issue build %.1f ms: %.2fx (goal <= 2x) ' \
  "$runs" "$(awk -v u="$six_us" 'BEGIN { print u / 1000 }')" \
  "$(awk -v u="$issue_us" 'BEGIN { print u / 1000 }')" \
  "$(awk -v i="$issue_us" -v s="$six_us" 'BEGIN { print i / s }')"
verdict "$issue_us <= 2 * $six_us"
exit $status
