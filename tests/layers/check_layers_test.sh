#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree of its own: every row's legal includes pass, and one
# file that breaks a row fails the check with that file's name and line.
#   check_layers_test.sh
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/emag-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# put ROOT PATH INCLUDE...: a file whose includes are the given paths.
put() {
  local root=$1 path=$2 included
  shift 2
  mkdir -p "$root/$(dirname "$path")"
  : >"$root/$path"
  for included in "$@"; do echo "#include \"$included\"" >>"$root/$path"; done
}

# A tree where each row includes what it may, the furthest it may reach included.
legal_tree() {
  local root=$1
  put "$root" src/pc/machine.h src/pc/memory.h
  put "$root" src/pc/memory.h
  put "$root" src/driver/program.h src/pc/platform.h src/pc/dos_calls.h src/screen/menus.h
  put "$root" src/screen/menus.h src/data/catalogue.h
  put "$root" src/common/ascii.h
  put "$root" src/art/ansi.h src/common/ascii.h
  put "$root" src/issue/frame_file.h src/driver/frame.h src/art/ansi.h src/common/ascii.h
  put "$root" src/host/common/text.h src/pc/machine.h src/common/ascii.h
  for host in headless sdl terminal web; do
    put "$root" src/host/$host/${host}_host.cpp src/host/$host/${host}_host.h \
      src/host/common/text.h src/pc/machine.h src/driver/program.h src/issue/frame_file.h
    put "$root" src/host/$host/${host}_host.h
  done
  # A system header is no include of emag's.
  echo '#include <vector>' >>"$root/src/pc/memory.h"
  put "$root" src/app/run.cpp src/host/sdl/sdl_host.h src/host/web/web_host.h src/issue/frame_file.h
  put "$root" tools/emag-dat/cmd_check.cpp tools/emag-dat/cli.h src/issue/frame_file.h \
    src/art/ansi.h src/screen/menus.h src/pc/machine.h
}

legal=$scratch/legal
legal_tree "$legal"
if ! output=$(bash "$script" "$legal" 2>&1); then
  fail "a tree that keeps every row fails the check: $output"
fi

# Each case: the file that breaks a row, and what it includes.
cases=(
  'src/host/sdl/window.cpp src/host/web/web_host.h'         # a host includes another host
  'src/host/web/page.h src/host/headless/headless_host.h'
  'src/common/text.cpp src/pc/machine.h'                    # utilities include a layer above
  'src/common/issue/rule.h src/driver/frame.h'
  'src/common/png/file.h src/host/common/text.h'
  'src/driver/loop.cpp src/issue/frame_file.h'              # the program includes the issue layer
  'src/viewer/viewer.cpp src/pc/machine.h'                  # the program sees only the platform
  'src/dosenv/env.cpp src/common/ascii.h'
  'src/pc/bios.cpp src/driver/program.h'                    # the machine includes the program
  'src/pc/dos.cpp src/common/ascii.h'
  'src/art/bin.cpp src/pc/machine.h'
  'src/issue/archive.cpp src/host/common/text.h'
  'src/host/common/pacing.cpp src/host/sdl/sdl_host.h'
  'src/host/common/loop.cpp src/driver/program.h'
  'src/host/terminal/keys.cpp src/app/options.h'            # a host includes the command line
  'tools/emag-dat/cmd_frame.cpp src/app/frame_file.h'       # the tools include the command line
  'tools/gen/main.cpp src/host/common/text.h'
  'src/app/main.cpp tools/emag-dat/cli.h'
  'src/driver/menu.cpp ../pc/machine.h'                     # a path that hides its layer
  'src/host/web/zip.cpp zip.h'
  'src/extra/thing.cpp src/common/ascii.h'                  # a folder of no row
  'src/host/thing.cpp src/host/common/text.h'
)
for case in "${cases[@]}"; do
  read -r path included <<<"$case"
  root=$scratch/case
  rm -rf "$root"
  legal_tree "$root"
  # The break comes after a system header, so the line number is the include's own.
  put "$root" "$path" "$included"
  sed -i '1i #include <cstdint>' "$root/$path"
  if output=$(bash "$script" "$root" 2>&1); then
    fail "$path including $included passes the check"
  elif ! grep -q "^$path:" <<<"$output"; then
    fail "$path including $included fails without naming it: $output"
  elif [[ ! $path =~ ^src/(extra|host/thing) ]] && ! grep -q "^$path:2: " <<<"$output"; then
    fail "$path including $included is not reported at its line: $output"
  fi
done

[ "$failures" -eq 0 ] || exit 1
