#!/usr/bin/env bash
# Renders an 80x200 ANSI file to PNG as a whole process, `emag-dat render` against the
# `ansilove` command of Debian's archive, side by side on the same file, and prints both
# times and the PASS or FAIL of the goal: emag-dat at least 3 times faster.
# Usage: bench/emag_dat_render.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
runs=${2:-20}

source bench/common.sh
release_build "$build_dir" -- emag-dat
emag_dat=$build_dir/tools/emag-dat/emag-dat

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
art=$work/bench.ans

# 200 rows of 80 cells: shades and blocks in changing colours, a colour change every few
# cells and a line break after each row, as drawn art has them.
LC_ALL=C awk 'BEGIN {
  chars[0] = 176; chars[1] = 177; chars[2] = 178; chars[3] = 219; chars[4] = 220
  chars[5] = 223; chars[6] = 65;  chars[7] = 32
  for (y = 0; y < 200; y++) {
    for (x = 0; x < 79; x++) {
      if (x % 5 == 0) printf "\033[%d;%d;%dm", (x + y) % 2, 30 + (x * 7 + y) % 8, 40 + (y / 3 + x) % 8
      printf "%c", chars[(x * 3 + y * 5) % 8]
    }
    printf "\033[0m\r\n"
  }
}' >"$art"

# Wall time of RUNS runs of a command, in milliseconds a run.
time_runs() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}

"$emag_dat" render "$art" -o "$work/emag.png" --force
ansilove -b 9 -o "$work/ansilove.png" "$art" >/dev/null

emag_us=$(time_runs "$emag_dat" render "$art" -o "$work/emag.png" --force)
ansilove_us=$(time_runs ansilove -b 9 -o "$work/ansilove.png" "$art")

echo "render of an 80x200 ANSI file, whole process, mean of $runs runs:"
awk -v e="$emag_us" -v a="$ansilove_us" 'BEGIN {
  printf "  emag-dat render  %8.2f ms\n", e / 1000
  printf "  ansilove -b 9    %8.2f ms\n", a / 1000
  printf "  emag-dat is %.1fx as fast (goal: at least 3x): %s\n", a / e, (a >= 3 * e) ? "PASS" : "FAIL"
  exit (a >= 3 * e) ? 0 : 1
}'
