"""The font chooser of the real program starts from the font the note shows: confirmed as it
opens it leaves the note's text as it was, and a cancel leaves the stored font alone.
"""

import pytest

from harness import MAIN_CLASS, MAIN_TITLE, wait_until
from note_ui import editor_of, exit_program, open_note_by_icon, settings, write_notes
from test_colours_fonts import CAPTION_ROWS, FONT_DIALOG, IDCANCEL, IDOK, TEXT, open_chooser, press


def text_ink(desktop, note):
    """The points of the editor, from the note's corner, painted in the text colour: the caret,
    drawn inverted, never has that colour."""
    left, top, right, bottom = note.rect
    area = desktop.screenshot().crop((left + 2, top + CAPTION_ROWS, right - 2, bottom - 2))
    pixels = area.load()
    return frozenset((x, y) for y in range(area.size[1]) for x in range(area.size[0]) if pixels[x, y] == TEXT)


def steady_ink(desktop, note):
    last = [None]

    def settled():
        ink = text_ink(desktop, note)
        agreed = bool(ink) and ink == last[0]
        last[0] = ink
        return ink if agreed else None
    return wait_until(settled, message="the note's text never settled")


def close_and_reopen(desktop, note):
    """Esc stores the note; shown again, it is painted afresh in the font it now has."""
    desktop.set_foreground(note.hwnd)
    desktop.keys("escape", into=editor_of(desktop, note))
    desktop.wait_gone(note.hwnd)
    return open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)


FONT_KEYS = ("lfheight", "lfweight", "lfitalic", "lffacename")


def stored_font(desktop):
    main = settings(desktop)["memora"]
    return {key: main.get(key) for key in FONT_KEYS}


@pytest.mark.parametrize("font, offered", [
    # A new note: the default height of 16, which counts the whole character cell, and no face.
    ({}, None),
    # A face of the system's, and a height that counts the cell too, as the default one does.
    ({"lfHeight": 27, "lfWeight": 700, "lfItalic": 1, "lfFaceName": "Tahoma"}, ("Tahoma", "Bold Italic", "17")),
], ids=["default font", "stored cell height"])
def test_font_chooser_starts_from_the_font_the_note_shows(desktop, font, offered):
    write_notes(desktop, {"Memora": dict({"ShowStartup": 1, "PosX": 100, "PosY": 100}, **font)},
                [("Memora_Text0", "main text")])
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    shown = steady_ink(desktop, main)
    # Stored once as it is.
    main = close_and_reopen(desktop, main)
    before = stored_font(desktop)

    press(desktop, open_chooser(desktop, ("Choose Font...",), FONT_DIALOG), IDCANCEL)
    main = close_and_reopen(desktop, main)
    assert stored_font(desktop) == before

    dialog = open_chooser(desktop, ("Choose Font...",), FONT_DIALOG)
    fields = tuple(desktop.text(child.hwnd) for child in desktop.children(dialog.hwnd) if child.cls == "Edit")
    if offered is not None:
        assert fields == offered
    press(desktop, dialog, IDOK)
    main = close_and_reopen(desktop, main)
    wait_until(lambda: text_ink(desktop, main) == shown,
               message="the text changed its look: the chooser offered %r" % (fields,))
    assert stored_font(desktop) == before
    exit_program(desktop, process, main)
