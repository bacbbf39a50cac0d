#!/bin/bash
# The Wine tiers' CTest fixtures and the wrapper their entries run through (cmake/windows.cmake
# registers them). A fixture's state (the display, the prefix) is kept in files under STATE,
# so that the entries, each a process of its own, find it.
#   ctest_wine.sh xvfb-start STATE            an Xvfb on a free display, left running
#   ctest_wine.sh xvfb-stop STATE             stops it
#   ctest_wine.sh template TEMPLATE [RUN_DIR] builds the prefix template once (it is kept);
#                                             makes RUN_DIR, where the entries' folders go
#   ctest_wine.sh desktop-start STATE TEMPLATE PROBE   a fresh prefix copied from the template,
#                                             its virtual desktop kept alive, its taskbar up
#   ctest_wine.sh desktop-stop STATE          ends every Wine process of that prefix
#   ctest_wine.sh run STATE COMMAND...        COMMAND on that display, in that prefix
# Nothing here falls back to ~/.wine or the user's display.
set -uo pipefail
# shellcheck source=wine_env.sh
source "$(dirname "$0")/wine_env.sh"
noterra_wine_defaults

action=${1:-}
shift || true

load_display() {
    if [ ! -s "$1/display" ]; then
        echo "no Xvfb of the fixture in $1" >&2
        exit 1
    fi
    DISPLAY=$(cat "$1/display")
    export DISPLAY
}

case "$action" in
xvfb-start)
    state=$1
    mkdir -p "$state"
    rm -f "$state/display" "$state/xvfb.pid"
    noterra_start_xvfb || exit 1
    echo "$DISPLAY" >"$state/display"
    echo "$NOTERRA_XVFB_PID" >"$state/xvfb.pid"
    echo "Xvfb on $DISPLAY"
    ;;
xvfb-stop)
    state=$1
    if [ -s "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    fi
    rm -f "$state/display" "$state/xvfb.pid"
    ;;
template)
    # Builds on a display of its own: the template outlives any one run's Xvfb.
    mkdir -p "${2:-.}"
    DISPLAY= noterra_make_template "$1"
    ;;
desktop-start)
    state=$1 template=$2 probe=$3
    load_display "$state"
    noterra_copy_prefix "$template" "$state/prefix"
    echo "$WINEPREFIX" >"$state/prefix-path"
    # The holder's output goes nowhere (noterra_start_desktop), or CTest would wait for this
    # set-up until the holder ends.
    if ! noterra_start_desktop "$probe"; then
        noterra_stop_wine
        exit 1
    fi
    echo "virtual desktop up in $WINEPREFIX on $DISPLAY"
    ;;
desktop-stop)
    state=$1
    if [ -s "$state/prefix-path" ]; then
        WINEPREFIX=$(cat "$state/prefix-path")
        export WINEPREFIX
        noterra_stop_wine
    fi
    ;;
run)
    state=$1
    shift
    load_display "$state"
    if [ ! -s "$state/prefix-path" ]; then
        echo "no prefix of the fixture in $state" >&2
        exit 1
    fi
    WINEPREFIX=$(cat "$state/prefix-path")
    export WINEPREFIX
    exec "$@"
    ;;
*)
    echo "usage: ctest_wine.sh xvfb-start|xvfb-stop|template|desktop-start|desktop-stop|run ..." >&2
    exit 2
    ;;
esac
