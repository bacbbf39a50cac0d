#!/bin/bash
# Builds the Win32 targets and runs the idle-save bench under Wine (bench/idle_save.py): the
# cost of the save after a pause in typing on a full store, and the keys' waits around it;
# arguments go to it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh" >/dev/null
cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra probe -j4 >/dev/null
export NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
    NOTERRA_WINE_TEMPLATE="$BUILD/wine-template" \
    NOTERRA_BENCH_DIR="$BUILD/bench-idle"
exec /usr/bin/python3 "$ROOT/bench/idle_save.py" "$@"
