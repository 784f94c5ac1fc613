#!/usr/bin/env bash
# Builds Selvane for 64-bit Windows with Debian's mingw-w64, in
# build-windows: selvane.scr and install.exe, with the programs the tests
# under Wine drive them with. The Linux build's tests (label "windows") run
# them under Wine.
#
#   scripts/windows.sh             build
#   scripts/windows.sh --package   build, then make build-windows/selvane-windows.zip
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

package=0
case "${1:-}" in
  "") ;;
  --package) package=1 ;;
  *) echo "usage: $0 [--package]" >&2; exit 2 ;;
esac

cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSELVANE_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$package" -eq 1 ]; then
  staging="$build/package"
  archive="$PWD/$build/selvane-windows.zip"
  rm -rf "$staging" "$archive"
  mkdir -p "$staging"
  cp "$build/selvane.scr" "$build/install.exe" "$staging/"
  "${CMAKE_STRIP:-x86_64-w64-mingw32-strip}" "$staging/selvane.scr" "$staging/install.exe"
  # The run time that the programs link statically (mingw-w64's C run time
  # and threads, GCC's C++ library and support code) comes with its
  # notices, from the Debian packages that installed it.
  compiler=x86_64-w64-mingw32-g++-posix
  runtime=()
  for library in libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a libmingw32.a libmsvcrt.a; do
    runtime+=("$("$compiler" -print-file-name="$library")")
  done
  scripts/notices.sh "$staging/notices.txt" "${runtime[@]}"
  # Windows users read them in Notepad: lines end in CR LF.
  sed 's/$/\r/' scripts/windows-readme.txt >"$staging/README.txt"
  sed 's/$/\r/' LICENSE >"$staging/LICENSE.txt"
  sed 's/$/\r/' "$staging/notices.txt" >"$staging/THIRD-PARTY-NOTICES.txt"
  (cd "$staging" && zip -q -X "$archive" selvane.scr install.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
  echo "$archive"
fi
