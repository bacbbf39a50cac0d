#!/bin/bash
# Builds the Win32 targets and runs the whole bench under Wine (bench/all.py), which prints
# one table of every figure beside its floor; arguments go to it. With --sizes first, the
# figures at five page lengths instead (bench/sizes.py), the other arguments going to that.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh" >/dev/null
cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra probe bare_window save_timing startup_reads floor_notes -j4 >/dev/null
export NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
    NOTERRA_BARE_WINDOW="$BUILD/win/bare_window.exe" \
    NOTERRA_SAVE_TIMING="$BUILD/win/save_timing.exe" NOTERRA_STARTUP_READS="$BUILD/win/startup_reads.exe" \
    NOTERRA_FLOOR_NOTES="$BUILD/win/floor_notes.exe" NOTERRA_WINE_TEMPLATE="$BUILD/wine-template" \
    NOTERRA_BENCH_DIR="$BUILD/bench-all"
if [ "${1:-}" = "--sizes" ]; then
    shift
    exec /usr/bin/python3 "$ROOT/bench/sizes.py" "$@"
fi
exec /usr/bin/python3 "$ROOT/bench/all.py" "$@"
