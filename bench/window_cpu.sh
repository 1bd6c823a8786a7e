#!/usr/bin/env bash
# CPU and memory of the window host under Xvfb: the share of one core averaged over 10 s and the
# peak resident memory, for the menu screen (the title pulsing), an article scrolling (Down
# held) and an article at rest, at 720x400 and at the default window size.
#
#   bench/window_cpu.sh BUILD_DIR [DATA_DIR]
#
# BUILD_DIR holds the emag executable (src/app/emag); DATA_DIR the DAT files (default: the
# sample issue built in BUILD_DIR). The runs leave the intro out (its misc.dat), so that a key
# brings the menus up at once. Without emag, the window test probe (a screen at rest) is
# measured instead. EMAG_RENDERER (software, accelerated or auto) and SDL's own variables
# (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) are passed on. Goals: at most
# 3 % of a core at 720x400, peak memory under 60 MB.
set -euo pipefail

build=${1:?usage: window_cpu.sh BUILD_DIR [DATA_DIR]}
data=${2:-$build/sample}
seconds=${SECONDS_PER_CASE:-10}
emag=$build/src/app/emag
probe=$build/tests/host/sdl/emag_window_probe

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_cpu.sh: $tool is missing" >&2; exit 1; }
done

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display_number <&3
export DISPLAY=:$display_number
unset WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
if [ -d "$data" ]; then
  cp "$data"/*.dat "$work"/
  rm -f "$work"/misc.dat
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME KEYS-BEFORE HOLD-KEY COMMAND...: starts COMMAND, types KEYS-BEFORE once its window
# is up ("sleep:S" waits S seconds between them), holds HOLD-KEY (or none: "-") and reports CPU
# over the measured seconds and peak memory.
measure() {
  local name=$1 keys=$2 hold=$3
  shift 3
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local window
  window=$(xdotool search --sync --onlyvisible --name '^emag' | head -n 1)
  xdotool windowfocus --sync "$window"
  local key
  for key in $keys; do
    case $key in
      -) ;;
      sleep:*) sleep "${key#sleep:}" ;;
      *) xdotool key "$key" ;;
    esac
  done
  sleep 2
  [ "$hold" = "-" ] || xdotool keydown "$hold"
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  [ "$hold" = "-" ] || xdotool keyup "$hold"
  local peak_kb
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v n="$name" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v kb="$peak_kb" \
    'BEGIN { printf "%-34s %6.2f %% of a core   peak %5.1f MB\n", n, 100 * t / hz / s, kb / 1024 }'
}

if [ -x "$emag" ]; then
  for size in "--aspect off --size 720x400" ""; do
    label=${size:-default size}
    # shellcheck disable=SC2086
    {
      # The menus' first drop-down lists the articles; the fourth is the longest, long enough to
      # scroll through for the whole measurement.
      to_article="space sleep:3 Down Down Down sleep:1 Return"
      measure "menu, $label" "space sleep:1" - "$emag" $size --data-dir "$work"
      measure "article scrolling, $label" "$to_article" Down "$emag" $size --data-dir "$work"
      measure "article at rest, $label" "$to_article" - "$emag" $size --data-dir "$work"
    }
  done
else
  echo "window_cpu.sh: no $emag; measuring the window test probe (a screen at rest)" >&2
  measure "probe at rest, 720x400" - - "$probe" aspect off size 720x400
  measure "probe at rest, default size" - - "$probe"
fi
