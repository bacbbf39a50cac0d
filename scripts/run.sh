#!/bin/bash
# Builds NOTERRA.EXE (cross-compiled, Release) and starts it under Wine on your own display
# and in your own Wine prefix ($WINEPREFIX, default ~/.wine), passing your arguments on
# (for example another settings file name: scripts/run.sh NOTES.INI).
# scripts/run.sh --help and --version answer without building or starting anything.
# Installs the packages it needs first when any is missing (through sudo when not root).
# The start itself (prefix, fonts, frames) is scripts/launch.sh, shared with the installed
# `noterra` command.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
# shellcheck source=launch.sh
. "$ROOT/scripts/launch.sh"

# --help and --version are answered, and other options refused, before anything else.
noterra_answer_options scripts/run.sh "$@"

# Before anything is installed or built: without a display all of that would be for nothing.
noterra_check_display

"$ROOT/scripts/deps.sh" --run

cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra noterra_end -j"$(nproc)"

status=0
noterra_launch "$BUILD/win/NOTERRA.EXE" "$@" || status=$?
exit "$status"
