"""The notification-area icons of the real program: one per note with its own tip, menu and
picture, the menus' item states as they follow the note, and One-tray mode.

Screenshots of both menus beside their notes, hidden and shown, go to build/cmds-screens/.
"""

from PIL import ImageChops

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, MENU, wait_until
from note_ui import (GREEN_CLASS, GREEN_TITLE, IDM_EXIT, MAIN_MENU, NOTE_MENU, cell_marked,
                     editor_of, exit_program, icon_cell, live_icons, open_note_by_icon,
                     open_tray_menu, save_screen, settings, stored_texts, unmarked,
                     wait_icon_picture, wait_icons, wait_no_menu, write_notes)

DIALOG_CLASS = "#32770"
ONE_TRAY_NOTICE = "Change will take place\nat next launch of NOTERRA.EXE"
ONE_TRAY_CAPTION = "Warning !"
MESSAGE_TEXT_ID = 0xFFFF
IDOK = 1
# Sheet colours of the yellow and green pads.
YELLOW, GREEN = (255, 255, 0), (0, 255, 0)
# The notes stand beside the spot where the tray menus open, so one crop shows note and menu.
MAIN_AT, GREEN_AT = (400, 450), (650, 450)
SCREEN_REGION = (380, 430, 1024, 768)
# A point of the bare desktop: clear of both notes, the menus and the taskbar.
DESKTOP_POINT = (200, 200)

NOTES = {
    "main": dict(tip=MAIN_TITLE, cls=MAIN_CLASS, menu=MAIN_MENU, text="main text"),
    "green": dict(tip=GREEN_TITLE, cls=GREEN_CLASS, menu=NOTE_MENU, text="green text"),
}


def write_main_and_green(desktop, one_tray=None, main_text=NOTES["main"]["text"]):
    main = {"ShowStartup": 0, "PosX": MAIN_AT[0], "PosY": MAIN_AT[1]}
    if one_tray is not None:
        main["OneTray"] = one_tray
    write_notes(desktop, {"Memora": main, "Memora Green": {"PosX": GREEN_AT[0], "PosY": GREEN_AT[1]}},
                ([("Memora_Text0", main_text)] if main_text else []) + [("Memora Green_Text0", NOTES["green"]["text"])])


def same_image(a, b):
    return ImageChops.difference(a, b).getbbox() is None


def test_each_icon_opens_its_own_note_and_menu_whose_states_follow_it(desktop):
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    opened = []
    for name, note in NOTES.items():
        menu = open_tray_menu(desktop, note["tip"], note["menu"])
        save_screen(menu.image.crop(SCREEN_REGION), "tray-menu-%s-hidden.png" % name)
        assert menu.window.owner == desktop.find_windows(cls=note["cls"])[0].hwnd
        assert menu.item("Open").bold and not menu.item("Open").greyed
        assert menu.item("Close").greyed
        assert menu.item("New").greyed is False and menu.item("New").bold is False
        assert menu.item("Always on top").checked and not menu.item("Choose Font...").checked
        if name == "main":
            assert not menu.item("Show at startup").checked
            assert not menu.item("Only one tray-icon").checked
        desktop.keys("escape", into=MENU)
        wait_no_menu(desktop)

        shown = open_note_by_icon(desktop, note["tip"], note["cls"])
        desktop.wait_text(shown.hwnd, note["text"], control_id=EDITOR_ID)
        opened.append(note["cls"])
        assert {w.cls for w in desktop.windows() if w.visible and w.cls.startswith(MAIN_CLASS)} == set(opened)

        menu = open_tray_menu(desktop, note["tip"], note["menu"])
        save_screen(menu.image.crop(SCREEN_REGION), "tray-menu-%s-shown.png" % name)
        assert menu.item("Open").greyed and not menu.item("Open").bold
        assert not menu.item("Close").greyed
        assert menu.item("Always on top").checked
        desktop.click(*DESKTOP_POINT)
        wait_no_menu(desktop)
        assert desktop.window(shown.hwnd).visible
    exit_program(desktop, process, desktop.wait_main_window())


def test_icon_picture_and_files_follow_the_page_at_each_close(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 1, "PosX": 100, "PosY": 100}})
    process = desktop.start_noterra()
    plain = wait_icon_picture(desktop, MAIN_TITLE, marked=False)

    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    editor = editor_of(desktop, main)
    desktop.type_text("Buy milk", into=editor)
    desktop.wait_text(main.hwnd, "Buy milk", control_id=EDITOR_ID)
    # A shown note keeps its picture while the user types; the close refreshes it.
    assert not cell_marked(icon_cell(desktop.screenshot(), wait_icons(desktop, [MAIN_TITLE])[MAIN_TITLE]))
    desktop.keys("escape", into=editor)
    desktop.wait_gone(main.hwnd)
    marked = wait_icon_picture(desktop, MAIN_TITLE, marked=True)
    assert same_image(unmarked(marked), plain)
    assert stored_texts(desktop)["Memora_Text0"] == "Buy milk"
    assert settings(desktop)["memora"]["title0"] == "Page 1"

    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    editor = editor_of(desktop, main)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text("   ", into=editor)
    desktop.keys("enter", "enter", into=editor)
    desktop.type_text("  ", into=editor)
    desktop.wait_text(main.hwnd, "   \r\n\r\n  ", control_id=EDITOR_ID)
    desktop.keys("escape", into=editor)
    desktop.wait_gone(main.hwnd)
    assert same_image(wait_icon_picture(desktop, MAIN_TITLE, marked=False), plain)
    assert stored_texts(desktop)["Memora_Text0"] == "   \xa3\xa3  "

    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    editor = editor_of(desktop, main)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text("Buy milk", into=editor)
    desktop.keys("enter", into=editor)
    desktop.type_text("and bread", into=editor)
    desktop.wait_text(main.hwnd, "Buy milk\r\nand bread", control_id=EDITOR_ID)
    desktop.keys("alt+x", into=editor)
    assert process.wait_exit() == 0
    assert stored_texts(desktop)["Memora_Text0"] == "Buy milk\xa3and bread"

    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "Buy milk\r\nand bread", control_id=EDITOR_ID)
    assert same_image(unmarked(wait_icon_picture(desktop, MAIN_TITLE, marked=True)), plain)
    exit_program(desktop, process, main)


