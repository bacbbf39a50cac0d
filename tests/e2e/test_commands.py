"""Note commands and start-up as a user meets them in the real program: the exit keys on the
main and the green note, Destroy, New bringing a destroyed note back, the tray menu's Open,
Close and toggles, the settings file named on the command line, the single instance, and which
coloured notes start-up creates.
"""

import pytest

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, MENU, wait_until
from note_ui import (GREEN_CLASS, GREEN_TITLE, MAIN_MENU, NOTE_MENU, answer_yes, editor_of, exit_program,
                     open_note_by_icon, open_tray_menu, settings, stored_texts, wait_icons, wait_no_menu,
                     wait_question, write_notes)

EXIT_KEYS = ["alt+x", "alt+f4"]
DEFAULT_SIZE = 200


def write_main_and_green(desktop, green_section=None, green_texts=(("Memora Green_Text0", "green text"),)):
    write_notes(desktop,
                {"Memora": {"ShowStartup": 0, "PosX": 100, "PosY": 100},
                 "Memora Green": dict({"PosX": 400, "PosY": 100}, **(green_section or {}))},
                [("Memora_Text0", "main text")] + list(green_texts))


def replace_text(desktop, note, text):
    editor = editor_of(desktop, note)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text(text, into=editor)
    desktop.wait_text(note.hwnd, text, control_id=EDITOR_ID)


@pytest.mark.parametrize("key", EXIT_KEYS)
def test_exit_key_on_the_main_note_saves_every_note_and_ends(desktop, key):
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    # The green note stays open with unsaved words while the main note ends the program.
    green = open_note_by_icon(desktop, GREEN_TITLE, GREEN_CLASS)
    replace_text(desktop, green, "green edited")
    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    replace_text(desktop, main, "main edited")
    desktop.keys(key, into=editor_of(desktop, main))
    assert process.wait_exit() == 0
    texts = stored_texts(desktop)
    assert texts["Memora_Text0"] == "main edited"
    assert texts["Memora Green_Text0"] == "green edited"
    stored = settings(desktop)
    assert stored["memora"]["pagesize"] == "2048"
    assert stored["memora green"]["posx"] == "400"


@pytest.mark.parametrize("how", EXIT_KEYS + ["Destroy"])
def test_exit_key_or_destroy_on_the_green_note_removes_it_and_new_brings_it_back_fresh(desktop, how):
    write_main_and_green(desktop, green_section={"TopMost": 0, "SizeX": 300, "Title3": "Shopping"},
                         green_texts=[("Memora Green_Text0", "green text"), ("Memora Green_Text3", "eggs")])
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    green = open_note_by_icon(desktop, GREEN_TITLE, GREEN_CLASS)
    assert green.width == 300 and not green.topmost
    if how == "Destroy":
        open_tray_menu(desktop, GREEN_TITLE, NOTE_MENU).choose(desktop, "Destroy")
    else:
        desktop.keys(how, into=editor_of(desktop, green))
    # The note holds text: removing it and its pages asks first.
    answer_yes(desktop, wait_question(desktop, green))
    desktop.wait_gone(green.hwnd)
    wait_icons(desktop, [MAIN_TITLE])
    wait_until(lambda: "memora green" not in settings(desktop), message="the green section is still stored")
    texts = stored_texts(desktop)
    assert not [k for k in texts if k.startswith("Memora Green_")]
    assert texts["Memora_Text0"] == "main text"
    assert process.running

    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, "New")
    fresh = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    assert fresh.hwnd != green.hwnd
    assert (fresh.width, fresh.height) == (DEFAULT_SIZE, DEFAULT_SIZE)
    assert fresh.topmost
    assert desktop.text(fresh.hwnd, EDITOR_ID) == ""
    exit_program(desktop, process, desktop.wait_main_window())
    stored = settings(desktop)["memora green"]
    assert (stored["topmost"], stored["sizex"], stored["lfheight"]) == ("1", "200", "16")
    assert "title3" not in stored
    assert not [k for k in stored_texts(desktop) if k.startswith("Memora Green_")]


@pytest.mark.parametrize("key", EXIT_KEYS)
def test_an_exit_key_on_a_green_note_with_text_asks_and_enter_keeps_it(desktop, key):
    write_main_and_green(desktop, green_texts=[("Memora Green_Text0", "green text")])
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    green = open_note_by_icon(desktop, GREEN_TITLE, GREEN_CLASS)
    replace_text(desktop, green, "green, typed")
    # The pause after typing stores the page by itself; the kept note must keep it there.
    wait_until(lambda: stored_texts(desktop).get("Memora Green_Text0") == "green, typed", 20,
               message="the typing was never stored")
    desktop.keys(key, into=editor_of(desktop, green))
    box = wait_question(desktop, green)
    assert box.title == GREEN_TITLE
    desktop.keys("enter", into=box.hwnd)
    desktop.wait_gone(box.hwnd)
    assert desktop.window(green.hwnd).visible
    assert desktop.text(green.hwnd, EDITOR_ID) == "green, typed"
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    assert stored_texts(desktop)["Memora Green_Text0"] == "green, typed"
    exit_program(desktop, process, desktop.wait_main_window())
    assert stored_texts(desktop)["Memora Green_Text0"] == "green, typed"


