#!/usr/bin/env bash
# Builds the .deb from a build directory, installs it, checks that its
# files stand where xscreensaver and a desktop look, removes it, and checks
# that nothing of it is left. Needs root (dpkg); skips otherwise.
# Usage: scripts/deb_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_test: skipped (dpkg -i needs root)"
  exit 0
fi
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "deb_test: $tool is missing (Debian packages cmake, dpkg-dev)"; exit 1; }
done
if dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "install ok installed"; then
  echo "deb_test: skipped (a selvane package is installed already; this test would remove it)"
  exit 0
fi

files=(
  /usr/libexec/xscreensaver/selvane
  /usr/bin/selvane.scr
  /usr/share/xscreensaver/config/selvane.xml
  /usr/share/applications/selvane.desktop
  /usr/share/man/man6/selvane.6
)

out=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && dpkg -r selvane >/dev/null 2>&1 || true
  rm -rf "$out"
}
trap cleanup EXIT

(cd "$out" && cpack -G DEB --config "$OLDPWD/$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$out/cpack.log"; echo "deb_test: cpack failed"; exit 1; }
deb=$(ls "$out"/selvane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng libstdc++; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "deb_test: the package does not depend on $library: $depends"; exit 1 ;;
  esac
done

dpkg -i "$deb" >/dev/null
installed=1
for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "deb_test: $f is not installed"; exit 1; }
done
[ -x /usr/libexec/xscreensaver/selvane ] || { echo "deb_test: the hack is not executable"; exit 1; }
# The installed hack runs: a picture, exported without a display.
home=$(mktemp -d -p "$out")
WINDIR="$home" /usr/libexec/xscreensaver/selvane --export=64x48 "$home/p.png" ||
  { echo "deb_test: the installed program does not run"; exit 1; }
[ -s "$home/p.png" ] || { echo "deb_test: the installed program wrote no picture"; exit 1; }

dpkg -r selvane >/dev/null
installed=0
for f in "${files[@]}"; do
  [ ! -e "$f" ] || { echo "deb_test: $f is left after removal"; exit 1; }
done
if dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "installed"; then
  echo "deb_test: dpkg still lists selvane after removal"; exit 1
fi
echo "deb_test: the package installs ${#files[@]} files where they belong and removes them all"
