#!/usr/bin/env bash
# CPU and memory of the window host under Xvfb (a 1920x1080 screen without a GPU, so the window
# is drawn on the CPU): the share of one core used by emag, every process it runs and the X
# server together, averaged over the measured seconds, and emag's peak resident memory. For
# the menu screen (the title pulsing), an article scrolling (Down held) and an article at rest,
# at 720x400, at the default window size (1296x972 on this screen) and at full screen. In the
# same run, a general DOS emulator (Debian's dosbox, machine=vgaonly, at its own window size)
# running a small .COM program that busy-waits on the retrace and polls the keyboard, as the
# magazine does.
#
#   bench/window_cpu.sh BUILD_DIR [DATA_DIR]
#
# BUILD_DIR holds the emag executable (src/app/emag); DATA_DIR the DAT files (default: the
# sample issue built in BUILD_DIR). The runs leave the intro out (its misc.dat), so that a key
# brings the menus up at once. Without emag, the window test probe (a screen at rest) is
# measured instead. EMAG_RENDERER (software, accelerated or auto) and SDL's own variables
# (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) are passed on. SECONDS_PER_CASE (default 8)
# sets the measured time; CASES="menu scrolling rest" and SIZES="720x400 default full" choose
# what is measured. Goals: at most 3 % of a core on the menu screen, 6 % (default size) and
# 9 % (full screen) while an article scrolls, 0.5 % at rest; peak memory under 60 MB.
set -euo pipefail

build=${1:?usage: window_cpu.sh BUILD_DIR [DATA_DIR]}
data=${2:-$build/sample}
seconds=${SECONDS_PER_CASE:-8}
cases=${CASES:-menu scrolling rest}
sizes=${SIZES:-720x400 default full}
emag=$build/src/app/emag
probe=$build/tests/host/sdl/emag_window_probe

missing=()
for tool in Xvfb:xvfb xdotool:xdotool dosbox:dosbox; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
  else
    echo "window_cpu.sh: needs the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
fi

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display_number <&3
export DISPLAY=:$display_number
unset WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/dos"
if [ -d "$data" ]; then
  cp "$data"/*.dat "$work/data"/
  rm -f "$work/data/misc.dat"
fi

# The DOS program: wait for the end of a vertical retrace, then for the start of the next
# (port 3DAh bit 3), ask int 16h AH=01h whether a key is there, and end on Esc.
#   mov dx,3DAh / in al,dx / test al,8 / jnz $-5 / in al,dx / test al,8 / jz $-5 /
#   mov ah,1 / int 16h / jz start / mov ah,0 / int 16h / cmp al,1Bh / jne start / int 20h
printf '\xba\xda\x03\xec\xa8\x08\x75\xfb\xec\xa8\x08\x74\xfb\xb4\x01\xcd\x16\x74\xed\xb4\x00' \
  >"$work/dos/RETRACE.COM"
printf '\xcd\x16\x3c\x1b\x75\xe5\xcd\x20' >>"$work/dos/RETRACE.COM"
cat >"$work/dosbox.conf" <<EOF
[sdl]
output=surface
[dosbox]
machine=vgaonly
[render]
frameskip=0
[cpu]
cycles=auto
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$work/dos"
c:
RETRACE.COM
EOF

ticks=$(getconf CLK_TCK)
# The CPU ticks of a process and of every process below it.
tree_ticks() {
  local pid=$1 total child
  total=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    total=$((total + $(tree_ticks "$child")))
  done
  echo "$total"
}

# measure NAME WINDOW-TITLE KEYS-BEFORE HOLD-KEY COMMAND...: starts COMMAND, types KEYS-BEFORE
# once its window is up ("sleep:S" waits S seconds between them), holds HOLD-KEY (or none: "-")
# and reports the CPU of COMMAND's processes and the X server over the measured seconds, and
# COMMAND's peak memory.
measure() {
  local name=$1 title=$2 keys=$3 hold=$4
  shift 4
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local window
  window=$(xdotool search --sync --onlyvisible --name "$title" | head -n 1)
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
  local before after x_before x_after
  before=$(tree_ticks "$pid")
  x_before=$(tree_ticks "$xvfb_pid")
  sleep "$seconds"
  after=$(tree_ticks "$pid")
  x_after=$(tree_ticks "$xvfb_pid")
  [ "$hold" = "-" ] || xdotool keyup "$hold"
  local peak_kb
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v n="$name" -v t=$((after - before)) -v x=$((x_after - x_before)) -v hz="$ticks" \
    -v s="$seconds" -v kb="$peak_kb" 'BEGIN {
      printf "%-40s %6.2f %% of a core (%5.2f + X %5.2f)   peak %5.1f MB\n", n,
             100 * (t + x) / hz / s, 100 * t / hz / s, 100 * x / hz / s, kb / 1024 }'
}

if [ -x "$emag" ]; then
  for size in $sizes; do
    case $size in
      720x400) options="--aspect off --size 720x400" ;;
      default) options="" ;;
      full) options="--fullscreen" ;;
      *) options="--size $size" ;;
    esac
    # shellcheck disable=SC2086
    for case_name in $cases; do
      # The menus' first drop-down lists the articles; the fourth is the longest, long enough to
      # scroll through for the whole measurement.
      to_article="space sleep:3 Down Down Down sleep:1 Return"
      case $case_name in
        menu) measure "menu, $size" '^emag' "space sleep:1" - "$emag" $options "$work/data" ;;
        scrolling)
          measure "article scrolling, $size" '^emag' "$to_article" Down "$emag" $options \
            "$work/data"
          ;;
        rest)
          measure "article at rest, $size" '^emag' "$to_article" - "$emag" $options "$work/data"
          ;;
      esac
    done
  done
else
  echo "window_cpu.sh: no $emag; measuring the window test probe (a screen at rest)" >&2
  measure "probe at rest, 720x400" '^emag' - - "$probe" aspect off size 720x400
  measure "probe at rest, default size" '^emag' - - "$probe"
fi
measure "dosbox, retrace wait and int 16h" 'DOSBox' - - dosbox -conf "$work/dosbox.conf"
