#!/usr/bin/env bash
# Builds Selvane and runs the screen saver: full screen on the desktop when
# there is one (any key, click or mouse move ends it), else a headless run
# that writes a snapshot of the first picture. It builds what the README's
# later sections use as well: the installer (build/install) and the
# package's files (cpack -G DEB in build).
# It installs what building and running need (scripts/deps.sh); the tests'
# packages are test.sh's.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target selvane_scr selvane_install package_files

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/selvane.scr /s "$@"
fi
echo "No display found: running headless at 1024x768 for 3 seconds."
build/selvane.scr /s --headless=1024x768 --run-for=3 --snapshot=build/selvane.png "$@"
echo "The screen as it stood at the end: build/selvane.png"
