#!/bin/bash
# Builds the Win32 targets and runs only the end-to-end tests, for quick turns while working
# on them; arguments go to pytest (e.g. scripts/e2e.sh -x -k startup tests/e2e/test_startup.py).
# Installs the packages it needs first when any is missing (through sudo when not root).
#   NOTERRA_BUILD_DIR=DIR   build folder (default build/); its win/ and wine-template/ are used
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra noterra_end probe bare_window -j"$(nproc)"
export NOTERRA_EXE="$BUILD/win/NOTERRA.EXE" NOTERRA_PROBE="$BUILD/win/probe.exe" \
    NOTERRA_BARE_WINDOW="$BUILD/win/bare_window.exe" NOTERRA_WINE_TEMPLATE="$BUILD/wine-template" \
    NOTERRA_BUILD_DIR="$BUILD"
cd "$ROOT"
if [ $# -eq 0 ]; then
    set -- tests/e2e
fi
exec /usr/bin/python3 -m pytest -q -p no:cacheprovider --basetemp="$BUILD/e2e-run" "$@"
