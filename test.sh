#!/usr/bin/env bash
# Builds Selvane with warnings as errors and runs its tests (docs/testing.md):
#
#   ./test.sh           every test, as CI runs it (.ci/run)
#   ./test.sh --quick   the quick loop: builds what the tests of labels unit
#                       and program need, and runs those alone
set -euo pipefail
cd "$(dirname "$0")"

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

# Each step says how long it took, so that a slow run shows where.
step() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - started)) s (at $SECONDS s)"
}
cores=$(nproc 2>/dev/null || echo 2)
# The tests and benchmarks are asked for: a build directory that run.sh
# made before GoogleTest was installed has them off.
configure() {
  cmake -S . -B build -G Ninja -DSELVANE_WERROR=ON -DSELVANE_TESTS=ON -DSELVANE_BENCH=ON >/dev/null
}

if [ "$quick" -eq 1 ]; then
  configure
  step "the build" cmake --build build -j "$cores" --target tests_unit tests_program
  step "the tests" ctest --test-dir build --output-on-failure -j "$cores" --label-regex '^(unit|program)$'
  exit 0
fi

step "the packages" scripts/deps.sh --tests
# The formatting first, so that a misformatted file fails the run at once.
step "the formatting" scripts/format_check.sh

# Fuzzing takes a fixed time, not a fixed amount of work, so it goes first
# where there are cores enough: on four cores of its own (one a target),
# beside everything else on the others. Where there are fewer it runs last,
# on all of them, so that it makes as many executions as ever.
fuzz_cores=4
fuzz_log=build-fuzz/fuzz.out
fuzz_pid=
wide=0
jobs=$cores
# What runs beside the steps, each in a session of its own, which the run
# ends with it whatever way it ends.
sessions=()
trap 'for s in "${sessions[@]}"; do kill -- -"$s" 2>/dev/null || true; done' EXIT
if [ "$cores" -ge $((2 * fuzz_cores)) ]; then
  wide=1
  step "the fuzzing build" scripts/fuzz.sh --build-only
  mkdir -p build-fuzz
  SELVANE_JOBS=$fuzz_cores setsid scripts/fuzz.sh --run-only >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
  sessions+=("$fuzz_pid")
  jobs=$((cores - fuzz_cores))
fi
export SELVANE_JOBS=$jobs
# Many tests spend most of their time waiting for what they watch (the
# real-screen and sway tests, Wine's, Chromium's): on few cores, four tests
# at once all the same.
test_jobs=$((jobs > 4 ? jobs : 4))

# A step beside the others, its output kept until it is waited for.
beside_names=() beside_pids=() beside_logs=()
beside() {
  local name=$1 log=build/test-logs/${#beside_pids[@]}.log
  shift
  setsid bash -c 'SECONDS=0; status=0; "$@" || status=$?; echo "test.sh: $0 took $SECONDS s (beside)"; exit $status' \
    "$name" "$@" >"$log" 2>&1 &
  beside_pids+=("$!") beside_names+=("$name") beside_logs+=("$log")
  sessions+=("$!")
}
wait_beside() {
  local i status failed=0
  for i in "${!beside_pids[@]}"; do
    status=0
    wait "${beside_pids[$i]}" || status=$?
    cat "${beside_logs[$i]}"
    [ "$status" -eq 0 ] || { echo "test.sh: ${beside_names[$i]} failed" >&2; failed=1; }
  done
  sessions=("${fuzz_pid:-}")
  echo "test.sh: the steps beside were done at $SECONDS s"
  return "$failed"
}

configure
# The Windows build, which the tests of label "windows" run under Wine, and
# the web page, which those of label "web" open in headless Chromium: with
# cores enough, beside the build and the sanitized build (each of them
# takes four cores at most).
if [ "$wide" -eq 1 ]; then
  mkdir -p build/test-logs
  beside "the Windows build" scripts/windows.sh --package
  beside "the web page" scripts/web.sh
  step "the build" cmake --build build -j "$jobs"
  step "the sanitized build" scripts/sanitize.sh --build
  wait_beside
else
  step "the build" cmake --build build -j "$jobs"
  step "the Windows build" scripts/windows.sh --package
  step "the web page" scripts/web.sh
fi
# Every test runs once, except the real-screen and sway tests: they time
# the saver against an X server or a compositor, and on a loaded machine
# each gets one more try (its assertions stay). The package's test builds,
# installs, checks and removes the .deb (as root; skipped otherwise).
step "the tests" ctest --test-dir build --output-on-failure -j "$test_jobs" --label-exclude 'real_screen|sway'
step "the real-screen tests" ctest --test-dir build --output-on-failure -j "$test_jobs" \
  --label-regex 'real_screen|sway' --repeat until-pass:2
# The suite again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, then each fuzz target for its bounded time.
step "the sanitized suite" scripts/sanitize.sh
if [ -n "$fuzz_pid" ]; then
  started=$SECONDS fuzzed=0
  wait "$fuzz_pid" || fuzzed=$?
  sessions=()
  echo "test.sh: the rest of the fuzzing took $((SECONDS - started)) s (at $SECONDS s)"
  cat "$fuzz_log"
  [ "$fuzzed" -eq 0 ] || exit "$fuzzed"
else
  step "fuzzing" scripts/fuzz.sh
fi