def test_command_line_names_the_settings_file_and_a_second_start_is_refused(desktop):
    for name, text in (("MEMORA", "from memora"), ("NOTES", "from notes")):
        write_notes(desktop, {"Memora": {"ShowStartup": 1}}, [("Memora_Text0", text)], name=name)
    memora_files = (desktop.read_file("MEMORA.INI"), desktop.read_file("MEMORA.DAT"))

    process = desktop.start_noterra("NOTES.INI")
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "from notes", control_id=EDITOR_ID)
    second = desktop.start_noterra()
    assert second.wait_exit() == 0
    assert process.running
    assert [w.hwnd for w in desktop.find_windows(cls=MAIN_CLASS, title=MAIN_TITLE)] == [main.hwnd]
    desktop.wait_foreground(main.hwnd)
    replace_text(desktop, main, "notes edited")
    desktop.keys("alt+x", into=editor_of(desktop, main))
    assert process.wait_exit() == 0
    assert stored_texts(desktop, "NOTES.DAT") == {"Memora_Text0": "notes edited"}
    assert settings(desktop, "NOTES.INI")["memora"]["pagesize"] == "2048"
    assert desktop.read_file("NOTES.$$$") is None
    assert (desktop.read_file("MEMORA.INI"), desktop.read_file("MEMORA.DAT")) == memora_files

    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "from memora", control_id=EDITOR_ID)
    exit_program(desktop, process, main)
    assert settings(desktop)["memora"]["pagesize"] == "2048"
    assert stored_texts(desktop, "NOTES.DAT") == {"Memora_Text0": "notes edited"}


GREEN_PAGE_CASES = [
    # (page 0 of the green note as stored, other stored pages, created at start-up)
    pytest.param("  \xa3 \xa3\xa3 ", [("Memora Green_Text1", "later")], False, id="spaces-and-line-ends"),
    pytest.param(None, [("Memora Green_Text2", "later")], False, id="empty-page-0"),
    pytest.param("\xa3 .", [], True, id="one-visible-character"),
]


@pytest.mark.parametrize("page0, other_pages, created", GREEN_PAGE_CASES)
def test_start_up_creates_a_green_note_only_for_a_visible_character_on_page_0(
        desktop, page0, other_pages, created):
    # An oversized stored width falls back to the default, the height is kept.
    write_notes(desktop,
                {"Memora": {"ShowStartup": 1, "PosX": 100, "PosY": 100},
                 "Memora Green": {"SizeX": 5000, "SizeY": 150}},
                [("Memora_Text0", "main text")] + ([("Memora Green_Text0", page0)] if page0 else [])
                + other_pages)
    process = desktop.start_noterra()
    # The main note shows once the loop runs, after start-up has created every note it will.
    main = desktop.wait_main_window(visible=True)
    greens = desktop.find_windows(cls=GREEN_CLASS, title=GREEN_TITLE)
    if created:
        green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
        assert (green.width, green.height) == (DEFAULT_SIZE, 150)
        desktop.wait_text(green.hwnd, "\r\n .", control_id=EDITOR_ID)
        wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    else:
        assert greens == []
        wait_icons(desktop, [MAIN_TITLE])
    exit_program(desktop, process, main)


def test_open_close_and_the_two_toggles_of_the_tray_menu_last_into_the_next_run(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 1, "PosX": 100, "PosY": 100}}, [("Memora_Text0", "main text")])
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    assert desktop.window(main.hwnd).topmost
    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, "Close")
    desktop.wait_gone(main.hwnd)
    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, "Open")
    main = desktop.wait_main_window(visible=True)

    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, "Always on top")
    wait_until(lambda: not desktop.window(main.hwnd).topmost, message="the note stayed on top")
    menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
    assert not menu.item("Always on top").checked and menu.item("Show at startup").checked
    menu.choose(desktop, "Show at startup")
    menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
    assert not menu.item("Always on top").checked and not menu.item("Show at startup").checked
    desktop.keys("escape", into=MENU)
    wait_no_menu(desktop)
    exit_program(desktop, process, main)
    stored = settings(desktop)["memora"]
    assert (stored["topmost"], stored["showstartup"]) == ("0", "0")

    # The next run shows no note by itself; its menu starts from the stored choices.
    process = desktop.start_noterra()
    main = desktop.wait_main_window()
    menu = open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU)
    assert menu.item("Open").bold and menu.item("Close").greyed
    assert not menu.item("Always on top").checked and not menu.item("Show at startup").checked
    desktop.keys("escape", into=MENU)
    wait_no_menu(desktop)
    assert not desktop.window(main.hwnd).visible
    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    assert not main.topmost
    exit_program(desktop, process, main)
