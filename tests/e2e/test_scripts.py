"""The start scripts stop at once, and say why, when there is no X display for Wine: before
run.sh installs or builds anything, and before the installed command's launcher starts Wine.
Stopped by a signal, the launcher ends the program as a log-off does."""

import os
import signal
import subprocess

import pytest

import harness
from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE
from note_ui import editor_of, open_note_by_icon, settings, stored_texts, wait_icon, write_notes

SCRIPTS = {
    "run.sh": [harness.REPO / "scripts" / "run.sh"],
    "launcher": [harness.REPO / "scripts" / "launch.sh", "NOTERRA.EXE"],
}
DISPLAYS = [
    pytest.param({}, "no display", id="no-display"),
    pytest.param({"WAYLAND_DISPLAY": "wayland-0"}, "XWayland", id="wayland-only"),
]
# Every tool the scripts would install, build or start with leaves a mark instead.
TOOLS = ("apt-get", "sudo", "dpkg-query", "cmake", "wine", "wineboot")


@pytest.mark.parametrize("script", SCRIPTS)
@pytest.mark.parametrize("display, words", DISPLAYS)
def test_start_scripts_stop_first_without_an_x_display(tmp_path, script, display, words):
    tools = tmp_path / "bin"
    tools.mkdir()
    marks = tmp_path / "called"
    for tool in TOOLS:
        (tools / tool).write_text("#!/bin/sh\necho %s >>'%s'\n" % (tool, marks))
        (tools / tool).chmod(0o755)
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(display, PATH="%s:%s" % (tools, env["PATH"]), NOTERRA_BUILD_DIR=str(tmp_path / "build"),
               WINEPREFIX=str(tmp_path / "prefix"))
    result = subprocess.run([str(arg) for arg in SCRIPTS[script]], env=env, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    assert result.returncode == 1
    assert words in result.stderr
    assert not marks.exists(), "called: %s" % marks.read_text().split()
    assert not (tmp_path / "build").exists() and not (tmp_path / "prefix").exists()


# A session manager stops the launcher; a closed terminal hangs up on its whole process group,
# Wine included, and Ctrl+C interrupts that group.
STOPS = [pytest.param(signal.SIGTERM, False, id="SIGTERM"),
         pytest.param(signal.SIGHUP, False, id="SIGHUP"),
         pytest.param(signal.SIGHUP, True, id="SIGHUP-to-the-group"),
         pytest.param(signal.SIGINT, True, id="SIGINT-to-the-group")]


@pytest.mark.parametrize("signal_number, to_group", STOPS)
def test_a_stopped_launcher_ends_the_program_as_a_log_off_does(wm_desktop, signal_number, to_group):
    """run.sh, the installed command and the login entry all run scripts/launch.sh; stopped by
    a session manager or a closed terminal, it has the program save every note and end."""
    write_notes(wm_desktop, {"Memora": {"ShowStartup": 0}}, [("Memora_Text0", "main")])
    process = wm_desktop.start_noterra(new_group=to_group)
    wait_icon(wm_desktop, MAIN_TITLE, timeout=60)
    main = open_note_by_icon(wm_desktop, MAIN_TITLE, MAIN_CLASS)
    wm_desktop.wait_text(main.hwnd, "main", control_id=EDITOR_ID)
    wm_desktop.xdo_type(" and the last words", into=editor_of(wm_desktop, main))
    wm_desktop.wait_text(main.hwnd, "main and the last words", control_id=EDITOR_ID)

    if to_group:
        os.killpg(process.popen.pid, signal_number)
    else:
        process.popen.send_signal(signal_number)
    assert process.wait_exit(timeout=60) == 0
    wm_desktop.wait_gone(main.hwnd)
    assert stored_texts(wm_desktop)["Memora_Text0"] == "main and the last words"
    # Only a save of every note, as at a log-off or Exit, writes the page size and the place.
    stored = settings(wm_desktop)["memora"]
    assert "pagesize" in stored and "posx" in stored


FIRST_START = "click its yellow note icon in your panel"
# (files in the prefix's Windows directory, the arguments, whether the start says to click)
PREFIX_NOTES = [
    pytest.param((), (), True, id="new-prefix"),
    pytest.param(("MEMORA.INI",), (), False, id="notes"),
    pytest.param(("memora.dat",), (), False, id="texts-only-any-case"),
    pytest.param(("MEMORA.INI",), ("NOTES.INI",), True, id="other-settings-file"),
    pytest.param(("notes.ini",), ("NOTES.INI",), False, id="its-settings-file"),
]


@pytest.mark.parametrize("files, args, says", PREFIX_NOTES)
def test_a_start_in_a_prefix_without_notes_says_to_click_the_icon(tmp_path, files, args, says):
    """A new, empty main note stays hidden, so a first start shows only the tray icon; run.sh and
    the installed command (both scripts/launch.sh) say so in one line, and only then."""
    tools = tmp_path / "bin"
    tools.mkdir()
    started = tmp_path / "started"
    (tools / "wine").write_text('#!/bin/sh\n[ "$1" = reg ] || echo "$@" >>\'%s\'\n' % started)
    (tools / "wine").chmod(0o755)
    windows = tmp_path / "prefix" / "drive_c" / "windows"
    (windows / "Fonts").mkdir(parents=True)
    (windows / "Fonts" / "marlett.ttf").write_bytes(b"")
    for name in files:
        (windows / name).write_bytes(b"")
    exe = tmp_path / "NOTERRA.EXE"
    exe.write_bytes(b"")
    env = dict(os.environ, DISPLAY=":97", PATH="%s:%s" % (tools, os.environ["PATH"]),
               WINEPREFIX=str(tmp_path / "prefix"))
    result = subprocess.run([str(harness.REPO / "scripts" / "launch.sh"), str(exe), *args], env=env,
                            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
    assert result.returncode == 0, result.stderr
    assert started.read_text().split() == [str(exe), *args]
    said = [line for line in result.stdout.splitlines() if FIRST_START in line]
    assert len(said) == (1 if says else 0), result.stdout
    assert result.stdout.count("\n") == len(said)
