#!/bin/bash
# Starts NOTERRA.EXE under Wine on the user's own display and in the user's own Wine prefix,
# the one way every start takes: scripts/run.sh after its build, the installed `noterra`
# command, the login entry and the window-manager tests.
#   launch.sh EXE [ARGS...]       checks the display, prepares the prefix, runs wine EXE ARGS
#                                 until the program ends; told to stop (SIGTERM, SIGHUP, SIGINT)
#                                 it ends the program as a log-off does
#   launch.sh EXE --help | --version   the usage or the version; another ARG starting with '-'
#                                 is refused (status 64); neither starts anything
# Sourced, it only defines the steps:
#   noterra_answer_options COMMAND [ARGS...]   answers --help and --version for COMMAND and
#                                 refuses other options, ending the script; returns when ARGS
#                                 are for the program
#   noterra_check_display         fails with a message when there is no X display to draw on
#   noterra_add_wine_fonts PREFIX copies in the Wine fonts the prefix lacks
#   noterra_prepare_prefix        creates $WINEPREFIX (default ~/.wine) when missing, adds the
#                                 fonts, lets Wine draw the note frames (Decorated=N)
#   noterra_run EXE [ARGS...]     wine EXE ARGS, ended as at a log-off when told to stop;
#                                 returns the program's exit status
#   noterra_launch EXE [ARGS...]  the first three, then noterra_run EXE ARGS; on a prefix that
#                                 holds no notes yet it first says where the program shows
# Nothing here builds or installs anything.

# The program's own --version answers the same (app/command_line.cpp), as About shows it.
NOTERRA_VERSION=1.60
NOTERRA_USAGE_EXIT=64

noterra_usage() {
    cat <<EOF
Usage: $1 [SETTINGS-FILE]
Starts Noterra, sticky notes in the notification area, under Wine in \$WINEPREFIX (~/.wine
when it is not set). SETTINGS-FILE is the settings file in the prefix's Windows directory
(MEMORA.INI when none is given).
  --help     show this text
  --version  show the version
EOF
}

# A settings file name never starts with '-': Wine would hand the word to the program, which
# would keep a set of notes under that name. Nothing is started, built or installed here.
noterra_answer_options() {
    local command=$1 arg
    shift
    for arg in "$@"; do
        case $arg in
            -h|--help) noterra_usage "$command"; exit 0 ;;
            --version) echo "Noterra $NOTERRA_VERSION"; exit 0 ;;
            -*)
                echo "$command: unknown option $arg (a settings file name never starts with '-')" >&2
                echo "Try '$command --help'." >&2
                exit "$NOTERRA_USAGE_EXIT"
                ;;
        esac
    done
}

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

# Whether the prefix holds the settings file ARG names (MEMORA.INI by default) or its texts;
# Wine matches the names without regard to case.
noterra_has_notes() {
    local windows=$WINEPREFIX/drive_c/windows name=${1:-MEMORA.INI}
    local texts="${name%???}DAT"
    [ -d "$windows" ] &&
        [ -n "$(find "$windows" -maxdepth 1 \( -iname "$name" -o -iname "$texts" \) -print -quit 2>/dev/null)" ]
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
    # A new, empty main note stays hidden: all a first start shows is the icon.
    if ! noterra_has_notes "$@"; then
        echo "Noterra starts in the notification area: click its yellow note icon in your panel to open your notes."
    fi
    noterra_run "$exe" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ $# -lt 1 ]; then
        echo "usage: launch.sh EXE [ARGS...]" >&2
        exit 2
    fi
    noterra_answer_options "${NOTERRA_COMMAND:-launch.sh EXE}" "${@:2}"
    status=0
    noterra_launch "$@" || status=$?
    exit "$status"
fi
