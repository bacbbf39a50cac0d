"""Where the keyboard goes and what comes up in front on a desktop with a window manager
(openbox and tint2, wm_desktop.py), as a user meets it: the tray menus take the keys whether
their note is shown or hidden, a click on an icon right after such a menu does what it says,
the notices and choosers a note opens come up over that always-on-top note with the focus, and
in One-tray mode the single icon's menu acts on the note the user worked in.

Keys go through X (xdotool), so they reach whatever window the X server gives the focus to, as
a user's keyboard does.
"""

import pytest

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, MENU, wait_until
from note_ui import (GREEN_CLASS, GREEN_TITLE, MAIN_MENU, NOTE_MENU, exit_program,
                     open_tray_menu, wait_icon, wait_icons, wait_no_menu, write_notes)

MAIN_AT, GREEN_AT = (100, 120), (420, 120)
# A point of the bare desktop, clear of the notes, the menus and the panel.
DESKTOP_POINT = (800, 300)
# The middle of a note's close box, from its window's top right corner.
CLOSE_BOX_FROM_RIGHT, CLOSE_BOX_FROM_TOP = 14, 12
DIALOG_CLASS = "#32770"

NOTES = {
    MAIN_TITLE: dict(cls=MAIN_CLASS, menu=MAIN_MENU, text="main text"),
    GREEN_TITLE: dict(cls=GREEN_CLASS, menu=NOTE_MENU, text="green text"),
}


def write_main_and_green(desktop, **main_keys):
    main = {"ShowStartup": 0, "PosX": MAIN_AT[0], "PosY": MAIN_AT[1]}
    main.update(main_keys)
    write_notes(desktop, {"Memora": main, "Memora Green": {"PosX": GREEN_AT[0], "PosY": GREEN_AT[1]}},
                [("Memora_Text0", NOTES[MAIN_TITLE]["text"]), ("Memora Green_Text0", NOTES[GREEN_TITLE]["text"])])


def note_window(desktop, tip):
    return desktop.wait_window(cls=NOTES[tip]["cls"], title=tip)


def shown(desktop, tip):
    return desktop.window(note_window(desktop, tip).hwnd).visible


def open_by_menu_keys(desktop, tip):
    """The menu of the note's icon, then Down (to Open, the first item) and Enter."""
    open_tray_menu(desktop, tip, NOTES[tip]["menu"])
    desktop.xdo_key("Down", "Return", into=MENU)
    wait_no_menu(desktop)
    return desktop.wait_window(cls=NOTES[tip]["cls"], title=tip, visible=True)


def test_tray_menus_take_esc_and_arrow_keys_whether_their_note_is_shown_or_hidden(wm_desktop):
    desktop = wm_desktop
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE], timeout=30)
    for tip in (MAIN_TITLE, GREEN_TITLE):
        # Hidden: Esc closes the menu, then Down and Enter pick Open.
        open_tray_menu(desktop, tip, NOTES[tip]["menu"])
        desktop.xdo_key("Escape", into=MENU)
        wait_no_menu(desktop)
        assert not shown(desktop, tip)
        note = open_by_menu_keys(desktop, tip)
        desktop.wait_text(note.hwnd, NOTES[tip]["text"], control_id=EDITOR_ID)
        # Shown, with the keyboard taken elsewhere by a click on the bare desktop.
        desktop.xdo_click(*DESKTOP_POINT)
        open_tray_menu(desktop, tip, NOTES[tip]["menu"])
        desktop.xdo_key("Escape", into=MENU)
        wait_no_menu(desktop)
        assert shown(desktop, tip)
    exit_program(desktop, process, desktop.wait_main_window())


@pytest.mark.parametrize("menu_tip", [MAIN_TITLE, GREEN_TITLE], ids=["same icon", "other icon"])
def test_a_click_on_an_icon_right_after_a_menu_closed_by_esc_opens_its_note(wm_desktop, menu_tip):
    desktop = wm_desktop
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE], timeout=30)
    for _ in range(3):
        open_tray_menu(desktop, menu_tip, NOTES[menu_tip]["menu"])
        close_menu_by_esc(desktop)
        desktop.click_icon(wait_icon(desktop, MAIN_TITLE))
        main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True)
        close_by_its_box(desktop, main)
    exit_program(desktop, process, desktop.wait_main_window())


def close_menu_by_esc(desktop):
    """Esc into the open menu, as the user presses it, once openbox has caught up with the
    click that opened it."""
    desktop.wait_window_manager()
    desktop.xdo_key("Escape", into=MENU)
    wait_no_menu(desktop)


