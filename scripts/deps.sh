#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev xfonts-75dpi xfonts-100dpi fonts-liberation fonts-urw-base35
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libcrypt-dev
  xvfb xdotool x11-apps xprintidle imagemagick xscreensaver dpkg-dev
  sway grim xwayland
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 zip faketime
  emscripten node-acorn chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
