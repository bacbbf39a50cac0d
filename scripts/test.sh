#!/bin/bash
# Builds everything and runs every test headless; never touches the user's own Wine prefix or
# display. Steps: packages; the layers' include check; the print queue (throwaway machines
# only); the native build with sanitizers; the cross build; then each tier through CTest: the
# native tests, the tests under Wine, the end-to-end tests of the real program and each fuzzer
# for a short while. CTest's fixtures bring up the Xvfb, the Wine prefix template and the
# virtual desktop the tiers need (cmake/windows.cmake). The summary gives each step's time and
# the slowest test entries, then ends with the line "N passed, N failed" and a non-zero status
# when anything failed.
#
#   scripts/test.sh                  everything
#   NOTERRA_BUILD_DIR=DIR            build folder (default: build/ in the checkout)
#   NOTERRA_FUZZ_SECONDS=N           time per fuzzer (default 20; 0 skips fuzzing)
#   NOTERRA_E2E_ARGS="-R test_startup"   ctest arguments that pick the end-to-end entries
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
JOBS=$(nproc)
# The end-to-end entries each run the program and Wine's own processes on displays of their
# own: half as many at once as there are cores, one on a machine of two.
E2E_JOBS=$((JOBS / 2 > 0 ? JOBS / 2 : 1))
FUZZ_SECONDS=${NOTERRA_FUZZ_SECONDS:-20}
PYTHON=/usr/bin/python3   # Debian's, the one python3-pytest and python3-pil belong to
RESULTS=$BUILD/test-results
RUN_DIR=$BUILD/test-run
TEMPLATE=$BUILD/wine-template

source "$ROOT/scripts/wine_env.sh"

failed_steps=()
uncounted_failures=0
# ctest's JUnit file of each tier that ran (scripts/slowest_entries.py reads them).
result_files=()
step_times=()

# step_time NAME START: the step's time since START (a value of SECONDS), for the summary.
step_time() {
    step_times+=("$(printf '%-20s %5d s' "$1" $((SECONDS - $2)))")
}

banner() {
    echo
    echo "==== $* (at ${SECONDS} s) ===="
}

# A step whose failure leaves no failing test entry behind (a build, a set-up) counts as one
# failure of its own in the summary; the tiers are counted by their entries.
step_failed() {
    failed_steps+=("$1")
    uncounted_failures=$((uncounted_failures + 1))
    echo "FAILED: $1" >&2
}

tests_failed() {
    failed_steps+=("$1")
    echo "FAILED: $1" >&2
}

# Build past a broken target so that everything else still gets built and tested: make
# takes -k, Ninja -k 0 (CMAKE_GENERATOR picks the generator of a new build folder).
keep_going() {
    if grep -qs '^CMAKE_GENERATOR:INTERNAL=Ninja' "$1/CMakeCache.txt"; then
        echo "-k 0"
    else
        echo "-k"
    fi
}

# tier NAME BUILD_FOLDER JUNIT CTEST_ARGS...: one tier's entries through ctest, timed.
tier() {
    local name=$1 folder=$2 junit=$3
    shift 3
    banner "$name"
    local start=$SECONDS
    (cd "$folder" && ctest --output-on-failure --output-junit "$junit" "$@") || tests_failed "$name"
    step_time "$name" "$start"
    result_files+=("$junit")
}

rm -rf "$RESULTS" "$RUN_DIR"
mkdir -p "$RESULTS" "$RUN_DIR"
# Nothing below may fall back to ~/.wine: every Wine call runs in a prefix of its own.
export WINEPREFIX=$RUN_DIR/no-prefix
noterra_wine_defaults

banner "packages"
if ! "$ROOT/scripts/deps.sh"; then
    echo "cannot install the packages the tests need" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

banner "layers (includes point down)"
"$PYTHON" "$ROOT/scripts/check_layers.py" "$ROOT" || step_failed "includes against the layers"

# Wine sees only the print queues that exist when its first process starts.
if [ -f "$ROOT/scripts/cups_setup.sh" ]; then
    banner "print queue"
    bash "$ROOT/scripts/cups_setup.sh"
    status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
        step_failed "print queue set-up (status $status)"
    fi
fi

banner "native build (clang, AddressSanitizer and UBSan)"
native_ready=
if cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOTERRA_FUZZ_SECONDS="$FUZZ_SECONDS" \
        >"$RESULTS/native-configure.log" 2>&1; then
    native_ready=1
    start=$SECONDS
    # shellcheck disable=SC2046
    cmake --build "$BUILD/native" -j"$JOBS" -- $(keep_going "$BUILD/native") || step_failed "native build"
    step_time "native build" "$start"
else
    cat "$RESULTS/native-configure.log"
    step_failed "native configure"
fi

banner "cross build (mingw-w64, Release)"
win_ready=
if cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DNOTERRA_WINE_TEMPLATE="$TEMPLATE" >"$RESULTS/win-configure.log" 2>&1; then
    win_ready=1
    start=$SECONDS
    # shellcheck disable=SC2046
    cmake --build "$BUILD/win" -j"$JOBS" -- $(keep_going "$BUILD/win") || step_failed "cross build"
    step_time "cross build" "$start"
else
    cat "$RESULTS/win-configure.log"
    step_failed "cross configure"
fi

if [ -n "$native_ready" ]; then
    tier "native tests" "$BUILD/native" "$RESULTS/native-ctest.xml" -LE fuzz -j"$JOBS" --timeout 300
fi
if [ -n "$win_ready" ]; then
    # Entries that share the desktop's focus or a folder's listing run alone (RUN_SERIAL in
    # cmake/windows.cmake); the others run side by side.
    tier "tests under Wine" "$BUILD/win" "$RESULTS/win-ctest.xml" -L wine -j"$JOBS"
    # shellcheck disable=SC2086
    tier "end-to-end tests" "$BUILD/win" "$RESULTS/e2e-ctest.xml" -L e2e -j"$E2E_JOBS" ${NOTERRA_E2E_ARGS:-}
fi
if [ -n "$native_ready" ] && [ "$FUZZ_SECONDS" -gt 0 ]; then
    tier "fuzzers" "$BUILD/native" "$RESULTS/fuzz-ctest.xml" -L fuzz -j"$JOBS"
    cat "$BUILD/native/fuzz-run"/*.rate 2>/dev/null
fi

banner "summary"
if [ ${#step_times[@]} -gt 0 ]; then
    echo "time per step:"
    printf '  %s\n' "${step_times[@]}"
fi
if [ ${#result_files[@]} -gt 0 ]; then
    echo "slowest test entries:"
    "$PYTHON" "$ROOT/scripts/slowest_entries.py" 3 "${result_files[@]}"
    read -r passed failed skipped < <("$PYTHON" "$ROOT/scripts/slowest_entries.py" --tally "${result_files[@]}")
else
    passed=0 failed=0 skipped=0
fi
failed=$((failed + uncounted_failures))
if [ ${#failed_steps[@]} -gt 0 ]; then
    echo "failed steps:"
    printf '  %s\n' "${failed_steps[@]}"
    # A test run that failed without leaving a failing case (it crashed first) still fails.
    if [ "$failed" -eq 0 ]; then
        failed=${#failed_steps[@]}
    fi
fi
if [ "$skipped" -gt 0 ]; then
    echo "$passed passed, $failed failed, $skipped skipped"
else
    echo "$passed passed, $failed failed"
fi
[ ${#failed_steps[@]} -eq 0 ] && [ "$failed" -eq 0 ]
