# Shell helpers for running the Win32 build headless under Wine; source this file.
#   noterra_wine_defaults             exports WINEDEBUG, WINEDLLOVERRIDES, WINEARCH for test prefixes
#   noterra_start_xvfb                starts an Xvfb on a free display; sets DISPLAY, NOTERRA_XVFB_PID
#   noterra_stop_xvfb                 stops that Xvfb
#   noterra_make_template DIR         builds the cached prefix template DIR once (locked, atomic)
#   noterra_copy_prefix TEMPLATE DEST fresh copy of the template; exports WINEPREFIX=DEST
#   noterra_start_desktop PROBE       keeps the prefix's virtual desktop alive and waits for its taskbar
#   noterra_stop_wine                 kills every Wine process of $WINEPREFIX and the holder
#   noterra_add_wine_fonts PREFIX     copies in the Wine fonts the prefix lacks (scripts/launch.sh)
# The desktop name and size must match tests/e2e/harness.py.

# shellcheck source=launch.sh
source "$(dirname "${BASH_SOURCE[0]}")/launch.sh"

NOTERRA_DESKTOP_NAME="Noterra"
NOTERRA_DESKTOP_SIZE="1024x768"
NOTERRA_SCREEN="1024x768x24"

noterra_wine_defaults() {
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEARCH=win32
}

# Bounded poll: noterra_wait_for SECONDS COMMAND...
noterra_wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.1
    done
}

noterra_start_xvfb() {
    local fdfile
    fdfile=$(mktemp) || return 1
    # Descriptor 9 is the template lock (noterra_make_template): a server that kept it would
    # hold the lock as long as it runs.
    Xvfb -displayfd 3 -screen 0 "$NOTERRA_SCREEN" -nolisten tcp -noreset 3>"$fdfile" 9>&- \
        >/dev/null 2>&1 &
    NOTERRA_XVFB_PID=$!
    if ! noterra_wait_for 20 test -s "$fdfile"; then
        echo "Xvfb did not start" >&2
        rm -f "$fdfile"
        noterra_stop_xvfb
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
    rm -f "$fdfile"
    if ! noterra_wait_for 20 xdpyinfo >/dev/null 2>&1; then
        echo "Xvfb on $DISPLAY does not answer" >&2
        noterra_stop_xvfb
        return 1
    fi
}

noterra_stop_xvfb() {
    if [ -n "${NOTERRA_XVFB_PID:-}" ]; then
        kill "$NOTERRA_XVFB_PID" 2>/dev/null || true
        wait "$NOTERRA_XVFB_PID" 2>/dev/null || true
        NOTERRA_XVFB_PID=
    fi
}

# A 32-bit prefix with the virtual desktop and its shell configured. Built under a temporary
# name and renamed when complete, so an interrupted build never leaves a half prefix behind.
noterra_make_template() {
    # Wine takes only an absolute prefix path.
    local template
    template=$(realpath -m "$1")
    mkdir -p "$(dirname "$template")"
    (
        flock 9
        local stamp
        stamp="$(wine --version 2>/dev/null) $(dpkg-query -W -f='${Version}' wine 2>/dev/null)"
        if [ -f "$template/.noterra-template" ] && [ "$(cat "$template/.noterra-template")" = "$stamp" ]; then
            exit 0
        fi
        local work="$template.building"
        rm -rf "$work"
        noterra_wine_defaults
        export WINEPREFIX="$work"
        # Whichever step fails below, a display started here goes with the subshell, and no
        # Wine process of the half-built prefix stays behind (each would hold the lock).
        # A caller's own Xvfb is never this subshell's to stop.
        NOTERRA_XVFB_PID=
        trap 'status=$?; [ "$status" -eq 0 ] || wineserver -k 2>/dev/null; noterra_stop_xvfb; exit "$status"' EXIT
        if [ -z "${DISPLAY:-}" ]; then
            noterra_start_xvfb || exit 1
        fi
        echo "Building the Wine prefix template (once) in $template" >&2
        wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "$NOTERRA_DESKTOP_NAME" /f >/dev/null 2>&1 &&
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$NOTERRA_DESKTOP_NAME" /d "$NOTERRA_DESKTOP_SIZE" /f >/dev/null 2>&1 &&
        wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops\\$NOTERRA_DESKTOP_NAME" /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1 ||
            { echo "cannot configure the virtual desktop" >&2; exit 1; }
        noterra_add_wine_fonts "$work"
        wineserver -w
        echo "$stamp" >"$work/.noterra-template"
        rm -rf "$template"
        mv "$work" "$template"
    ) 9>"$template.lock"
}

# The DLL folders (over 500 MB) are hard-linked rather than copied: Wine only reads them while
# the template's update stamp matches the installed Wine, which the template marker guarantees.
noterra_copy_prefix() {
    local template=$1 dest=$2
    rm -rf "$dest"
    mkdir -p "$dest/drive_c/windows"
    local entry
    for entry in "$template"/.[!.]* "$template"/*; do
        [ -e "$entry" ] || continue
        [ "$(basename "$entry")" = drive_c ] || cp -a "$entry" "$dest/"
    done
    for entry in "$template"/drive_c/*; do
        [ "$(basename "$entry")" = windows ] || cp -a "$entry" "$dest/drive_c/"
    done
    for entry in "$template"/drive_c/windows/*; do
        case "$(basename "$entry")" in
        system32|winsxs)
            # Hard links need one file system; elsewhere (a tmpfs /tmp) copy after all.
            cp -al "$entry" "$dest/drive_c/windows/" 2>/dev/null ||
                { rm -rf "$dest/drive_c/windows/$(basename "$entry")"; cp -a "$entry" "$dest/drive_c/windows/"; }
            ;;
        *) cp -a "$entry" "$dest/drive_c/windows/" ;;
        esac
    done
    export WINEPREFIX="$dest"
}

noterra_taskbar_up() {
    wine "$NOTERRA_PROBE_EXE" wait-window Shell_TrayWnd "" 100 >/dev/null 2>&1
}

noterra_start_desktop() {
    NOTERRA_PROBE_EXE=$1
    wine "$NOTERRA_PROBE_EXE" hold >/dev/null 2>&1 &
    NOTERRA_HOLD_PID=$!
    if ! noterra_wait_for 60 noterra_taskbar_up; then
        echo "the Wine virtual desktop did not come up" >&2
        return 1
    fi
}

noterra_stop_wine() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
    if [ -n "${NOTERRA_HOLD_PID:-}" ]; then
        wait "$NOTERRA_HOLD_PID" 2>/dev/null || true
        NOTERRA_HOLD_PID=
    fi
}
