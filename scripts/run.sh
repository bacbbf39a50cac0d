#!/bin/bash
# Builds NOTERRA.EXE (cross-compiled, Release) and starts it under Wine on your own display
# and in your own Wine prefix ($WINEPREFIX, default ~/.wine), passing your arguments on
# (for example another settings file name: scripts/run.sh NOTES.INI).
# Installs the packages it needs first when any is missing (through sudo when not root).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
# shellcheck source=wine_env.sh
. "$ROOT/scripts/wine_env.sh"

"$ROOT/scripts/deps.sh" --run

cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD/win" --target noterra -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (DISPLAY is not set); start it from a desktop session" >&2
    exit 1
fi

export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
if [ ! -d "$WINEPREFIX" ]; then
    # A new prefix: 32-bit (the program is 32-bit; Wine itself uses less memory so), and
    # without the offer to download Mono and Gecko, which the program does not use.
    echo "Creating the Wine prefix $WINEPREFIX" >&2
    WINEARCH=${WINEARCH:-win32} WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
fi
# A prefix that already has Marlett is left as it is.
if [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    noterra_add_wine_fonts "$WINEPREFIX" 2>/dev/null || true
fi
# A note paints its own caption (page arrows and title) in the frame Windows draws. Under a
# window manager Wine lets the manager draw the frame instead, which hides that caption, so
# for this program alone Wine is told to draw the frames itself.
wine reg add 'HKCU\Software\Wine\AppDefaults\NOTERRA.EXE\X11 Driver' /v Decorated /d N /f \
    >/dev/null 2>&1 || echo "run.sh: could not ask Wine to draw the note frames" >&2
exec wine "$BUILD/win/NOTERRA.EXE" "$@"
