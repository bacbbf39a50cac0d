#!/bin/bash
# Installs Noterra for the current user, under ~/.local; root is needed only for the packages
# the run command needs too (through sudo when not root), and only when one is missing.
#   scripts/install.sh               builds NOTERRA.EXE (Release) and installs it with
#                                    the `noterra` command and a menu entry
#   scripts/install.sh --autostart   the same, and Noterra starts at every login
#   scripts/install.sh --uninstall   removes everything the installation added
#   scripts/install.sh --version     the version it installs
#   scripts/install.sh --help        this text
# Installed:
#   ~/.local/bin/noterra                          starts Noterra as scripts/run.sh does,
#                                                 without building (scripts/launch.sh)
#   ~/.local/lib/noterra/                         NOTERRA.EXE, the launcher and NOTERRA_END.EXE,
#                                                 which it runs to end the program cleanly
#   ~/.local/share/applications/noterra.desktop   the menu entry
#   ~/.local/share/icons/hicolor/NxN/apps/noterra.png   its icon, drawn from the same pixel
#                                                 maps as the program's own icon
#   ~/.config/autostart/noterra.desktop           with --autostart (an installation without
#                                                 it removes the one an earlier run made)
# ($XDG_DATA_HOME and $XDG_CONFIG_HOME stand for ~/.local/share and ~/.config when set.)
# The notes themselves live in the Wine prefix and are never touched, nor is the prefix.
#   NOTERRA_BUILD_DIR=DIR   build folder (default build/); its win/ is used
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${NOTERRA_BUILD_DIR:-$ROOT/build}
BIN_DIR=$HOME/.local/bin
LIB_DIR=$HOME/.local/lib/noterra
DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}
CONFIG_DIR=${XDG_CONFIG_HOME:-$HOME/.config}
APPS_DIR=$DATA_DIR/applications
ICONS_DIR=$DATA_DIR/icons/hicolor
AUTOSTART_DIR=$CONFIG_DIR/autostart
COMMAND=$BIN_DIR/noterra
LAUNCHER_NAME=noterra.desktop
# Whole multiples of the 32-pixel maps, so every pixel stays sharp.
ICON_SCALES=(1 2 4 8)
ICON_SIZE=32
# The folders this installation made, removed again (when empty) by --uninstall.
MADE_DIRS=$LIB_DIR/made-folders

# The version, and the launcher the installed command runs.
# shellcheck source=launch.sh
. "$ROOT/scripts/launch.sh"

say() { echo "install: $*" >&2; }

usage() {
    sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'
}

mode=install
autostart=
for arg in "$@"; do
    case "$arg" in
        --autostart) autostart=1 ;;
        --uninstall) mode=uninstall ;;
        -h|--help) usage; exit 0 ;;
        --version) echo "Noterra $NOTERRA_VERSION"; exit 0 ;;
        *) say "unknown argument $arg"; usage >&2; exit 64 ;;
    esac
done
if [ "$mode" = uninstall ] && [ -n "$autostart" ]; then
    say "--autostart and --uninstall do not go together"
    exit 64
fi

icon_paths() {
    local scale
    for scale in "${ICON_SCALES[@]}"; do
        local size=$((ICON_SIZE * scale))
        echo "$ICONS_DIR/${size}x${size}/apps/noterra.png"
    done
}

# mkdir -p that notes every folder it had to make, deepest last.
make_dir() {
    local dir=$1 missing=()
    while [ ! -d "$dir" ]; do
        missing=("$dir" "${missing[@]}")
        dir=$(dirname "$dir")
    done
    for dir in "${missing[@]}"; do
        mkdir "$dir"
        made+=("$dir")
    done
}

