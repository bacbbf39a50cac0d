"""The memory monitor, About and Help on the real program: where they open, what they show,
how they close. Screenshots of each land in e2e-screenshots/dialogs/ of the build folder."""

import pytest

from harness import EDITOR_ID, build_dir, side_file, wait_until
from note_ui import editor_of

IDM_ABOUT = 202
IDM_HELP = 203
IDM_MEMORY = 401
IDE_HELP_TEXT = 101
IDE_MEM_FREE_PHYS = 101
IDE_MEM_TOTAL_PHYS = 103
IDB_MEM_USED = 105
IDE_MEM_USED = 106
IDE_MEM_PEAK = 107
EM_GETSEL = 0x00B0
EM_SETSEL = 0x00B1
SELECTION_END = 3
SCREEN = (1024, 768)
NOTE_TEXT = "Call the plumber"
SHOTS = build_dir() / "e2e-screenshots" / "dialogs"

ABOUT_TITLE = "About Noterra"
HELP_TITLE = "Help on Noterra"
MEMORY_TITLE = "Memory Available"
HELP_TEXT = ("Function keys :\r\n\r\n   Ctrl+A \t\t: Select All\r\n   ESC\t\t: Close the Window\r\n"
             "            \t\t  and save changes\r\n   Alt+F4 or Alt+X\t: Exit Noterra\r\n"
             "   F1\t\t: Help\r\n   F2\t\t: Save on the fly\r\n")


def start_note(desktop, left=300, top=250, topmost=False):
    desktop.put_file("MEMORA.INI", "[Memora]\r\nShowStartup=1\r\nPosX=%d\r\nPosY=%d\r\nSizeX=260\r\n"
                     "SizeY=180\r\nTopMost=%d\r\n" % (left, top, 1 if topmost else 0))
    # A main note shows at start-up only when its page holds text.
    desktop.put_file("MEMORA.DAT", side_file([("Memora_Text0", NOTE_TEXT)]))
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, NOTE_TEXT, control_id=EDITOR_ID)
    return process, main


def assert_centred(dialog):
    assert dialog.rect[0] == SCREEN[0] // 2 - dialog.width // 2
    assert dialog.rect[1] == SCREEN[1] // 2 - dialog.height // 2


def save_shot(desktop, window, name):
    SHOTS.mkdir(parents=True, exist_ok=True)
    image = desktop.screenshot(SHOTS / (name + "-desktop.png"))
    image.crop(window.rect).save(SHOTS / (name + ".png"))
    return image


def close_with_escape(desktop, dialog):
    desktop.set_foreground(dialog.hwnd)
    desktop.keys("escape", into=dialog.hwnd)
    desktop.wait_gone(dialog.hwnd)


def test_about_opens_centred_over_its_note(desktop):
    process, main = start_note(desktop, left=40, top=60)
    desktop.command(main.hwnd, IDM_ABOUT)
    about = desktop.wait_window(title=ABOUT_TITLE, visible=True)
    assert_centred(about)
    assert about.owner == main.hwnd
    assert not desktop.window(main.hwnd).enabled
    texts = [desktop.text(child.hwnd) for child in desktop.children(about.hwnd)]
    assert "Noterra !  Version 1.60" in texts
    assert "Email" in texts
    save_shot(desktop, about, "about")
    close_with_escape(desktop, about)
    assert desktop.window(main.hwnd).enabled
    assert process.running


@pytest.mark.parametrize("position", [(0, 0), (720, 520)], ids=["top-left", "bottom-right"])
def test_f1_in_a_note_opens_help_centred_wherever_the_note_is(desktop, position):
    process, main = start_note(desktop, *position)
    desktop.set_foreground(main.hwnd)
    desktop.keys("f1", into=editor_of(desktop, main))
    help_dialog = desktop.wait_window(title=HELP_TITLE, visible=True)
    assert_centred(help_dialog)
    assert help_dialog.owner == main.hwnd
    assert desktop.text(help_dialog.hwnd, IDE_HELP_TEXT) == HELP_TEXT
    if position == (0, 0):
        save_shot(desktop, help_dialog, "help")
    desktop.wait_foreground(help_dialog.hwnd)
    desktop.keys("return", into=help_dialog.hwnd)
    desktop.wait_gone(help_dialog.hwnd)
    # The keys closed Help only; the note is still up.
    assert desktop.window(main.hwnd).visible
    assert process.running


def above(desktop, upper, lower):
    order = [w.hwnd for w in desktop.windows()]
    return order.index(upper) < order.index(lower)


def test_memory_monitor_stays_above_a_topmost_note_and_refreshes(desktop):
    process, main = start_note(desktop, left=0, top=0, topmost=True)
    assert desktop.window(main.hwnd).topmost
    desktop.command(main.hwnd, IDM_MEMORY)
    monitor = desktop.wait_window(title=MEMORY_TITLE, visible=True)
    assert monitor.topmost
    assert monitor.owner == 0
    assert above(desktop, monitor.hwnd, main.hwnd)
    # Without an owner the monitor leaves its note usable.
    assert desktop.window(main.hwnd).enabled
    assert desktop.text(monitor.hwnd, IDE_MEM_USED) == " 0 kb"
    assert desktop.text(monitor.hwnd, IDE_MEM_PEAK) == " 0 kb"
    assert desktop.text(monitor.hwnd, IDE_MEM_TOTAL_PHYS).endswith(" kb")
    save_shot(desktop, monitor, "memory")

    # Every refresh rewrites the fields, which drops a selection made in them.
    field = desktop.control(monitor.hwnd, IDE_MEM_FREE_PHYS)

    def selected():
        desktop.send(field.hwnd, EM_SETSEL, 0, SELECTION_END)
        # A refresh may fall between the two calls; then the selection is simply made again.
        return desktop.send(field.hwnd, EM_GETSEL) >> 16 == SELECTION_END
    wait_until(selected, timeout=5, message="the field never kept a selection")
    wait_until(lambda: desktop.send(field.hwnd, EM_GETSEL) >> 16 != SELECTION_END, timeout=5,
               message="the monitor did not refresh its fields")

    # "Used:" takes a new baseline: the use and the peak start again from nothing.
    used = desktop.control(monitor.hwnd, IDB_MEM_USED)
    desktop.click(*used.center)
    desktop.wait_text(monitor.hwnd, " 0 kb", control_id=IDE_MEM_USED)
    desktop.wait_text(monitor.hwnd, " 0 kb", control_id=IDE_MEM_PEAK)
    assert desktop.window(monitor.hwnd).visible

    close_with_escape(desktop, monitor)
    assert process.running
