#!/usr/bin/env bash
# The README followed as a newcomer follows it: every `sh` block of it, as
# written and in its order, on a fresh copy of the tree, without a display
# and as root (as on a bare Debian 12 whose packages are there already).
# A block that a comment line "<!-- not in the README test: WHY -->" stands
# right before is left out (a display, a sway session, a long build).
# After each block the test looks at what it was to do: the headless run's
# picture, the package installed and removed again, the saver in the
# Windows directory; and each of those must have come. Needs root (dpkg);
# skips otherwise, and when a selvane package is installed already.
# Usage: tests/readme/readme_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
skipped=77

if [ "$(id -u)" -ne 0 ]; then
  echo "readme_test: skipped (the README's dpkg -i needs root)"
  exit $skipped
fi
if dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "install ok installed"; then
  echo "readme_test: skipped (a selvane package is installed already; the README's last step removes it)"
  exit $skipped
fi
# The fresh copy is of the files git keeps.
if ! command -v git >/dev/null || ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  echo "readme_test: skipped ($source_dir is not a git checkout, whose files make the fresh copy)"
  exit $skipped
fi

work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && dpkg -r selvane >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The manual page gives the README's line for swayidle, as it stands there.
readme_line=$(sed -n '/^swayidle /,/[^\\]$/p' "$source_dir/README.md")
manual_line=$(sed -n '/^\.EX$/,/^\.EE$/p' "$source_dir/packaging/selvane.6" | sed -n '/^swayidle /,/[^e]$/p' |
  sed 's/\\-/-/g; s/\\e/\\/g')
[ -n "$readme_line" ] && [ "$readme_line" = "$manual_line" ] ||
  { printf 'readme_test: the manual page does not give the README'"'"'s line for swayidle:\n%s\n%s\n' \
      "$readme_line" "$manual_line"; exit 1; }

# The tree as a checkout has it (with the changes not yet committed), and
# nothing of any build.
copy=$work/selvane
mkdir -p "$copy"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  tar -C "$source_dir" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$copy" -xf -

# The README's blocks, each a file.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
  /^<!-- not in the README test:/ { skip = 1; next }
  /^```sh$/ { inside = 1; n++; file = sprintf("%s/%02d.sh", dir, n); if (!skip) printf "" > file; next }
  inside && /^```$/ { inside = 0; if (!skip) close(file); skip = 0; next }
  inside { if (!skip) print > file; next }
  NF { skip = 0 }
' "$copy/README.md"

# What a newcomer has: no display, a home of their own (whose Windows
# directory the installer fills); as root, sudo is the command itself when
# it is not installed, as the README says.
home=$work/home
mkdir -p "$home" "$work/bin"
if ! command -v sudo >/dev/null; then
  printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
  chmod +x "$work/bin/sudo"
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
windows=$home/.local/share/selvane/windows
run_block() {
  (cd "$copy" && env -u DISPLAY -u WAYLAND_DISPLAY -u WINDIR -u XDG_DATA_HOME -u XDG_RUNTIME_DIR \
    HOME="$home" PATH="$work/bin:$PATH" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}" \
    bash -e "$1")
}
fail() {
  echo "readme_test: $*"
  exit 1
}

ran=0 pictured=0 packaged=0 copied=0 removed=0
for block in "$work"/blocks/*.sh; do
  [ -e "$block" ] || break
  echo "readme_test: the README's commands:"
  sed 's/^/    /' "$block"
  run_block "$block" || fail "these commands of the README failed (exit code $?)"
  ran=$((ran + 1))
  text=$(cat "$block")
  case "$text" in *./run.sh*)
    [ -s "$copy/build/selvane.png" ] || fail "./run.sh wrote no build/selvane.png"
    pictured=1 ;;
  esac
  case "$text" in *"dpkg -i"*)
    installed=1
    dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "install ok installed" ||
      fail "the package is not installed"
    /usr/bin/selvane.scr --version >/dev/null || fail "the installed selvane.scr does not run"
    packaged=1 ;;
  esac
  case "$text" in *"./install --headless"*)
    cmp -s "$copy/build/selvane.scr" "$windows/selvane.scr" ||
      fail "the installer did not copy the saver into the Windows directory ($windows)"
    copied=1 ;;
  esac
  case "$text" in *"dpkg -r"*)
    ! dpkg-query -W -f='${Status}' selvane 2>/dev/null | grep -q "install ok installed" || fail "the package is still installed"
    [ ! -e /usr/bin/selvane.scr ] || fail "/usr/bin/selvane.scr is left after the package's removal"
    installed=0
    removed=1 ;;
  esac
done

[ "$pictured" -eq 1 ] || fail "the README has no ./run.sh that makes the headless run"
[ "$packaged" -eq 1 ] || fail "the README does not install the package (dpkg -i)"
[ "$copied" -eq 1 ] || fail "the README does not run the installer headless"
[ "$removed" -eq 1 ] || fail "the README does not remove the package (dpkg -r)"
echo "readme_test: the README's $ran blocks of commands ran in order and did what they say"
