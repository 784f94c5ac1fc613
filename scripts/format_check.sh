#!/usr/bin/env bash
# Checks that every C++ source and header of the tree is formatted as its
# nearest .clang-format says (the root's for the platform, the tools, the
# tests and the benchmarks; saver/, install/ and platform/include/ have their
# own). Build folders, the fuzzing corpus and files that git ignores are left
# out.
#
#   scripts/format_check.sh          check: fails, naming each misformatted file
#   scripts/format_check.sh --fix    reformat the same files in place
#   scripts/format_check.sh --list   print the files it looks at
#
# CLANG_FORMAT names the program (default clang-format: Debian's 14, which the
# .clang-format files are written for).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
  "") ;;
  --fix) mode=fix ;;
  --list) mode=list ;;
  *) echo "usage: $0 [--fix | --list]" >&2; exit 2 ;;
esac
clang_format=${CLANG_FORMAT:-clang-format}

# The tracked files and the new ones not yet added, less the ignored ones
# (the build folders); without git, every file outside the build folders.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    find . \( -path ./.git -o -path './build' -o -path './build-*' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0'
  fi
}
files=()
while IFS= read -r -d '' f; do
  case "$f" in
    tests/fuzz/corpus/*) continue ;;
  esac
  # A file deleted but not yet committed is still in git's list.
  [ -f "$f" ] && files+=("$f")
done < <(list_files)

if [ "$mode" = list ]; then
  printf '%s\n' "${files[@]}"
  exit 0
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format_check: no C++ files found" >&2
  exit 1
fi
if ! command -v "$clang_format" >/dev/null; then
  echo "format_check: $clang_format is not installed (Debian package clang-format)" >&2
  exit 1
fi

# Another version lays some lines out otherwise.
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$version" = 14 ] || echo "format_check: $clang_format is version ${version:-unknown}, not 14: it may disagree" >&2

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$clang_format" -i --style=file
  echo "format_check: formatted ${#files[@]} files"
  exit 0
fi

# Each file on its own, so that the misformatted ones can be named at the
# end; the first few places of each are shown as they are found.
failed=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$jobs" sh -c \
    'out=$("$0" --dry-run -Werror --ferror-limit=3 --style=file "$1" 2>&1) || { printf "%s\n" "$out" >&2; echo "$1"; }' \
    "$clang_format" |
  sort)
if [ -n "$failed" ]; then
  count=$(printf '%s\n' "$failed" | wc -l)
  {
    echo "format_check: $count of ${#files[@]} files are not formatted as their .clang-format says:"
    printf '%s\n' "$failed" | sed 's/^/  /'
    echo "format_check: scripts/format_check.sh --fix formats them"
  } >&2
  exit 1
fi
echo "format_check: ${#files[@]} files formatted as their .clang-format says"
