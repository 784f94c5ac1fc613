#!/usr/bin/env bash
# Builds the saver as a web page with Debian's emscripten: the site
# build-web/site/, which holds the page alone (index.html and selvane.html,
# selvane.js, selvane.wasm, with its icon, LICENSE.txt and the notices of
# what it packs from others); serve it as it is, such as with
# `python3 -m http.server -d build-web/site`.
# FreeType for the page is built once from Debian's source package, in
# build-web/freetype.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
jobs=$(nproc 2>/dev/null || echo 2)
jobs=$(( jobs > 4 ? 4 : jobs ))
# emscripten's JavaScript optimiser finds Debian's acorn there.
export NODE_PATH=/usr/share/nodejs
command -v emcmake >/dev/null || { echo "web.sh: emscripten is not installed (scripts/deps.sh --tests)" >&2; exit 1; }
mkdir -p "$out"
top=$(pwd)
ft="$top/$out/freetype"

if [ ! -f "$ft/lib/libfreetype.a" ]; then
  # Debian's source of the FreeType it ships, through a private apt
  # configuration with the archive's deb-src lines.
  apt_dir="$top/$out/apt"
  rm -rf "$apt_dir" "$out/freetype-src" "$out/freetype-build"
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/freetype-src"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*deb\b.*$/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources/sources.list"
  fi
  apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
               -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" -qq update
  (cd "$out/freetype-src" && apt-get "${apt_options[@]}" -qq source freetype >/dev/null)
  src=$(find "$out/freetype-src" -mindepth 1 -maxdepth 1 -type d -name 'freetype-*' | head -1)
  # Its own copy of zlib reads the .pcf.gz faces; nothing else is needed.
  emcmake cmake -S "$src" -B "$out/freetype-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$out/freetype-build" -j "$jobs" >/dev/null
  cmake --install "$out/freetype-build" >/dev/null
  rm -rf "$apt_dir" "$out/freetype-src" "$out/freetype-build"
fi

emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVANE_WERROR=ON \
  -DSELVANE_TESTS=OFF -DSELVANE_BENCH=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
  -DFREETYPE_LIBRARY="$ft/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$ft/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$ft/include/freetype2" >/dev/null
# An older build left the page beside the build's own files.
rm -f "$out/selvane.html" "$out/selvane.js" "$out/selvane.wasm"
cmake --build "$out" -j "$jobs"
echo "web.sh: $out/site/selvane.html (and index.html, selvane.js, selvane.wasm, favicon.ico, LICENSE.txt, THIRD-PARTY-NOTICES.txt)"
