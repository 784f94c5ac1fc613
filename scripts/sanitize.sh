#!/usr/bin/env bash
# Builds Selvane a second time with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (in build-sanitize) and runs
# the test suite on it: every test of the labels unit, program, real_screen
# and sway (the Windows build, the web page and the package run nothing of
# this build). The fuzz targets are built there too (scripts/fuzz.sh). Any
# report fails the run: the first error ends the process that made it, and
# every report (a child process's too, such as the saver run by its tests)
# is kept in build-sanitize/sanitizer-reports and shown at the end.
#
#   scripts/sanitize.sh                   build, then run every test
#   scripts/sanitize.sh CTEST_OPTIONS...  build, then run the tests these
#                                         choose (-L unit, -R '^user\.')
#   scripts/sanitize.sh --build [TARGET...]
#                                         build only: everything, or TARGETs
#
# SELVANE_JOBS: how many compilers and tests at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${SELVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-sanitize
reports="$PWD/$build/sanitizer-reports"

build_only=0
if [ "${1:-}" = --build ]; then
  build_only=1
  shift
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSELVANE_SANITIZE=ON -DSELVANE_FUZZ=ON -DSELVANE_WERROR=ON -DSELVANE_BENCH=OFF "${launcher[@]}" >/dev/null
if [ "$build_only" -eq 1 ]; then
  targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$build" -j "$jobs" "${targets[@]}"
  exit 0
fi
cmake --build "$build" -j "$jobs"

rm -rf "$reports"
mkdir -p "$reports"
# Leaks that are not ours: the system libraries under SDL2 on a real screen
# keep some of what they allocate until the process ends.
suppressions="$PWD/$build/lsan.supp"
cat >"$suppressions" <<'SUPP'
leak:libdbus-1.so
SUPP
# exitcode: a sanitizer's end is told apart from the programs' own codes.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:exitcode=86:print_summary=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86:log_path=$reports/ubsan"
export LSAN_OPTIONS="exitcode=86:suppressions=$suppressions:print_suppressions=0:log_path=$reports/lsan"

status=0
if [ $# -gt 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
else
  # Only the real-screen and sway tests get a second try, and they run four
  # at once even on fewer cores, as in test.sh.
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --label-exclude 'real_screen|sway' || status=$?
  ctest --test-dir "$build" --output-on-failure -j $((jobs > 4 ? jobs : 4)) --label-regex 'real_screen|sway' \
    --repeat until-pass:2 || status=$?
fi

if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:" >&2
  for report in "$reports"/*; do
    echo "---- $report" >&2
    cat "$report" >&2
  done
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "sanitize: FAILED" >&2
  exit "$status"
fi
echo "sanitize: every test passed with no sanitizer report"
