#!/usr/bin/env bash
# Builds Selvane with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# Each step says how long it took, so that a slow run shows where.
step() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - started)) s (at $SECONDS s)"
}
step "the packages" scripts/deps.sh --tests
# The formatting first, so that a misformatted file fails the run at once.
step "the formatting" scripts/format_check.sh
jobs=$(nproc 2>/dev/null || echo 2)
# The tests and benchmarks are asked for: a build directory that run.sh
# made before GoogleTest was installed has them off.
cmake -S . -B build -G Ninja -DSELVANE_WERROR=ON -DSELVANE_TESTS=ON -DSELVANE_BENCH=ON >/dev/null
step "the build" cmake --build build -j "$jobs"
# The Windows build, which the tests of label "windows" run under Wine, and
# the web page, which those of label "web" open in headless Chromium.
step "the Windows build" scripts/windows.sh --package
step "the web page" scripts/web.sh
# Every test runs once, except the real-screen and sway tests: they time
# the saver against an X server or a compositor, and on a loaded machine
# each gets one more try (its assertions stay). The package's test builds,
# installs, checks and removes the .deb (as root; skipped otherwise).
step "the tests" ctest --test-dir build --output-on-failure -j "$jobs" --label-exclude 'real_screen|sway'
step "the real-screen tests" ctest --test-dir build --output-on-failure -j "$jobs" --label-regex 'real_screen|sway' --repeat until-pass:2
# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, then each fuzz target for a bounded time.
step "the sanitized suite" scripts/sanitize.sh
step "fuzzing" scripts/fuzz.sh
