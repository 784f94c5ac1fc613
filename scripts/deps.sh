#!/usr/bin/env bash
# Installs the Debian packages that Selvane needs: those that building and
# running it need (run.sh), and with --tests also those that its tests
# need (test.sh, CI). Does nothing when they are all there already.
# Usage: scripts/deps.sh [--tests]
set -euo pipefail

# The compilers and build tools (dpkg-dev and file: Debian's hardening
# flags, and the libraries the package depends on), the libraries the
# programs link (with their headers), and the fonts their text is drawn in:
# the bitmap faces, and a scalable family for high-DPI screens.
build_and_run=(
  g++ cmake ninja-build pkg-config dpkg-dev file
  libpng-dev libfreetype-dev libfontconfig-dev libsdl2-dev libx11-dev libxrandr-dev libxext-dev libwayland-dev
  libcrypt-dev
  xfonts-75dpi xfonts-100dpi fonts-liberation
)
# GoogleTest and Google Benchmark; the other scalable family; X and Wayland
# servers and the tools that drive and read them (swayidle, swaylock and
# wtype: the idle schedule of the README's line, its lock, and a key on
# sway); xscreensaver as the daemon; the
# package's checkers; clang for the sanitized and fuzzing builds, and
# clang-format for the formatting; mingw-w64 and Wine for the Windows build;
# emscripten and Chromium for the web page.
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-urw-base35
  xvfb xdotool x11-apps xprintidle imagemagick xscreensaver
  lintian desktop-file-utils
  sway grim xwayland swayidle swaylock wtype
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 zip faketime
  emscripten node-acorn chromium
)

case "${1:-}" in
  "") packages=("${build_and_run[@]}") ;;
  --tests) packages=("${build_and_run[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
