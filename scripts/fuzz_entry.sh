#!/bin/bash
# One fuzzer's short run, as a CTest entry of the native build (cmake/native.cmake): its seeds
# copied into a corpus of the run's own, the target's fuzz/<target>.options passed on, and its
# executions and rate printed at the end.
#   fuzz_entry.sh ROOT TARGET BINARY RUN_DIR SECONDS
set -uo pipefail
root=$1 name=$2 binary=$3 run_dir=$4 seconds=$5
# shellcheck source=fuzz_options.sh
source "$root/scripts/fuzz_options.sh"
corpus=$run_dir/$name
log=$run_dir/$name.log
rm -rf "$corpus" "$run_dir/$name.rate"
mkdir -p "$corpus"
# Seeds are copied so the run's findings never land in the source tree.
if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -r "$root/fuzz/corpus/$name/." "$corpus/"
fi
noterra_fuzz_options "$root" "$name" options
(cd "$run_dir" && "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 "${options[@]}" "$corpus" >"$log" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
    echo "fuzzer $name failed (status $status); the end of its log:" >&2
    tail -40 "$log" >&2
    exit "$status"
fi
# Kept beside the log too, for scripts/test.sh's list of the rates.
echo "fuzzer $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs," \
    "$(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$') a second" |
    tee "$run_dir/$name.rate"
