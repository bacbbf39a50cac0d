"""Typing reaches the disk by itself once it pauses, with no Esc, page step or F2, so that a
kill (a log-off that ends the X server, a crash) loses nothing; and nothing is written while
the page chooser shows another page in the editor."""

import time

from harness import EDITOR_ID, wait_until
from note_ui import editor_of, stored_texts, write_notes

DIALOG_CLASS = "#32770"
LIST_CLASS = "ComboLBox"
# The idle delay (IDLE_SAVE_DELAY in resources/ids.h), and a bound for the save to land on a
# loaded machine; the checks poll the side file up to the bound.
IDLE_SAVE_DELAY = 1.5
SAVE_BOUND = 20
# The title between the caption's arrows, in window pixels, for a note of the default width.
TITLE_POINT = (74, 10)


def start_with_pages(desktop, pages):
    write_notes(desktop, {"Memora": {"ShowStartup": 1}},
                [("Memora_Text%d" % page, text) for page, text in enumerate(pages)])
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, pages[0], control_id=EDITOR_ID)
    return process, main


def wait_stored(desktop, key, text):
    wait_until(lambda: stored_texts(desktop).get(key) == text, SAVE_BOUND,
               message="%s never held %r" % (key, text))


def test_typing_is_on_disk_before_a_kill_a_few_seconds_later(desktop):
    process, main = start_with_pages(desktop, ["main"])
    desktop.type_text(" typed, never closed", into=editor_of(desktop, main))
    desktop.wait_text(main.hwnd, "main typed, never closed", control_id=EDITOR_ID)
    wait_stored(desktop, "Memora_Text0", "main typed, never closed")
    # Still on screen, as the user left it: the save took neither the note nor its page away.
    assert desktop.window(main.hwnd).visible
    process.kill()   # SIGKILL: no message, no shutdown of any kind
    assert stored_texts(desktop)["Memora_Text0"] == "main typed, never closed"

    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "main typed, never closed", control_id=EDITOR_ID)


def test_nothing_is_written_while_the_chooser_previews_another_page(desktop):
    process, main = start_with_pages(desktop, ["page one", "page two"])
    desktop.type_text(" typed", into=editor_of(desktop, main))
    desktop.wait_text(main.hwnd, "page one typed", control_id=EDITOR_ID)
    # Opened at once, the chooser comes up while the idle save is still pending; it stores the
    # page itself first, as it always does before a preview.
    desktop.xdo_click(main.rect[0] + TITLE_POINT[0], main.rect[1] + TITLE_POINT[1])
    chooser = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    desktop.wait_window(cls=LIST_CLASS, visible=True)
    desktop.xdo_key("Down", into=chooser.hwnd)
    desktop.wait_text(main.hwnd, "page two", control_id=EDITOR_ID)
    files = (desktop.read_file("MEMORA.INI"), desktop.read_file("MEMORA.DAT"))
    texts = stored_texts(desktop)
    assert texts["Memora_Text0"] == "page one typed"
    assert texts["Memora_Text1"] == "page two"

    # That nothing happens cannot be polled for: the files are watched past the idle delay,
    # by the bound a save that should come is given above, with the preview on screen all along.
    deadline = time.monotonic() + IDLE_SAVE_DELAY + 3
    while time.monotonic() < deadline:
        assert (desktop.read_file("MEMORA.INI"), desktop.read_file("MEMORA.DAT")) == files
        assert desktop.text(main.hwnd, EDITOR_ID) == "page two"
        time.sleep(0.1)
    process.kill()
    assert (desktop.read_file("MEMORA.INI"), desktop.read_file("MEMORA.DAT")) == files