def answer_one_tray_notice(desktop):
    notice = desktop.wait_window(cls=DIALOG_CLASS, title=ONE_TRAY_CAPTION, visible=True)
    assert notice.owner == desktop.wait_main_window().hwnd
    texts = [desktop.text(child.hwnd) for child in desktop.children(notice.hwnd)
             if child.id == MESSAGE_TEXT_ID]
    assert texts == [ONE_TRAY_NOTICE]
    desktop.click(*desktop.control(notice.hwnd, IDOK).center)
    desktop.wait_gone(notice.hwnd)


def test_one_tray_choice_made_twice_asks_twice_and_keeps_the_setting(desktop):
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    for expect_checked in (True, False):
        menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
        assert menu.item("Only one tray-icon").checked is not expect_checked
        menu.choose(desktop, "Only one tray-icon")
        answer_one_tray_notice(desktop)
        menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
        save_screen(menu.crop(), "one-tray-%s.png" % ("checked" if expect_checked else "clear"))
        assert menu.item("Only one tray-icon").checked is expect_checked
        desktop.keys("escape", into=MENU)
        wait_no_menu(desktop)
        # The mode of the running program does not change.
        wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    exit_program(desktop, process, desktop.wait_main_window())
    assert settings(desktop)["memora"]["onetray"] == "0"


def click_into(desktop, note):
    """A click into the note's editor, as a user picks the note to type into; returns the
    editor, which then holds the keyboard."""
    desktop.click(note.center[0], note.rect[3] - 30)
    editor = editor_of(desktop, note)
    desktop.wait_focus(editor)
    return editor


def open_all_by_the_one_icon(desktop):
    desktop.click_icon(wait_icons(desktop, [MAIN_TITLE])[MAIN_TITLE])
    main = desktop.wait_main_window(visible=True)
    green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    return main, green


def test_one_tray_run_shows_one_icon_that_opens_every_note(desktop):
    write_main_and_green(desktop, one_tray=1, main_text=None)
    process = desktop.start_noterra()
    desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE)
    # The green note exists, yet only the main note's icon is there, added while the blank
    # main note was the only note: the plain yellow pad.
    wait_icons(desktop, [MAIN_TITLE])
    assert YELLOW in set(wait_icon_picture(desktop, MAIN_TITLE, marked=False).getdata())
    main, green = open_all_by_the_one_icon(desktop)
    desktop.wait_text(main.hwnd, "", control_id=EDITOR_ID)
    desktop.wait_text(green.hwnd, NOTES["green"]["text"], control_id=EDITOR_ID)

    # The single icon takes the pictures of the note hidden last.
    desktop.keys("escape", into=click_into(desktop, green))
    desktop.wait_gone(green.hwnd)
    assert GREEN in set(wait_icon_picture(desktop, MAIN_TITLE, marked=True).getdata())
    main, green = open_all_by_the_one_icon(desktop)
    editor = click_into(desktop, green)
    desktop.keys("alt+d", into=editor)
    desktop.wait_text(green.hwnd, "", control_id=EDITOR_ID)
    desktop.keys("escape", into=editor)
    desktop.wait_gone(green.hwnd)
    assert GREEN in set(wait_icon_picture(desktop, MAIN_TITLE, marked=False).getdata())

    menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
    assert menu.item("Only one tray-icon").checked
    desktop.keys("escape", into=MENU)
    wait_no_menu(desktop)

    # Destroying the green note leaves the one icon alone.
    main, green = open_all_by_the_one_icon(desktop)
    desktop.keys("alt+x", into=click_into(desktop, green))
    desktop.wait_gone(green.hwnd)
    wait_until(lambda: "memora green" not in settings(desktop), message="the green section is still stored")
    assert [icon.text for icon in live_icons(desktop)] == [MAIN_TITLE]
    assert process.running
    exit_program(desktop, process, main)
    assert settings(desktop)["memora"]["onetray"] == "1"


def test_exit_that_arrives_while_a_hidden_notes_menu_is_open_ends_the_run(desktop):
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    open_tray_menu(desktop, GREEN_TITLE, NOTE_MENU)
    # The Exit reaches the main note while the green note's menu still runs its loop.
    desktop.command(desktop.wait_main_window().hwnd, IDM_EXIT)
    assert process.wait_exit() == 0
    assert stored_texts(desktop) == {"Memora_Text0": NOTES["main"]["text"],
                                     "Memora Green_Text0": NOTES["green"]["text"]}
