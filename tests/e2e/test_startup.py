"""Start-up and exit of the real program: single instance, stored text shown, files rewritten."""

import pathlib

import pytest

from harness import EDITOR_ID, WM_COMMAND, parse_ini, parse_side_file, side_file
from note_ui import editor_of

IDM_EXIT = 205
IDM_TEXT_COLOUR = 1002
IDCANCEL = 2
# The common dialogs and the printing DLLs they bring along.
DIALOG_DLLS = {"comdlg32.dll", "winspool.drv", "compstui.dll"}
INI_SHOW_STARTUP = b"[Memora]\r\nShowStartup=1\r\n"


def prepare_hi_note(desktop):
    dat = side_file([("Memora_Text0", "Hi")])
    assert len(dat) == 34
    desktop.put_file("MEMORA.INI", INI_SHOW_STARTUP)
    desktop.put_file("MEMORA.DAT", dat)


def test_fresh_start_creates_hidden_main_window(desktop):
    process, main = desktop.start_main()
    assert not main.visible
    assert main.owner == 0
    editor = desktop.control(main.hwnd, EDITOR_ID)
    assert editor.cls.upper() == "EDIT"
    assert process.running


def test_second_instance_returns_at_once_and_first_keeps_running(desktop):
    first, main = desktop.start_main()
    second = desktop.start_noterra("OTHER.INI")
    assert second.wait_exit(timeout=15) == 0
    assert first.running
    assert [w.hwnd for w in desktop.find_windows(cls=main.cls, title=main.title)] == [main.hwnd]
    assert desktop.read_file("OTHER.INI") is None


def test_main_note_shows_its_stored_page(desktop):
    prepare_hi_note(desktop)
    desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "Hi", control_id=EDITOR_ID)


@pytest.mark.parametrize("how", ["command", "alt+x"])
def test_exit_ends_the_program_and_rewrites_the_files(desktop, how):
    prepare_hi_note(desktop)
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "Hi", control_id=EDITOR_ID)
    if how == "command":
        desktop.post(main.hwnd, WM_COMMAND, IDM_EXIT)
    else:
        desktop.set_foreground(main.hwnd)
        desktop.keys("alt+x", into=editor_of(desktop, main))
    assert process.wait_exit(timeout=15) == 0
    settings = parse_ini(desktop.read_file("MEMORA.INI"))
    assert settings["memora"]["pagesize"] == "2048"
    assert settings["memora"]["showstartup"] == "1"
    assert dict(parse_side_file(desktop.read_file("MEMORA.DAT")))["Memora_Text0"] == "Hi"
    assert desktop.read_file("MEMORA.$$$") is None


def mapped_files(process):
    """Names of the files mapped into the program's process (its DLLs among them)."""
    with open("/proc/%d/maps" % process.popen.pid) as maps:
        return {pathlib.PurePath(line.split()[-1]).name.lower() for line in maps if "/" in line}


def test_the_dialogs_dll_is_loaded_only_when_a_dialog_is_first_opened(desktop):
    prepare_hi_note(desktop)
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "Hi", control_id=EDITOR_ID)
    assert not DIALOG_DLLS & mapped_files(process)
    desktop.post(main.hwnd, WM_COMMAND, IDM_TEXT_COLOUR)
    chooser = desktop.wait_window(cls="#32770", title="Color", visible=True)
    assert "comdlg32.dll" in mapped_files(process)
    desktop.post(chooser.hwnd, WM_COMMAND, IDCANCEL)
    desktop.wait_gone(chooser.hwnd)
    desktop.post(main.hwnd, WM_COMMAND, IDM_EXIT)
    assert process.wait_exit(timeout=15) == 0


WM_GETTEXTLENGTH = 0x000E
NOTE_CLASSES = {"Memora": "MemoraClass", "Memora Green": "MemoraClassV",
                "Memora Blue": "MemoraClassB", "Memora Red": "MemoraClassR"}


def long_page(chars, letter):
    """A stored page of `chars` characters in edit form: lines of 100, each line end one mark."""
    line = letter * 98 + "\r\n"
    text = (line * (chars // len(line) + 1))[:chars].rstrip("\r\n")
    text += letter * (chars - len(text))
    return text, text.replace("\r\n", "\xa3")


# Measured before: with 32,767 characters or more on page 0 a note came up with no editor, an
# empty one or a cut one (65,636 gave 100 characters), and Exit right after start-up stored
# that over the page of every note.
# Wine fills an editor at about 2.3 s a MiB: four notes of a MiB come up in some 15 s on a
# quiet machine and in four times that on two busy cores. The bound only stops a wait for a
# note that never comes.
LONG_PAGES_BOUND = 150


@pytest.mark.parametrize("chars", [32767, 65636, 1048576])
def test_long_first_pages_come_up_whole_and_exit_keeps_them(desktop, chars):
    pages = {}
    for section, letter in zip(NOTE_CLASSES, "mgbr"):
        pages[section] = long_page(chars, letter)
    desktop.put_file("MEMORA.INI", INI_SHOW_STARTUP)
    desktop.put_file("MEMORA.DAT", side_file([(section + "_Text0", stored)
                                              for section, (_, stored) in pages.items()]))
    process = desktop.start_noterra()
    for section, cls in NOTE_CLASSES.items():
        note = desktop.wait_window(cls=cls, visible=True, timeout=LONG_PAGES_BOUND)
        editor = desktop.control(note.hwnd, EDITOR_ID)
        assert desktop.send(editor.hwnd, WM_GETTEXTLENGTH) == chars, section
    main = desktop.wait_main_window(visible=True)
    desktop.post(main.hwnd, WM_COMMAND, IDM_EXIT)
    assert process.wait_exit(timeout=LONG_PAGES_BOUND) == 0
    stored = dict(parse_side_file(desktop.read_file("MEMORA.DAT")))
    for section, (_, page) in pages.items():
        assert stored[section + "_Text0"] == page, section
