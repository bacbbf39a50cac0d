#!/bin/bash
# Builds everything and runs every test headless; never touches the user's own Wine prefix or
# display. Steps: packages; the layers' include check; the print queue (throwaway machines
# only); the native build with sanitizers and its tests; the cross build and its tests under
# Wine; the end-to-end tests of the real program; each fuzzer for a short while. The summary
# gives each step's time and the slowest test entries, then ends with the line
# "N passed, N failed" and a non-zero status when anything failed.
#
#   scripts/test.sh                  everything
#   NOTERRA_BUILD_DIR=DIR            build folder (default: build/ in the checkout)
#   NOTERRA_FUZZ_SECONDS=N           time per fuzzer (default 20; 0 skips fuzzing)
#   NOTERRA_E2E_ARGS="-x tests/e2e/test_startup.py"   pytest arguments in place of tests/e2e
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
JOBS=$(nproc)
FUZZ_SECONDS=${NOTERRA_FUZZ_SECONDS:-20}
PYTHON=/usr/bin/python3   # Debian's, the one python3-pytest and python3-pil belong to
RESULTS=$BUILD/test-results
RUN_DIR=$BUILD/test-run
TEMPLATE=$BUILD/wine-template

source "$ROOT/scripts/wine_env.sh"

failed_steps=()
uncounted_failures=0
result_files=()
# One entry each: a ctest entry, a pytest file, a fuzz step (scripts/slowest_entries.py).
entry_files=()
step_times=()

# step_time NAME START: the step's time since START (a value of SECONDS), for the summary.
step_time() {
    step_times+=("$(printf '%-20s %5d s' "$1" $((SECONDS - $2)))")
}

banner() {
    echo
    echo "==== $* (at ${SECONDS} s) ===="
}

# A step whose failure leaves no failing test case behind (a build, a set-up) counts as one
# failure of its own in the summary; test steps are counted by their test cases.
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

cleanup() {
    noterra_stop_wine
    noterra_stop_xvfb
}
trap cleanup EXIT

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
if cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$RESULTS/native-configure.log" 2>&1; then
    start=$SECONDS
    # shellcheck disable=SC2046
    cmake --build "$BUILD/native" -j"$JOBS" -- $(keep_going "$BUILD/native") || step_failed "native build"
    step_time "native build" "$start"
    banner "native tests"
    start=$SECONDS
    (cd "$BUILD/native" && ctest --output-on-failure -j"$JOBS" --timeout 300 \
        --output-junit "$RESULTS/native-ctest.xml") || tests_failed "native tests"
    step_time "native tests" "$start"
    result_files+=("$RESULTS/native-ctest.xml")
    entry_files+=("$RESULTS/native-ctest.xml")
else
    cat "$RESULTS/native-configure.log"
    step_failed "native configure"
fi

banner "cross build (mingw-w64, Release)"
if cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >"$RESULTS/win-configure.log" 2>&1; then
    start=$SECONDS
    # shellcheck disable=SC2046
    cmake --build "$BUILD/win" -j"$JOBS" -- $(keep_going "$BUILD/win") || step_failed "cross build"
    step_time "cross build" "$start"
else
    cat "$RESULTS/win-configure.log"
    step_failed "cross configure"
fi

banner "Wine desktop"
wine_ready=
if noterra_start_xvfb && noterra_make_template "$TEMPLATE"; then
    wine_ready=1
else
    step_failed "headless Wine desktop"
fi