def close_by_its_box(desktop, note):
    """A click on the note's close box, as the user closes it. Closed by a message instead, with
    the pointer still resting on the icon that opened it, the note would go while Wine's tip for
    that icon shows, and Wine hands the tip the X focus; the next press on that icon hides the
    tip, and the focus falling back to the desktop at that moment is newer than the time Wine
    puts on the menu's request for the keys, which X then ignores."""
    desktop.xdo_click(note.rect[2] - CLOSE_BOX_FROM_RIGHT, note.rect[1] + CLOSE_BOX_FROM_TOP)
    desktop.wait_gone(note.hwnd)


def click_into(desktop, note):
    """A click into the note's editor, below its text: the user picks the note to work in."""
    desktop.xdo_click(note.center[0], note.rect[3] - 20)
    desktop.wait_foreground(note.hwnd)


def owning_note(desktop, window):
    """The window at the top of a dialog's chain of owners."""
    while window.owner:
        window = desktop.window(window.owner)
    return window.hwnd


def test_one_tray_menu_prints_the_note_the_user_worked_in(wm_desktop):
    desktop = wm_desktop
    write_main_and_green(desktop, ShowStartup=1, OneTray=1)
    process = desktop.start_noterra()
    main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True, timeout=30)
    green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    wait_icons(desktop, [MAIN_TITLE], timeout=30)
    click_into(desktop, green)
    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, "Print")
    # The print dialog belongs to the note; with no printer the system's notice comes up
    # over it, owned by the dialog in turn.
    dialog = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    assert owning_note(desktop, dialog) == green.hwnd
    desktop.xdo_key("Escape", into=dialog.hwnd)
    desktop.wait_gone(dialog.hwnd)
    # In One-tray mode Exit, too, acts on the note worked in: the main note's ends the run.
    click_into(desktop, main)
    exit_program(desktop, process, main)


# An always-on-top note, large so that every box and chooser it opens lies over it.
BIG_NOTE = {"PosX": 200, "PosY": 100, "SizeX": 620, "SizeY": 520, "TopMost": 1}
DUE_TAG = "@01/01/100 call the bank"
# The note's own colours: its editor and its caption.
NOTE_COLOURS = {(255, 255, 70), (200, 200, 50)}
CAPTION_STRIP = 16


def wait_in_front_with_the_keys(desktop, title):
    """The dialog once its caption shows over the note (none of the note's colours in it; the
    colour chooser's swatches lie below it) and it holds the keys."""
    dialog = desktop.wait_window(cls=DIALOG_CLASS, title=title, visible=True, timeout=20)
    left, top, right, _ = dialog.rect
    strip = (left + 2, top + 2, right - 2, top + 2 + CAPTION_STRIP)
    wait_until(lambda: not NOTE_COLOURS & set(desktop.screenshot().crop(strip).getdata()),
               message="the note covers its %r dialog" % title)
    desktop.wait_foreground(dialog.hwnd)
    return dialog


def test_start_up_alarm_comes_up_in_front_of_its_topmost_note_and_takes_return(wm_desktop):
    desktop = wm_desktop
    write_notes(desktop, {"Memora": dict(BIG_NOTE, ShowStartup=1)}, [("Memora_Text0", DUE_TAG)])
    process = desktop.start_noterra()
    box = wait_in_front_with_the_keys(desktop, "Alarm")
    desktop.xdo_key("Return", into=box.hwnd)
    desktop.wait_gone(box.hwnd)
    exit_program(desktop, process, desktop.wait_main_window())


@pytest.mark.parametrize("path, title, close", [
    (("Only one tray-icon",), "Warning !", "Return"),
    (("Colors", "Background"), "Color", "Escape"),
], ids=["one-tray notice", "colour chooser"])
def test_menu_notice_and_chooser_come_up_in_front_of_the_topmost_note(wm_desktop, path, title, close):
    desktop = wm_desktop
    write_notes(desktop, {"Memora": dict(BIG_NOTE, ShowStartup=1)}, [("Memora_Text0", "text")])
    process = desktop.start_noterra()
    main = desktop.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=True, timeout=30)
    click_into(desktop, main)
    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, *path)
    dialog = wait_in_front_with_the_keys(desktop, title)
    desktop.xdo_key(close, into=dialog.hwnd)
    desktop.wait_gone(dialog.hwnd)
    exit_program(desktop, process, main)
