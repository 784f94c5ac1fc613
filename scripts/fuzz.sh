#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized build (scripts/sanitize.sh,
# build-sanitize) and runs each for a bounded time, starting from its seed
# corpus in tests/fuzz/corpus:
#
#   scripts/fuzz.sh            the CI run: each target for the time it needs
#                              to make a million executions on a CI machine
#                              (two cores), about four and a half minutes
#                              in all
#   scripts/fuzz.sh SECONDS    SECONDS each
#   scripts/fuzz.sh --build-only
#   scripts/fuzz.sh --run-only [SECONDS]
#                              one half of it: test.sh builds the targets,
#                              then runs them beside the rest of its work
#
# The settings store and the profile service do tens of profile calls for
# each input: they make fewer executions a second than the others (about
# 6,000 against 60,000) and are given longer. As many targets run at once as
# there are cores, at most SELVANE_JOBS.
#
# What a run learns is kept in build-fuzz/corpus/TARGET for the next run. An
# input that crashes, hangs (over 10 s), leaks or overruns a buffer is
# written to build-fuzz/artifacts and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_targets=1 run_targets=1
case "${1:-}" in
  --build-only) run_targets=0; shift ;;
  --run-only) build_targets=0; shift ;;
esac
seconds=${1:-}
case "$seconds" in
  '') ;;
  *[!0-9]*|0) echo "usage: scripts/fuzz.sh [--build-only | --run-only] [SECONDS per target]" >&2; exit 2 ;;
esac
jobs=${SELVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}
programs=build-sanitize/tests/fuzz
# What the runs keep: the corpus they grow, the inputs that failed, the logs.
build=build-fuzz
# The longest first, so that the others share the remaining cores meanwhile.
targets=(settings profile palette_text resources)
declare -A ci_seconds=([settings]=240 [profile]=240 [palette_text]=20 [resources]=75)
seconds_of() { echo "${seconds:-${ci_seconds[$1]}}"; }

if [ "$build_targets" -eq 1 ]; then
  scripts/sanitize.sh --build "${targets[@]/#/fuzz_}"
fi
[ "$run_targets" -eq 1 ] || exit 0

mkdir -p "$build/artifacts" "$build/logs"
run_target() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  "$programs/fuzz_$t" -max_total_time="$(seconds_of "$t")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$build/corpus/$t" "tests/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1
}

# As many targets at once as there are cores.
declare -A pid_of
failed=()
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  pid_of[$t]=$!
  running=$((running + 1))
done
for t in "${targets[@]}"; do
  wait "${pid_of[$t]}" || failed+=("$t")
done

total=0
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
  runs=${runs:-0}
  total=$((total + runs))
  printf 'fuzz %-13s %10s executions in %s s\n' "$t" "$runs" "$(seconds_of "$t")"
done
printf 'fuzz %-13s %10s executions\n' "in all" "$total"

if [ ${#failed[@]} -ne 0 ]; then
  for t in "${failed[@]}"; do
    echo "---- fuzz_$t failed; its log ends:" >&2
    tail -n 60 "$build/logs/$t.log" >&2
  done
  echo "fuzz: FAILED (${failed[*]}); the inputs are in $build/artifacts" >&2
  exit 1
fi
