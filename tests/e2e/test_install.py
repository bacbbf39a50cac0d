"""scripts/install.sh for a user whose home is a throwaway folder: the command, the menu and
login entries (valid desktop entries), the icon drawn from the program's own pixel maps, the
installed program started by its login entry on a desktop with a panel, the installed command
ending it as a log-off does when it is stopped, and an uninstall that leaves the home as it was
and the notes where they were."""

import os
import shlex
import signal
import subprocess

from PIL import Image

import harness
from harness import MAIN_TITLE
from note_ui import IDM_EXIT, settings, wait_icon

INSTALL = harness.REPO / "scripts" / "install.sh"
ICON_SIZES = (32, 64, 128, 256)


def run_install(home, *args):
    env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
    env.update(HOME=str(home), NOTERRA_BUILD_DIR=str(harness.exe_path("noterra").parent.parent))
    result = subprocess.run([str(INSTALL), *args], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=900)
    assert result.returncode == 0, result.stdout + result.stderr


def tree(folder):
    return sorted(str(path.relative_to(folder)) for path in folder.rglob("*"))


def entry(path):
    """The keys of a desktop entry's one group."""
    lines = path.read_text().splitlines()
    assert lines[0] == "[Desktop Entry]"
    return dict(line.split("=", 1) for line in lines[1:] if line and not line.startswith("#"))


def test_install_start_at_login_and_uninstall_without_a_trace(wm_desktop, tmp_path):
    home = tmp_path / "user home"   # a space, which the launchers must quote
    (home / "Documents").mkdir(parents=True)
    before = tree(home)
    run_install(home, "--autostart")

    command = home / ".local/bin/noterra"
    menu = home / ".local/share/applications/noterra.desktop"
    login = home / ".config/autostart/noterra.desktop"
    checked = subprocess.run(["desktop-file-validate", str(menu), str(login)], capture_output=True, text=True)
    assert checked.returncode == 0 and checked.stdout == "", checked.stdout + checked.stderr
    for launcher in (menu, login):
        keys = entry(launcher)
        assert shlex.split(keys["Exec"]) == [str(command)]
        assert (keys["Type"], keys["Name"], keys["Icon"]) == ("Application", "Noterra", "noterra")
    # The icon is the program's main one, at 32 pixels exactly the picture in the .ico.
    with Image.open(harness.exe_path("noterra").parent / "icons" / "MYICON.ico") as ico:
        program_icon = ico.convert("RGBA")
    for size in ICON_SIZES:
        with Image.open(home / (".local/share/icons/hicolor/%dx%d/apps/noterra.png" % (size, size))) as png:
            assert png.size == (size, size)
            assert png.convert("RGBA").resize((32, 32), Image.NEAREST).tobytes() == program_icon.tobytes()

    # The installed command answers --help and --version itself, starting nothing.
    for word, first_line in (("--help", "Usage: noterra [SETTINGS-FILE]"), ("--version", "Noterra ")):
        answered = subprocess.run([str(command), word], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                  timeout=60)
        assert answered.returncode == 0 and answered.stdout.startswith(first_line), answered
    assert not wm_desktop.find_windows(cls=harness.MAIN_CLASS)

    # As the session starts it at login: the entry's command, in the user's own prefix.
    process = wm_desktop.start_command(shlex.split(entry(login)["Exec"]), HOME=str(home))
    wait_icon(wm_desktop, MAIN_TITLE, timeout=30)
    main = wm_desktop.wait_main_window()
    wm_desktop.command(main.hwnd, IDM_EXIT)
    assert process.wait_exit() == 0
    assert wm_desktop.read_file("MEMORA.INI") is not None

    # The installed command, stopped as a session manager stops it at log-out, has the
    # installed program save its notes and end, as at a log-off.
    wm_desktop.put_file("MEMORA.INI", b"[Memora]\r\nShowStartup=0\r\n")
    process = wm_desktop.start_command([command], HOME=str(home))
    wait_icon(wm_desktop, MAIN_TITLE, timeout=30)
    wm_desktop.wait_main_window()
    process.popen.send_signal(signal.SIGTERM)
    assert process.wait_exit(timeout=60) == 0
    assert "pagesize" in settings(wm_desktop)["memora"]

    run_install(home, "--uninstall")
    assert tree(home) == before
    assert wm_desktop.read_file("MEMORA.INI") is not None
