#!/bin/bash
# Starts NOTERRA.EXE under Wine on the user's own display and in the user's own Wine prefix,
# the one way every start takes: scripts/run.sh after its build, the installed `noterra`
# command, the login entry and the window-manager tests.
#   launch.sh EXE [ARGS...]       checks the display, prepares the prefix, runs wine EXE ARGS
#                                 until the program ends; told to stop (SIGTERM, SIGHUP, SIGINT)
#                                 it ends the program as a log-off does
# Sourced, it only defines the steps:
#   noterra_check_display         fails with a message when there is no X display to draw on
#   noterra_add_wine_fonts PREFIX copies in the Wine fonts the prefix lacks
#   noterra_prepare_prefix        creates $WINEPREFIX (default ~/.wine) when missing, adds the
#                                 fonts, lets Wine draw the note frames (Decorated=N)
#   noterra_run EXE [ARGS...]     wine EXE ARGS, ended as at a log-off when told to stop;
#                                 returns the program's exit status
#   noterra_launch EXE [ARGS...]  the first three, then noterra_run EXE ARGS
# Nothing here builds or installs anything.

# Wine draws through X only: a Wayland session serves it through XWayland, which sets DISPLAY.
noterra_check_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        echo "noterra: only a Wayland display is set (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)," \
            "and Wine needs X: enable XWayland in your session so that DISPLAY is set" >&2
    else
        echo "noterra: no display (DISPLAY is not set); start it from a desktop session" >&2
    fi
    return 1
}

# This Wine does not pick up its own font folder by itself; without Marlett in the prefix
# every caption button draws as a letter. Fonts the prefix already has are kept.
noterra_add_wine_fonts() {
    local fonts=$1/drive_c/windows/Fonts
    if [ -d /usr/share/wine/fonts ]; then
        mkdir -p "$fonts"
        cp -n /usr/share/wine/fonts/* "$fonts/"
    fi
}

noterra_prepare_prefix() {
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
    # A note paints its own caption (page arrows and title) in the frame Windows draws. Under
    # a window manager Wine lets the manager draw the frame instead, which hides that caption,
    # so for this program alone Wine is told to draw the frames itself.
    wine reg add 'HKCU\Software\Wine\AppDefaults\NOTERRA.EXE\X11 Driver' /v Decorated /d N /f \
        >/dev/null 2>&1 || echo "noterra: could not ask Wine to draw the note frames" >&2
}

# A session manager stopping this script (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C
# would end Wine with no message to the program, and the typing of the last moments with it.
# NOTERRA_END.EXE, beside the program, asks it to end as a log-off does: every note is saved,
# and a note that cannot be saved keeps the program running with that note on screen. Without
# the helper, or with no program window to ask yet, Wine is stopped as before.
noterra_end_session() {
    local ender=$1 pid=$2 status=1
    if [ -f "$ender" ]; then
        status=0
        wine "$ender" </dev/null >/dev/null 2>&1 || status=$?
    fi
    case $status in
        0) ;;
        3) echo "noterra: a note could not be saved; Noterra stays open with it" >&2 ;;
        *) kill -TERM "$pid" 2>/dev/null || true ;;
    esac
}

noterra_run() {
    local exe=$1
    shift
    local ender
    ender=$(dirname "$exe")/NOTERRA_END.EXE
    # A closed terminal hangs up on Wine as well, and Wine has no handler of its own for that:
    # it ignores the hang-up, which this script answers for it.
    (
        trap '' HUP
        exec wine "$exe" "$@"
    ) &
    local pid=$!
    trap 'noterra_end_session "$ender" "$pid"' TERM HUP INT
    # A signal ends the wait early, with 128 and the signal's number; the program's own end
    # ends the loop.
    while kill -0 "$pid" 2>/dev/null; do
        wait "$pid" || true
    done
    trap - TERM HUP INT
    # The program may end while the trap still runs, and then no wait in the loop sees its
    # end: the shell keeps the status of an ended child for this one.
    local status=0
    wait "$pid" || status=$?
    return "$status"
}

noterra_launch() {
    local exe=$1
    shift
    noterra_check_display || return 1
    if [ ! -f "$exe" ]; then
        echo "noterra: $exe does not exist" >&2
        return 1
    fi
    noterra_prepare_prefix
    noterra_run "$exe" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ $# -lt 1 ]; then
        echo "usage: launch.sh EXE [ARGS...]" >&2
        exit 2
    fi
    status=0
    noterra_launch "$@" || status=$?
    exit "$status"
fi