# An Exec value of a desktop entry: the path in double quotes with the characters the quoting
# rules reserve escaped, then the escapes of the string type and the doubled percent sign.
desktop_exec() {
    local path=$1
    if [[ "$path" =~ ^[A-Za-z0-9/._+-]+$ ]]; then
        printf '%s' "$path"
        return
    fi
    local quoted=${path//\\/\\\\}
    quoted=${quoted//\"/\\\"}
    quoted=${quoted//\`/\\\`}
    quoted=${quoted//\$/\\\$}
    quoted=${quoted//\\/\\\\}
    quoted=${quoted//%/%%}
    printf '"%s"' "$quoted"
}

write_entry() {
    local file=$1 comment=$2
    cat >"$file" <<EOF
[Desktop Entry]
Type=Application
Name=Noterra
GenericName=Sticky Notes
Comment=$comment
Exec=$(desktop_exec "$COMMAND")
Icon=noterra
Terminal=false
StartupNotify=false
Categories=Utility;
Keywords=notes;sticky;memo;reminder;
EOF
}

validate() {
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$@"
    fi
}

remove_installation() {
    rm -f "$COMMAND" "$APPS_DIR/$LAUNCHER_NAME" "$AUTOSTART_DIR/$LAUNCHER_NAME"
    local icon
    while read -r icon; do
        rm -f "$icon"
    done < <(icon_paths)
    local dirs=()
    if [ -f "$MADE_DIRS" ]; then
        mapfile -t dirs <"$MADE_DIRS"
    fi
    rm -rf "$LIB_DIR"
    # Deepest first; a folder that holds anything else by now stays.
    local i
    for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
        rmdir "${dirs[i]}" 2>/dev/null || true
    done
    say "Noterra is uninstalled; your notes are still in the Wine prefix"
}

install_noterra() {
    "$ROOT/scripts/deps.sh" --run
    cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD/win" --target noterra noterra_end -j"$(nproc)"

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    local scale
    for scale in "${ICON_SCALES[@]}"; do
        python3 "$ROOT/scripts/make_icons.py" --out "$work/ico" --png "$work/png$scale" \
            --png-scale "$scale" "$ROOT/resources/icons/pad.txt" "$ROOT/resources/icons/mark.txt"
    done
    write_entry "$work/menu.desktop" "Sticky notes that live in the notification area"
    write_entry "$work/autostart.desktop" "Brings your sticky notes back at login"
    validate "$work/menu.desktop" "$work/autostart.desktop"

    # A folder made by an earlier installation is still this installation's to remove.
    made=()
    if [ -f "$MADE_DIRS" ]; then
        mapfile -t made <"$MADE_DIRS"
    fi
    make_dir "$LIB_DIR"
    make_dir "$BIN_DIR"
    make_dir "$APPS_DIR"
    install -m 644 "$BUILD/win/NOTERRA.EXE" "$LIB_DIR/NOTERRA.EXE"
    install -m 644 "$BUILD/win/NOTERRA_END.EXE" "$LIB_DIR/NOTERRA_END.EXE"
    install -m 755 "$ROOT/scripts/launch.sh" "$LIB_DIR/launch.sh"
    cat >"$work/noterra" <<EOF
#!/bin/bash
# Noterra, installed by scripts/install.sh: starts it under Wine in \$WINEPREFIX (default
# ~/.wine); arguments go to the program (another settings file name, e.g. noterra NOTES.INI).
NOTERRA_COMMAND=noterra exec $(printf '%q' "$LIB_DIR/launch.sh") $(printf '%q' "$LIB_DIR/NOTERRA.EXE") "\$@"
EOF
    install -m 755 "$work/noterra" "$COMMAND"
    for scale in "${ICON_SCALES[@]}"; do
        local size=$((ICON_SIZE * scale))
        make_dir "$ICONS_DIR/${size}x${size}/apps"
        install -m 644 "$work/png$scale/MYICON.png" "$ICONS_DIR/${size}x${size}/apps/noterra.png"
    done
    install -m 644 "$work/menu.desktop" "$APPS_DIR/$LAUNCHER_NAME"
    if [ -n "$autostart" ]; then
        make_dir "$AUTOSTART_DIR"
        install -m 644 "$work/autostart.desktop" "$AUTOSTART_DIR/$LAUNCHER_NAME"
    else
        rm -f "$AUTOSTART_DIR/$LAUNCHER_NAME"
    fi
    printf '%s\n' "${made[@]}" | awk 'NF && !seen[$0]++' >"$MADE_DIRS"

    say "installed: $COMMAND, the menu entry ${APPS_DIR/#$HOME/\~}/$LAUNCHER_NAME" \
        "${autostart:+and the login entry ${AUTOSTART_DIR/#$HOME/\~}/$LAUNCHER_NAME}"
    case ":$PATH:" in
        *":$BIN_DIR:"*) ;;
        *) say "$BIN_DIR is not on your PATH: start it as $COMMAND, or add the folder to PATH" ;;
    esac
}

if [ "$mode" = uninstall ]; then
    remove_installation
else
    install_noterra
fi
