#!/bin/bash
# The test command as a newcomer's small, busy machine runs it: a clean clone of this
# checkout's HEAD, `.ci/run` with CI=true pinned to two cores, and two busy loops pinned to
# the same two cores for the whole run. Prints each run's time and summary lines; the tier
# times and slowest entries come from the test command's own summary.
#
#   bench/busy_cores.sh [RUNS]        RUNS in a row (default 1); stops at the first failure
#   NOTERRA_BUSY_CORES=0,1            the cores to run on (default 0,1)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-1}
CORES=${NOTERRA_BUSY_CORES:-0,1}
WORK=$(mktemp -d /tmp/noterra-busy.XXXXXX)

loops=()
stop_loops() {
    for pid in "${loops[@]}"; do
        kill "$pid" 2>/dev/null
    done
    loops=()
}
trap stop_loops EXIT

IFS=, read -r -a core_list <<<"$CORES"
# The clones sit beside a copy of shared/, as CI's does.
[ -d "$ROOT/../shared" ] && cp -rL "$ROOT/../shared" "$WORK/shared"
status=0
for run in $(seq 1 "$RUNS"); do
    clone=$WORK/run$run
    git clone -q "$ROOT" "$clone" || exit 1
    for core in "${core_list[@]}"; do
        taskset -c "$core" sh -c 'while :; do :; done' &
        loops+=($!)
    done
    start=$SECONDS
    (cd "$clone" && CI=true taskset -c "$CORES" bash .ci/run </dev/null >"$WORK/run$run.log" 2>&1)
    status=$?
    stop_loops
    echo "run $run: exit $status after $((SECONDS - start)) s (log $WORK/run$run.log)"
    sed -n '/==== summary/,$p' "$WORK/run$run.log"
    [ "$status" -eq 0 ] || break
done
exit "$status"
