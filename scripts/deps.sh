#!/usr/bin/env bash
# Installs the Debian packages that building and testing emag need, and any further packages
# named as arguments (the web build's). Safe to run again: it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libpng-dev libpcre2-dev libarchive-dev fonts-pc
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libgif-dev ffmpeg
  libsdl2-dev
  libtickit-dev libunibilium-dev tmux
  xvfb xdotool imagemagick x11-utils
  ansilove
  python3 time zip
  scdoc desktop-file-utils debootstrap
)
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
