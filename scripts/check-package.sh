#!/usr/bin/env bash
# Builds the Debian packages (emag, emag-window, emag-record), holds them to lintian, and tries
# them as a user would: emag alone installed with apt-get into a fresh minimal Debian root made
# by debootstrap, so that its dependencies must be complete and must not bring SDL or FFmpeg,
# then emag run from the installed path on the installed sample issue; then the window and the
# encoders added and tried too. Where no root can be made (no debootstrap, no archive), the
# packages are installed on this machine with dpkg and removed afterwards; on CI (CI=true) that
# is a failure, since it proves less.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
bash scripts/build.sh "$build_dir" -DEMAG_WERROR=ON
rm -f "$build_dir"/emag*.deb
(cd "$build_dir" && cpack -G DEB)
deb=$(ls "$build_dir"/emag_*.deb)
extra_debs=("$build_dir"/emag-window_*.deb "$build_dir"/emag-record_*.deb)
for package in "$deb" "${extra_debs[@]}"; do
  dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends|Recommends|Suggests):'
done
# lintian's errors and warnings fail the check, its notes (info) do not; as root it says that
# running as root is not recommended, which is left out.
lintian_status=0
lintian_output=$(lintian --fail-on error,warning "$deb" "${extra_debs[@]}" 2>&1) ||
  lintian_status=$?
grep -v 'root privileges' <<<"$lintian_output" || true
[ "$lintian_status" -eq 0 ] || { echo "lintian refuses the packages" >&2; exit 1; }

# What a user does after installing: emag from a folder without an issue opens the sample.
try_installed='
  set -e
  mkdir -p /tmp/emag-try && cd /tmp/emag-try
  emag --version
  emag --headless --keys "space wait:1500 enter wait:100 esc esc wait:end" >out.txt 2>err.txt
  cat err.txt
  grep -q "opening the sample issue in /usr/share/emag/sample" err.txt
  grep -q "thanks for reading" out.txt
  emag-dat check /usr/share/emag/sample | tail -n 1
  test -s /usr/share/man/man1/emag.1.gz && test -s /usr/share/man/man1/emag-dat.1.gz
  cd / && rm -rf /tmp/emag-try
'
# With emag alone, a recording is refused, and nothing of SDL or FFmpeg came with it.
try_alone='
  set -e
  mkdir -p /tmp/emag-try && cd /tmp/emag-try
  if emag --headless --record run.gif --keys "wait:end" >/dev/null 2>err.txt; then exit 1; fi
  grep -q "recording needs libemag-record.so" err.txt
  if dpkg-query -W -f="\${Package} \${Status}\n" | grep "install ok installed" |
     grep -E "^(libsdl2|libav|libswscale|libgif)"; then exit 1; fi
  cd / && rm -rf /tmp/emag-try
'
# With the window and the encoders: a recording, and the window executable loading its
# libraries (its command line is emag'"'"'s, so --version needs no display).
try_extras='
  set -e
  mkdir -p /tmp/emag-try && cd /tmp/emag-try
  emag --headless --record run.mp4 --keys "space wait:1500 esc wait:end" >/dev/null 2>&1
  test -s run.mp4
  /usr/libexec/emag/emag-window --version
  cd / && rm -rf /tmp/emag-try
'

mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p; s/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' \
           /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
         grep -v security | head -n 1 || true)
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
root=$(mktemp -d "${TMPDIR:-/tmp}/emag-package-root-XXXXXX")
chmod 755 "$root"  # apt in the root downloads as its own user
cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
  rm -rf --one-file-system "$root" "$root.log"
}
trap cleanup EXIT

if command -v debootstrap >/dev/null && [ -n "$mirror" ] && [ -n "$suite" ] &&
   debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.log" 2>&1; then
  rm -f "$root.log"
  echo "installing $(basename "$deb") into a fresh $suite root"
  mount -t proc proc "$root/proc"
  cp "$deb" "${extra_debs[@]}" "$root/tmp/"
  # install_in_root DEB...: apt-get installs the packages' files of the root's /tmp.
  install_in_root() {
    local files=()
    local f
    for f in "$@"; do files+=("/tmp/$(basename "$f")"); done
    if ! chroot "$root" env DEBIAN_FRONTEND=noninteractive \
           apt-get install -y -q --no-install-recommends "${files[@]}" >"$root.log" 2>&1; then
      cat "$root.log"
      exit 1
    fi
    rm -f "$root.log"
  }
  chroot "$root" apt-get update -q >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
  install_in_root "$deb"
  chroot "$root" sh -c "$try_installed"
  chroot "$root" sh -c "$try_alone"
  echo "adding $(basename -a "${extra_debs[@]}" | tr '\n' ' ')"
  install_in_root "${extra_debs[@]}"
  chroot "$root" sh -c "$try_extras"
else
  [ -f "$root.log" ] && tail -n 5 "$root.log" && rm -f "$root.log"
  if [ "${CI:-}" = true ]; then
    echo "no fresh root could be made, and CI=true checks the package in one only" >&2
    exit 1
  fi
  echo "no fresh root could be made; installing $(basename "$deb") on this machine"
  if dpkg-query -W -f='${Status}' emag 2>/dev/null | grep -q "install ok installed"; then
    echo "an emag package is installed already; not touching it" >&2
    exit 1
  fi
  dpkg -i "$deb" "${extra_debs[@]}"
  trap 'dpkg -r emag-window emag-record emag >/dev/null; cleanup' EXIT
  sh -c "$try_installed"
  sh -c "$try_extras"
fi
echo "the packages install and run"
