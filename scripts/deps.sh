#!/usr/bin/env bash
# Installs the Debian packages emag needs, and any further packages named as arguments. Safe to
# run again: it asks apt only for what is missing.
#   scripts/deps.sh run [PACKAGE...]   what building and running emag needs (scripts/run.sh)
#   scripts/deps.sh [PACKAGE...]       that and what the tests, the benchmarks, fuzzing, the
#                                      package's check and the web page need (scripts/test.sh,
#                                      scripts/build-web.sh, .ci/run)
set -euo pipefail

# Building and running: the compiler and CMake, the libraries and the font the build links and
# reads, Python for the sample issue and the man pages' build step.
run_packages=(
  build-essential cmake ninja-build pkg-config
  libfreetype-dev libpng-dev libpcre2-dev libarchive-dev fonts-pc
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libgif-dev
  libsdl2-dev libx11-dev
  libtickit-dev libunibilium-dev
  python3 scdoc gzip
)
# The tests (GoogleTest, tmux, Xvfb and the X tools, ffmpeg's ffprobe, ImageMagick, ansilove,
# zip), the benchmarks, fuzzing (clang's libFuzzer), and the Debian package's build and check
# (CPack's dependency scan runs file and dpkg-shlibdeps; lintian judges the packages;
# debootstrap makes the fresh root).
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg tmux
  xvfb xdotool imagemagick x11-utils
  ansilove
  time zip
  desktop-file-utils file dpkg-dev debootstrap lintian
  # The web page: Emscripten, acorn for its optimizer under a Node.js that is not Debian's,
  # chromium for the browser tests, the certificates of npm's downloads, brotli for the
  # page's compressed copies.
  emscripten node-acorn chromium ca-certificates brotli
)
# Debian's Node.js and npm, unless a Node.js of another source is there (its own npm with it).
command -v node >/dev/null || test_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)

packages=("${run_packages[@]}")
full_set=1
if [ "${1:-}" = run ]; then
  shift
  full_set=0
else
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

# The site's search (Pagefind, whose package carries its binary) and the accessibility check
# of its browser tests (axe-core), pinned in package.json, into the project's node_modules.
if [ "$full_set" = 1 ]; then
  (cd "$(dirname "$0")/.." && npm ci --no-audit --no-fund --loglevel=error)
fi