if [ -n "$wine_ready" ] && [ -f "$BUILD/win/CTestTestfile.cmake" ]; then
    banner "tests under Wine"
    noterra_copy_prefix "$TEMPLATE" "$RUN_DIR/ctest-prefix"
    if [ -f "$BUILD/win/probe.exe" ] && noterra_start_desktop "$BUILD/win/probe.exe"; then
        mkdir -p "$RESULTS/gtest-wine"
        # GoogleTest writes one XML file per test entry, so every test case counts.
        # The folder is given as a Windows path (Z: is the Unix root) so the programs find it.
        gtest_dir="Z:$(printf '%s' "$RESULTS/gtest-wine/" | tr / '\\')"
        # Entries that share the desktop's focus or a folder's listing are marked to run alone
        # (cmake/windows.cmake); the others run side by side.
        start=$SECONDS
        (cd "$BUILD/win" && GTEST_OUTPUT="xml:$gtest_dir" \
            ctest --output-on-failure -j"$JOBS" --timeout 600 --output-junit "$RESULTS/win-ctest.xml") ||
            tests_failed "tests under Wine"
        step_time "tests under Wine" "$start"
        entry_files+=("$RESULTS/win-ctest.xml")
        shopt -s nullglob
        gtest_files=("$RESULTS"/gtest-wine/*.xml)
        shopt -u nullglob
        if [ ${#gtest_files[@]} -gt 0 ]; then
            result_files+=("${gtest_files[@]}")
        else
            result_files+=("$RESULTS/win-ctest.xml")
        fi
    else
        step_failed "virtual desktop for the tests under Wine"
    fi
    noterra_stop_wine
fi

if [ -n "$wine_ready" ] && [ -f "$BUILD/win/NOTERRA.EXE" ] && [ -f "$BUILD/win/probe.exe" ]; then
    banner "end-to-end tests"
    # The harness starts a display of its own; the prefixes live under the build folder so
    # they can share the template's DLLs through hard links.
    start=$SECONDS
    (
        cd "$ROOT" &&
        DISPLAY= NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
        NOTERRA_BARE_WINDOW="$BUILD/win/bare_window.exe" NOTERRA_WINE_TEMPLATE="$TEMPLATE" \
        NOTERRA_BUILD_DIR="$BUILD" "$PYTHON" -m pytest -q -p no:cacheprovider --basetemp="$RUN_DIR/pytest" \
            --junitxml="$RESULTS/e2e.xml" ${NOTERRA_E2E_ARGS:-tests/e2e}
    )
    status=$?
    # 5 is pytest's "no tests collected", which is not a failure of any test.
    if [ "$status" -ne 0 ] && [ "$status" -ne 5 ]; then
        tests_failed "end-to-end tests"
    fi
    step_time "end-to-end tests" "$start"
    if [ -f "$RESULTS/e2e.xml" ]; then
        result_files+=("$RESULTS/e2e.xml")
        entry_files+=("$RESULTS/e2e.xml")
    fi

    banner "start-up bench, one round (a smoke run; bench/startup.sh measures)"
    NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
        NOTERRA_BARE_WINDOW="$BUILD/win/bare_window.exe" NOTERRA_WINE_TEMPLATE="$TEMPLATE" \
        NOTERRA_BENCH_DIR="$RUN_DIR/bench" "$PYTHON" "$ROOT/bench/startup.py" --runs 1 ||
        step_failed "start-up bench smoke run"
fi
noterra_stop_xvfb

source "$ROOT/scripts/fuzz_options.sh"
fuzz_one() {
    local name=$1 xml=$2
    local corpus=$RUN_DIR/fuzz/$name log=$RESULTS/fuzz-$name.log
    mkdir -p "$corpus"
    # Seeds are copied so the run's findings never land in the source tree.
    if [ -d "$ROOT/fuzz/corpus/$name" ]; then
        cp -r "$ROOT/fuzz/corpus/$name/." "$corpus/"
    fi
    local start=$SECONDS status options
    noterra_fuzz_options "$ROOT" "$name" options
    (cd "$RUN_DIR/fuzz" && "$BUILD/native/$name" -max_total_time="$FUZZ_SECONDS" -timeout=25 \
        -rss_limit_mb=2048 -print_final_stats=1 "${options[@]}" "$corpus" >"$log" 2>&1)
    status=$?
    {
        echo "<testsuite name=\"fuzz\"><testcase classname=\"fuzz\" name=\"$name\" time=\"$((SECONDS - start))\">"
        [ "$status" -ne 0 ] && echo "<failure message=\"exit status $status\"/>"
        echo "</testcase></testsuite>"
    } >"$xml"
    if [ "$status" -ne 0 ]; then
        echo "fuzzer $name failed (status $status); the end of its log:" >&2
        tail -40 "$log" >&2
    else
        echo "fuzzer $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs," \
            "$(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$') a second"
    fi
    return "$status"
}

if [ "$FUZZ_SECONDS" -gt 0 ]; then
    banner "fuzzers (${FUZZ_SECONDS} s each)"
    fuzzers=()
    for source in "$ROOT"/fuzz/*.cpp; do
        [ -e "$source" ] || continue
        name=$(basename "$source" .cpp)
        if [ -x "$BUILD/native/$name" ]; then
            fuzzers+=("$name")
        else
            step_failed "fuzzer $name was not built"
        fi
    done
    mkdir -p "$RUN_DIR/fuzz"
    start=$SECONDS
    pids=()
    names=()
    for name in "${fuzzers[@]}"; do
        # As many at once as there are cores.
        while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
            wait -n
        done
        fuzz_one "$name" "$RESULTS/fuzz-$name.xml" &
        pids+=($!)
        names+=("$name")
        result_files+=("$RESULTS/fuzz-$name.xml")
        entry_files+=("$RESULTS/fuzz-$name.xml")
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || tests_failed "fuzzer ${names[$i]}"
    done
    step_time "fuzzers" "$start"
fi

banner "summary"
if [ ${#step_times[@]} -gt 0 ]; then
    echo "time per step:"
    printf '  %s\n' "${step_times[@]}"
fi
if [ ${#entry_files[@]} -gt 0 ]; then
    echo "slowest test entries:"
    "$PYTHON" "$ROOT/scripts/slowest_entries.py" 3 "${entry_files[@]}"
fi
read -r passed failed skipped < <("$PYTHON" "$ROOT/scripts/count_results.py" "${result_files[@]}")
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
