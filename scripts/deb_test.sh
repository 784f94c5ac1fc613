#!/usr/bin/env bash
# Builds the .deb from a build directory, checks it with lintian (Debian 12's:
# no error, warning or information tag) and its desktop entry with
# desktop-file-validate, installs it, checks that its files stand where
# xscreensaver, a desktop and man look, removes it, and checks that nothing
# of it is left. Needs root (dpkg); skips otherwise, with exit code 77.
# The tests of label "package" run it on the build (docs/testing.md).
# Usage: scripts/deb_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
# The build directory, from the tree's top unless absolute.
build=$(cd "${1:-build}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_test: skipped (dpkg -i needs root)"
  exit 77
fi
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian desktop-file-validate; do
  command -v "$tool" >/dev/null ||
    { echo "deb_test: $tool is missing (Debian packages cmake, dpkg-dev, lintian, desktop-file-utils: scripts/deps.sh --tests)"; exit 1; }
done
if dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "install ok installed"; then
  echo "deb_test: skipped (a selvane package is installed already; this test would remove it)"
  exit 77
fi

files=(
  /usr/bin/selvane.scr
  /usr/libexec/xscreensaver/selvane
  /usr/share/xscreensaver/config/selvane.xml
  /usr/share/applications/screensavers/selvane.desktop
  /usr/share/man/man6/selvane.6.gz
  /usr/share/man/man6/selvane.scr.6.gz
  /usr/share/doc/selvane/copyright
  /usr/share/doc/selvane/changelog.gz
)

out=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && dpkg -r selvane >/dev/null 2>&1 || true
  rm -rf "$out"
}
trap cleanup EXIT

(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$out/cpack.log"; echo "deb_test: cpack failed"; exit 1; }
deb=$(ls "$out"/selvane_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# Lintian as Debian would run it on an upload; the information tags count
# too (the hardening, the stripping).
verdict=0
lintian --fail-on error,warning,info --info --pedantic "$deb" >"$out/lintian.log" 2>&1 || verdict=$?
grep -v "running with root privileges" "$out/lintian.log" || true
[ "$verdict" -eq 0 ] || { echo "deb_test: lintian finds fault with the package"; exit 1; }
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
# One program under two names.
[ -L /usr/libexec/xscreensaver/selvane ] && [ "$(readlink -f /usr/libexec/xscreensaver/selvane)" = /usr/bin/selvane.scr ] ||
  { echo "deb_test: the hack is not a link to /usr/bin/selvane.scr"; exit 1; }
desktop-file-validate /usr/share/applications/screensavers/selvane.desktop ||
  { echo "deb_test: the desktop entry does not validate"; exit 1; }
# The manual page under both names, the version everywhere the package's.
for name in selvane selvane.scr; do
  zcat "/usr/share/man/man6/$name.6.gz" | head -1 | grep -qF "\"Selvane $version\"" ||
    { echo "deb_test: the manual page of $name is not that of version $version"; exit 1; }
done
said=$(/usr/bin/selvane.scr --version | head -1)
[ "$said" = "selvane.scr (Selvane) $version" ] || { echo "deb_test: --version says \"$said\", the package is $version"; exit 1; }
# The licence, in Debian's format, with its text; nothing left unfilled.
copyright=/usr/share/doc/selvane/copyright
grep -qx "License: Expat" "$copyright" && grep -q "Permission is hereby granted, free of charge" "$copyright" ||
  { echo "deb_test: the copyright file does not give the MIT (Expat) licence"; exit 1; }
! grep -q "@[A-Z_]*@" "$copyright" || { echo "deb_test: the copyright file has a placeholder left"; exit 1; }
# xscreensaver's main window shows only the first paragraph of the
# description (and the last): the flash warning stands in the first.
sed -n '/<_description>/,/^$/p' /usr/share/xscreensaver/config/selvane.xml | grep -q "seizures" ||
  { echo "deb_test: the flash warning is not in the first paragraph of xscreensaver's description"; exit 1; }
zcat /usr/share/doc/selvane/changelog.gz >"$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] ||
  { echo "deb_test: the changelog's last entry is not version $version"; exit 1; }
# The installed hack runs: a picture, exported without a display.
home=$(mktemp -d -p "$out")
WINDIR="$home" /usr/libexec/xscreensaver/selvane --export=64x48 "$home/p.png" ||
  { echo "deb_test: the installed program does not run"; exit 1; }
[ -s "$home/p.png" ] || { echo "deb_test: the installed program wrote no picture"; exit 1; }

dpkg -r selvane >/dev/null
installed=0
for f in "${files[@]}"; do
  [ ! -e "$f" ] && [ ! -L "$f" ] || { echo "deb_test: $f is left after removal"; exit 1; }
done
if dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "installed"; then
  echo "deb_test: dpkg still lists selvane after removal"; exit 1
fi
echo "deb_test: lintian finds nothing; the package installs ${#files[@]} files where they belong and removes them all"
