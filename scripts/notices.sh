#!/usr/bin/env bash
# Writes the notices of what a build ships from other projects: for each
# file given (a font packed into the page, a library linked into a
# program), the Debian package that installed it, and that package's
# copyright file as installed, each once, after a head that names them.
# Credits that a licence asks for in the documentation go on the head
# (--credit TEXT, before the files).
# Usage: scripts/notices.sh OUTPUT [--credit TEXT]... FILE...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OUTPUT [--credit TEXT]... FILE..." >&2; exit 2; }
output=$1
shift
credits=()
while [ "${1:-}" = --credit ]; do
  credits+=("$2")
  shift 2
done

packages=()
for file in "$@"; do
  path=$(realpath -e "$file") || { echo "notices: $file is missing" >&2; exit 1; }
  owner=$(dpkg-query -S "$path" 2>/dev/null | head -1) ||
    { echo "notices: no Debian package installed $path" >&2; exit 1; }
  package=${owner%%:*}
  package=${package%%,*}
  case " ${packages[*]} " in *" $package "*) ;; *) packages+=("$package") ;; esac
done

{
  echo "Selvane is under the MIT licence (LICENSE.txt). It ships these parts of other"
  echo "projects, each under its own licence, as their Debian packages state it below:"
  echo
  for package in "${packages[@]}"; do
    echo "  $package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)"
  done
  for credit in "${credits[@]}"; do
    echo
    echo "$credit"
  done
  for package in "${packages[@]}"; do
    copyright=/usr/share/doc/$package/copyright
    [ -f "$copyright" ] || { echo "notices: $copyright is missing" >&2; exit 1; }
    echo
    echo "=============================================================================="
    echo "$package"
    echo "=============================================================================="
    echo
    cat "$copyright"
  done
} >"$output.tmp"
mv "$output.tmp" "$output"
