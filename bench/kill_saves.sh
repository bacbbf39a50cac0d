#!/bin/bash
# Builds the Win32 targets and runs the kill bench under Wine (bench/kill_saves.py), which prints
# the tally of pages kept after every kill; arguments go to it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh" >/dev/null
cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra probe -j6 >/dev/null
export NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
    NOTERRA_BARE_WINDOW="$BUILD/win/bare_window.exe" \
    NOTERRA_SAVE_TIMING="$BUILD/win/save_timing.exe" NOTERRA_WINE_TEMPLATE="$BUILD/wine-template" \
    NOTERRA_BENCH_DIR="$BUILD/bench-kills"
exec /usr/bin/python3 "$ROOT/bench/kill_saves.py" "$@"
