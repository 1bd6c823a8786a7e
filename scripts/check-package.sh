#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would: installed with apt-get into a fresh
# minimal Debian root made by debootstrap, so that the package's dependencies must be complete,
# then emag run from the installed path on the installed sample issue. Where no root can be
# made (no debootstrap, no archive), the package is installed on this machine with dpkg and
# removed afterwards; on CI (CI=true) that is a failure, since it proves less.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
bash scripts/build.sh "$build_dir" -DEMAG_WERROR=ON
rm -f "$build_dir"/emag_*.deb
(cd "$build_dir" && cpack -G DEB)
deb=$(ls "$build_dir"/emag_*.deb)
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'

# What a user does after installing: emag from a folder without an issue opens the sample.
try_installed='
  set -e
  mkdir -p /tmp/emag-try && cd /tmp/emag-try
  emag --version
  emag --headless --keys "space wait:1500 enter wait:100 esc esc wait:end" >out.txt 2>err.txt
  cat err.txt
  grep -q "opening the sample issue in /usr/share/emag/sample" err.txt
  grep -q "thanks for reading" out.txt
  emag --headless --record run.mp4 --keys "space wait:1500 esc wait:end" >/dev/null 2>&1
  test -s run.mp4
  emag-dat check /usr/share/emag/sample | tail -n 1
  test -s /usr/share/man/man1/emag.1.gz && test -s /usr/share/man/man1/emag-dat.1.gz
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
  cp "$deb" "$root/tmp/"
  if ! { chroot "$root" apt-get update -q &&
         chroot "$root" env DEBIAN_FRONTEND=noninteractive \
           apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"; } \
       >"$root.log" 2>&1; then
    cat "$root.log"
    exit 1
  fi
  rm -f "$root.log"
  chroot "$root" sh -c "$try_installed"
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
  dpkg -i "$deb"
  trap 'dpkg -r emag >/dev/null; cleanup' EXIT
  sh -c "$try_installed"
fi
echo "the package installs and runs"
