"""The boxes a note opens, on a desktop with a window manager (openbox and tint2, wm_desktop.py):
each comes up in front of every note, an always-on-top note of another note included, and holds
the keyboard; the start-up alarm's notice, too, when other notes come up with it.

Keys go through X (xdotool), as a user's keyboard sends them; what is in front is read from the X
stacking order, which is what the screen shows.
"""

import subprocess

import pytest

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, wait_until
from note_ui import (GREEN_CLASS, GREEN_TITLE, MAIN_MENU, exit_program, open_tray_menu, stored_texts,
                     write_notes)

DIALOG_CLASS = "#32770"
DUE_TAG = "@01/01/100 call the bank"
MAIN_TEXT, GREEN_TEXT = "main text", "green text"


def owner_root(desktop, window):
    while window.owner:
        window = desktop.window(window.owner)
    return window.hwnd


def wait_box(desktop, note):
    """The box the note brought up: the one enabled dialog of those the note owns (a notice over
    a chooser holds the chooser disabled)."""
    def found():
        boxes = [w for w in desktop.find_windows(cls=DIALOG_CLASS, visible=True)
                 if w.enabled and owner_root(desktop, w) == note.hwnd]
        return boxes[0] if len(boxes) == 1 else None
    return wait_until(found, timeout=20, message="no box of window %d came up" % note.hwnd)


def wait_in_front_with_the_keys(desktop, box, notes):
    """Until the box is stacked over every note and is the foreground window."""
    under = [desktop.x_top_level(note.hwnd) for note in notes]

    def over_every_note():
        stacking = desktop.x_stacking()
        return all(stacking.index(desktop.x_top_level(box.hwnd)) < stacking.index(note) for note in under)
    wait_until(over_every_note, message="a note covers the box %r" % box.title)
    desktop.wait_foreground(box.hwnd)


def test_start_up_alarm_notice_takes_the_keys_from_the_notes_that_come_up_with_it(wm_desktop):
    desktop = wm_desktop
    # Both notes on the always-on-top layer, as new notes are; the tag on a later page.
    write_notes(desktop, {"Memora": {"ShowStartup": 1, "PosX": 100, "PosY": 120},
                          "Memora Green": {"PosX": 420, "PosY": 120}},
                [("Memora_Text0", MAIN_TEXT), ("Memora_Text3", DUE_TAG), ("Memora Green_Text0", GREEN_TEXT)])
    process = desktop.start_noterra()
    main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True, timeout=30)
    green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    box = wait_box(desktop, main)
    assert box.title == "Alarm"
    wait_in_front_with_the_keys(desktop, box, [main, green])
    desktop.xdo_key("Return", into=box.hwnd)
    desktop.wait_gone(box.hwnd)
    # The Enter closed the notice and reached no note.
    assert desktop.text(green.hwnd, EDITOR_ID) == GREEN_TEXT
    assert desktop.text(main.hwnd, EDITOR_ID) == "#" + DUE_TAG[1:]
    exit_program(desktop, process, main)
    assert stored_texts(desktop)["Memora Green_Text0"] == GREEN_TEXT


# The main note at the top left, its left part and page title clear; over the rest of it the
# green note, always on top and so large that every box the main note opens lies over it, the
# page dialogs over its caption included.
MAIN_NOTE = {"ShowStartup": 1, "PosX": 20, "PosY": 20, "SizeX": 300, "SizeY": 200, "TopMost": 0}
TOPMOST_GREEN = {"PosX": 120, "PosY": 10, "SizeX": 880, "SizeY": 680, "TopMost": 1}
MAIN_EDITOR_POINT = (60, 120)
# The middle of the page title in a caption 20 pixels high, from the window's top left.
TITLE_POINT = (74, 12)


def by_menu(*path):
    def open_box(desktop, main):
        open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, *path)
    return open_box


def by_title_click(button):
    def open_box(desktop, main):
        desktop.xdo_click(main.rect[0] + TITLE_POINT[0], main.rect[1] + TITLE_POINT[1], button=button)
    return open_box


