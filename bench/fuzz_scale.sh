#!/bin/bash
# Runs every fuzz target at scale: each until it has made 10 million executions, or until
# the stated time is up if that comes first, several targets at once. Prints per target the
# executions reached, the time taken, the executions per second and whether it found
# anything; the exit status is non-zero when one did. Each target runs pinned to a core of
# its own. CI's short runs are scripts/test.sh's.
#
#   bench/fuzz_scale.sh [--runs N] [--seconds S] [--jobs J] [target...]
#     --runs N      executions per target (default 10000000)
#     --seconds S   time limit per target (default 3600)
#     --jobs J      targets at once (default: every target, at most half the cores)
#     target...     fuzz/NAME.cpp names (default: all of them)
#   NOTERRA_BUILD_DIR=DIR   build folder (default: build/ in the checkout); the native build
#                           in DIR/native is configured and built first
#   NOTERRA_FUZZ_NO_BUILD=1 use the fuzzers already in DIR/native as they are
# Findings and logs go to DIR/fuzz-scale/<target>/; seeds come from fuzz/corpus/<target>.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
RUNS=10000000
SECONDS_LIMIT=3600
JOBS=
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --seconds) SECONDS_LIMIT=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$ROOT"/fuzz/*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
if [ -z "$JOBS" ]; then
    half=$(( $(nproc) / 2 ))
    JOBS=$(( ${#targets[@]} < half ? ${#targets[@]} : half ))
    [ "$JOBS" -ge 1 ] || JOBS=1
fi

if [ -z "${NOTERRA_FUZZ_NO_BUILD:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
    cmake --build "$BUILD/native" -j"$JOBS" --target "${targets[@]}" >/dev/null || exit 1
fi

OUT=$BUILD/fuzz-scale
mkdir -p "$OUT"

source "$ROOT/scripts/fuzz_options.sh"
# run_one TARGET [CORE]: the fuzzer pinned to CORE when one is given.
run_one() {
    local name=$1 dir=$OUT/$1 pin=()
    [ -n "${2:-}" ] && pin=(taskset -c "$2")
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings"
    if [ -d "$ROOT/fuzz/corpus/$name" ]; then
        cp -r "$ROOT/fuzz/corpus/$name/." "$dir/corpus/"
    fi
    local start=$SECONDS status options
    noterra_fuzz_options "$ROOT" "$name" options
    (cd "$dir" && "${pin[@]}" "$BUILD/native/$name" -runs="$RUNS" -max_total_time="$SECONDS_LIMIT" \
        -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 "${options[@]}" \
        -artifact_prefix="$dir/findings/" corpus >"$dir/log" 2>&1)
    status=$?
    echo "$status $((SECONDS - start))" >"$dir/result"
}

# Each of the J lanes runs its share of the targets one after another, pinned to a core of
# its own, spread over the cores this run may use: a fuzzer the scheduler moves from core to
# core runs up to twice as slowly, and by a different amount each time.
cores=($(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))' \
    2>/dev/null))
run_lane() {
    local lane=$1 i core=
    if command -v taskset >/dev/null && [ ${#cores[@]} -ge "$JOBS" ]; then
        core=${cores[$((lane * ${#cores[@]} / JOBS))]}
    fi
    for ((i = lane; i < ${#targets[@]}; i += JOBS)); do
        run_one "${targets[$i]}" "$core"
    done
}

echo "fuzzing ${#targets[@]} targets, $JOBS at once, each to $RUNS executions or $SECONDS_LIMIT s"
for name in "${targets[@]}"; do
    if [ ! -x "$BUILD/native/$name" ]; then
        echo "$name was not built" >&2
        exit 1
    fi
done
for ((lane = 0; lane < JOBS; ++lane)); do
    run_lane "$lane" &
done
wait

failed=0
printf '\n%-24s %14s %9s %10s  %s\n' target executions seconds "exec/s" result
for name in "${targets[@]}"; do
    dir=$OUT/$name
    read -r status elapsed <"$dir/result"
    executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
    if [ "$status" -eq 0 ]; then
        if [ "${executed:-0}" -ge "$RUNS" ]; then
            result="reached $RUNS"
        else
            result="time limit"
        fi
    else
        result="FOUND A FAULT (status $status): $(ls "$dir/findings" | head -1)"
        failed=1
    fi
    printf '%-24s %14s %9s %10s  %s\n' "$name" "${executed:-?}" "$elapsed" "${rate:-?}" "$result"
done
echo "logs and findings: $OUT"
exit "$failed"
