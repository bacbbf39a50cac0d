"""The very first start, as a newcomer meets it: a prefix that holds no notes, the program started
through the launcher as scripts/run.sh and the installed command start it, on a desktop with a
window manager and a panel. The new, empty main note stays hidden, so the start says in one line
on the terminal to click the icon, and the icon is what the panel shows; a click on it brings the
note up. The panel's picture goes to wm-screens/first-start-panel.png of the build folder (the
README shows it)."""

import subprocess

import harness
from harness import MAIN_CLASS, MAIN_TITLE
from note_ui import exit_program, open_note_by_icon, wait_icon
from wm_desktop import LAUNCHER

SCREENS = harness.build_dir() / "wm-screens"
PANEL_PART = 160   # the right end of the panel, where its systray is


def test_a_first_start_says_to_click_the_icon_the_panel_shows(wm_desktop, tmp_path):
    assert wm_desktop.read_file("MEMORA.INI") is None and wm_desktop.read_file("MEMORA.DAT") is None
    out = tmp_path / "terminal.txt"
    with open(out, "wb") as terminal:
        popen = subprocess.Popen([str(LAUNCHER), str(harness.exe_path("noterra"))], env=wm_desktop.env,
                                 stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.DEVNULL)
    process = harness.WineProcess(popen, "launch.sh")
    wm_desktop.processes.append(process)

    icon = wait_icon(wm_desktop, MAIN_TITLE, timeout=60)
    assert not wm_desktop.find_windows(cls=MAIN_CLASS, visible=True)
    lines = out.read_text().splitlines()
    assert len(lines) == 1 and "click" in lines[0] and "icon" in lines[0], lines
    panel = wm_desktop.panel_rect()
    SCREENS.mkdir(parents=True, exist_ok=True)
    wm_desktop.screenshot().crop((panel[2] - PANEL_PART, panel[1], panel[2], panel[3])).save(
        SCREENS / "first-start-panel.png")

    main = open_note_by_icon(wm_desktop, MAIN_TITLE, MAIN_CLASS)
    assert main.visible
    exit_program(wm_desktop, process, main)
    # The next start finds notes, and says nothing.
    with open(out, "wb") as terminal:
        popen = subprocess.Popen([str(LAUNCHER), str(harness.exe_path("noterra"))], env=wm_desktop.env,
                                 stdin=subprocess.DEVNULL, stdout=terminal, stderr=subprocess.DEVNULL)
    process = harness.WineProcess(popen, "launch.sh")
    wm_desktop.processes.append(process)
    wait_icon(wm_desktop, MAIN_TITLE, timeout=60)
    main = wm_desktop.wait_main_window()
    assert out.read_text() == ""
    exit_program(wm_desktop, process, main)