@pytest.mark.parametrize("open_box, close", [
    (by_menu("Choose Font..."), "Escape"),
    (by_menu("Print"), "Escape"),   # with no printer, the system's notice over the print dialog
    (by_menu("Colors", "Background"), "Escape"),
    (by_menu("Help"), "Escape"),
    (by_menu("About"), "Escape"),
    (by_menu("Only one tray-icon"), "Return"),
    (by_title_click(1), "Return"),
    (by_title_click(3), "Escape"),
], ids=["font chooser", "print", "colour chooser", "help", "about", "one-tray notice", "page chooser",
        "page-name editor"])
def test_a_box_comes_up_over_an_always_on_top_note_it_does_not_belong_to(wm_desktop, open_box, close):
    desktop = wm_desktop
    write_notes(desktop, {"Memora": MAIN_NOTE, "Memora Green": TOPMOST_GREEN},
                [("Memora_Text0", MAIN_TEXT), ("Memora Green_Text0", GREEN_TEXT)])
    process = desktop.start_noterra()
    main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True, timeout=30)
    green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    desktop.wait_window_manager()
    # The user works in the main note, then opens one of its boxes.
    desktop.xdo_click(*MAIN_EDITOR_POINT)
    desktop.wait_foreground(main.hwnd)
    open_box(desktop, main)
    box = wait_box(desktop, main)
    wait_in_front_with_the_keys(desktop, box, [main, green])
    desktop.xdo_key(close, into=box.hwnd)
    desktop.wait_gone(box.hwnd)
    exit_program(desktop, process, main)


# A note dragged by an edge under a window manager: the manager sizes the window by itself.
SIZED_NOTE = {"ShowStartup": 1, "PosX": 300, "PosY": 200, "SizeX": 200, "SizeY": 200}
DRAG_STEP = 20


def set_dpi(desktop, dpi):
    """The screen's dots per inch for the programs started from now on, as Wine's setting has it."""
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=desktop.env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def x_rect(desktop, note):
    own = desktop.x_window(note.hwnd)
    return next(window.rect for window in desktop.x_windows() if window.id == own)


@pytest.mark.parametrize("dpi", [96, 144])
@pytest.mark.parametrize("edge", ["right", "left", "bottom"])
def test_a_note_dragged_past_its_minimum_size_stops_there(wm_desktop, edge, dpi):
    desktop = wm_desktop
    set_dpi(desktop, dpi)
    write_notes(desktop, {"Memora": SIZED_NOTE}, [("Memora_Text0", MAIN_TEXT)])
    process = desktop.start_noterra()
    main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True, timeout=30)
    desktop.wait_window_manager()
    left, top, right, bottom = main.rect
    # From a point of the sizing border past the opposite edge, in steps as a hand moves.
    start, end = {"right": ((right - 2, (top + bottom) // 2), (left - 40, (top + bottom) // 2)),
                  "left": ((left + 1, (top + bottom) // 2), (right + 40, (top + bottom) // 2)),
                  "bottom": (((left + right) // 2, bottom - 2), ((left + right) // 2, top - 40))}[edge]
    desktop.xdo_press(*start)
    steps = max(abs(end[0] - start[0]), abs(end[1] - start[1])) // DRAG_STEP
    for step in range(1, steps + 1):
        desktop.xdo_move(start[0] + (end[0] - start[0]) * step // steps,
                         start[1] + (end[1] - start[1]) * step // steps)

    def shows_its_own_size():
        desktop.wait_window_manager()
        note = desktop.window(main.hwnd)
        return note if x_rect(desktop, note) == note.rect else None
    # Still held: what the screen shows is the note at its smallest, not a sliver.
    held = wait_until(shows_its_own_size, message="the window manager shows the note at %r" %
                      (x_rect(desktop, main),))
    desktop.xdo_release()
    released = wait_until(shows_its_own_size, message="the window manager shows the note at %r" %
                          (x_rect(desktop, main),))
    assert released.rect == held.rect
    # The edge opposite the dragged one stays put.
    kept = {"right": (0, 1, 3), "left": (1, 2, 3), "bottom": (0, 1, 2)}[edge]
    assert all(released.rect[i] == main.rect[i] for i in kept), (held.rect, released.rect, main.rect)
    assert released.width < main.width or released.height < main.height
    exit_program(desktop, process, main)
