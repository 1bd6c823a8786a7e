#!/usr/bin/env bash
# What the terminal host costs: the bytes it writes to the terminal a second and its share of
# one core, each over 10 s, on the menu screen (the title pulsing), while an article scrolls
# at full speed (Down sent faster than any key repeat) and with an article at rest; then door
# mode's bytes (--charset cp437) against UTF-8 mode's over the same runs: the intro from its
# start, the menu and the scrolling article; then, where Xvfb is there, the window host's
# figures of bench/window_cpu.sh in the same run.
#
#   bench/terminal_output.sh BUILD_DIR [DATA_DIR]
#
# BUILD_DIR holds the emag executable (src/app/emag); DATA_DIR the DAT files (default: the
# sample issue built in BUILD_DIR). emag runs in an 80x25 pane of a private tmux server with
# 24-bit colour (the most bytes a colour change takes); the pane's output is counted as it
# leaves emag. The runs but the intro's leave the intro out (its misc.dat), so that a key brings
# the menus up at once. Goals: at most 20 KB/s on the menu, 100 KB/s while scrolling, nothing at
# rest; at most 1 % of a core on the menu and at rest; door mode at most 1.5 times UTF-8 mode's
# bytes on each run. WINDOW=0 skips the window's figures.
set -euo pipefail

build=${1:?usage: terminal_output.sh BUILD_DIR [DATA_DIR]}
data=${2:-$build/sample}
seconds=${SECONDS_PER_CASE:-10}
emag=$(realpath "$build/src/app/emag")
command -v tmux >/dev/null || { echo "terminal_output.sh: tmux is missing" >&2; exit 1; }

work=$(mktemp -d)
socket=$work/tmux.socket
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/issue" "$work/intro"
cp "$data"/*.dat "$work/issue"/
cp "$data"/*.dat "$work/intro"/
rm -f "$work/issue/misc.dat"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
bytes_of() { stat -c %s "$1"; }
failed=0

# measure NAME CHARSET KEYS SCROLL MAX_BYTES_S MAX_CPU_PERCENT: emag in a fresh pane, KEYS
# typed ("sleep:S" waits S seconds), then SCROLL ("yes": Down every 30 ms) during the
# measurement. KEYS "intro" runs the issue with its intro and counts from the start. The bytes
# counted are left in `counted`.
counted=0
measure() {
  local name=$1 charset=$2 keys=$3 scroll=$4 max_bytes=$5 max_cpu=$6
  local out=$work/out issue=$work/issue
  [ "$keys" != intro ] || issue=$work/intro
  : > "$out"
  tmux_ new-session -d -x 80 -y 25 -e COLORTERM=truecolor "$emag" --terminal \
    --charset "$charset" "$issue"
  tmux_ set -g window-size manual
  tmux_ pipe-pane -o "cat >> '$out'"
  local pid
  pid=$(tmux_ display -p '#{pane_pid}')
  local key
  if [ "$keys" != intro ]; then
    sleep 1
    for key in $keys; do
      case $key in
        sleep:*) sleep "${key#sleep:}" ;;
        *) tmux_ send-keys "$key" ;;
      esac
    done
    sleep 2
  fi
  local scroller=
  if [ "$scroll" = yes ]; then
    (while sleep 0.03; do tmux_ send-keys Down 2>/dev/null || exit 0; done) &
    scroller=$!
  fi
  local bytes_before cpu_before bytes_after cpu_after
  bytes_before=$(bytes_of "$out")
  cpu_before=$(cpu_ticks "$pid")
  sleep "$seconds"
  bytes_after=$(bytes_of "$out")
  cpu_after=$(cpu_ticks "$pid")
  [ -z "$scroller" ] || kill "$scroller"
  tmux_ kill-server
  counted=$((bytes_after - bytes_before))
  local verdict
  verdict=$(awk -v b=$counted -v t=$((cpu_after - cpu_before)) \
    -v hz="$ticks" -v s="$seconds" -v mb="$max_bytes" -v mc="$max_cpu" -v n="$name" 'BEGIN {
      rate = b / s; cpu = 100 * t / hz / s;
      ok = (mb < 0 || rate <= mb) && (mc < 0 || cpu <= mc);
      printf "%-26s %8.1f KB/s%s   %5.2f %% of a core%s   %s\n", n, rate / 1000,
             mb < 0 ? "             " : sprintf(" (goal %5.1f)", mb / 1000), cpu,
             mc < 0 ? "" : sprintf(" (goal %.0f %%)", mc), ok ? "PASS" : "FAIL";
    }')
  echo "$verdict"
  case $verdict in *FAIL) failed=1 ;; esac
}

# compare NAME DOOR_BYTES UTF8_BYTES: door mode's bytes over a run against UTF-8 mode's.
compare() {
  local verdict
  verdict=$(awk -v n="$1" -v d="$2" -v u="$3" 'BEGIN {
      ratio = u > 0 ? d / u : (d > 0 ? 99 : 0);
      printf "%-26s %8.1f KB door, %8.1f KB UTF-8: %4.2f times (goal 1.50)   %s\n", n,
             d / 1000, u / 1000, ratio, ratio <= 1.5 ? "PASS" : "FAIL";
    }')
  echo "$verdict"
  case $verdict in *FAIL) failed=1 ;; esac
}

# The first drop-down lists the articles; the fourth is the longest, long enough to scroll
# through for the whole measurement.
to_article="Space sleep:3 Down Down Down sleep:1 Enter sleep:2"
echo "== the terminal host, 80x25, 24-bit colour"
measure "menu" utf-8 "Space sleep:1" no 20000 1
utf8_menu=$counted
measure "article scrolling" utf-8 "$to_article" yes 100000 -1
utf8_scrolling=$counted
measure "article at rest" utf-8 "$to_article" no 0 1
measure "intro" utf-8 intro no -1 -1
utf8_intro=$counted

echo "== door mode (--charset cp437) against UTF-8 mode"
measure "door: menu" cp437 "Space sleep:1" no 20000 1
door_menu=$counted
measure "door: article scrolling" cp437 "$to_article" yes 100000 -1
door_scrolling=$counted
measure "door: article at rest" cp437 "$to_article" no 0 1
measure "door: intro" cp437 intro no -1 -1
door_intro=$counted
compare "menu" "$door_menu" "$utf8_menu"
compare "article scrolling" "$door_scrolling" "$utf8_scrolling"
compare "intro" "$door_intro" "$utf8_intro"

if [ "${WINDOW:-1}" != 0 ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  echo "== the window host"
  bash "$(dirname "$0")/window_cpu.sh" "$build" "$data"
fi
exit $failed
