#!/usr/bin/env bash
# Start-up, the whole process, where it dominates: emag without a window against a plain C++
# program (an iostream "hello" built here with the same compiler and -O2), and `emag-dat
# render` of one small ANSI file against the `ansilove` command of Debian's archive. The wall
# time of one run, averaged over RUNS runs (default 200), with PASS or FAIL for each goal:
#   - a headless run of one frame of the sample issue within 2.5 times the plain program (and
#     `emag --version` too);
#   - emag-dat render at least 3.3 times as fast as ansilove.
# emag loads nothing of SDL, FFmpeg or libarchive for these runs: the window is an executable of
# its own, the encoders and the archive reader are modules loaded when a recording or an
# archive is opened.
#
#   bench/startup.sh [BUILD_DIR]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${RUNS:-200}

source bench/common.sh
release_build "$build" -- emag emag-dat sample_issue
emag=$build/src/app/emag
emag_dat=$build/tools/emag-dat/emag-dat
sample=$build/sample
# The outputs go to a folder in memory where there is one: emag-dat's writer flushes each
# output to its disk before it renames it into place (ansilove does not), and a disk's flush
# would be timed rather than the start-up.
scratch=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work=$(mktemp -d "$scratch/emag-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT

cat >"$work/hello.cpp" <<'CPP'
#include <iostream>
int main() { std::cout << "hello\n"; }
CPP
"${CXX:-c++}" -O2 -o "$work/hello" "$work/hello.cpp"
# One screen of art: a title in colours over a row of shades.
printf '\033[1;33;44m kronik \033[0;36m\260\261\262\333\033[0m\r\n' >"$work/one.ans"

# mean_ms COMMAND...: the mean wall time of one run in milliseconds.
mean_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", t / n / 1e6 }'
}

# Once each first, so that a run that fails says so (a run stopped by --max-frames exits 3).
"$emag" --version >/dev/null
"$emag" --headless --keys wait:1 --max-frames 1 "$sample" >/dev/null || [ $? -eq 3 ]
"$emag_dat" render "$work/one.ans" -o "$work/emag.png" --force >/dev/null
plain=$(mean_ms "$work/hello")
version=$(mean_ms "$emag" --version)
headless=$(mean_ms "$emag" --headless --keys wait:1 --max-frames 1 "$sample")
render=$(mean_ms "$emag_dat" render "$work/one.ans" -o "$work/emag.png" --force)
ansilove=$(mean_ms ansilove -b 9 -o "$work/ansilove.png" "$work/one.ans")

# judge NAME MS TIMES GOAL: one line with the time, how it compares and the goal's verdict
# (verdict runs here, not in a subshell, so that a failure reaches the exit status).
judge() {
  local line
  line=$(printf '  %-28s %6.2f ms  %5.2fx %s' "$1" "$2" "$3" "$4")
  printf '%s: ' "$line"
  verdict "$5"
}
printf 'start-up, mean of %d runs (outputs in %s):\n' "$runs" "$scratch"
printf '  %-28s %6.2f ms\n' "plain C++ program" "$plain"
judge "emag --version" "$version" "$(awk -v a="$version" -v b="$plain" 'BEGIN { print a / b }')" \
  "the plain program (goal: at most 2.5x)" "$version <= 2.5 * $plain"
judge "emag --headless, one frame" "$headless" \
  "$(awk -v a="$headless" -v b="$plain" 'BEGIN { print a / b }')" \
  "the plain program (goal: at most 2.5x)" "$headless <= 2.5 * $plain"
printf '  %-28s %6.2f ms\n' "ansilove -b 9, one file" "$ansilove"
judge "emag-dat render, one file" "$render" \
  "$(awk -v a="$ansilove" -v b="$render" 'BEGIN { print a / b }')" \
  "as fast as ansilove (goal: at least 3.3x)" "$ansilove >= 3.3 * $render"
printf '  shared libraries: emag %d, emag-dat %d\n' "$(ldd "$emag" | wc -l)" \
  "$(ldd "$emag_dat" | wc -l)"
exit "$status"
