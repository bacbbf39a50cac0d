"""The colour and font choosers of the real program, driven as a user drives them from the
main note's tray menu: the editor repainted in the chosen colour or font, every note hidden
after a colour choice, nothing changed by a cancel, and what reaches the settings file.
"""

import re

import pytest

from harness import MAIN_CLASS, MAIN_TITLE, WaitTimeout, wait_until
from note_ui import (GREEN_CLASS, GREEN_TITLE, MAIN_MENU, editor_of, exit_program, open_note_by_icon,
                     open_tray_menu, save_screen, settings, wait_icons, write_notes)

DIALOG_CLASS = "#32770"
COLOUR_DIALOG = "Color"
FONT_DIALOG = "Font"
IDOK, IDCANCEL = 1, 2
# The colour chooser's Red, Green and Blue fields.
RGB_FIELDS = (706, 707, 708)
DEFAULT_NOTE = (255, 255, 70)
CHOSEN = (0, 128, 255)
# Caption colours derived from a note colour, each channel scaled by 200/255 and rounded
# down; written out so that a wrong scale or rounding in the program cannot pass.
CHOSEN_CAPTION = (0, 100, 200)
DEFAULT_CAPTION = (200, 200, 50)
DERIVED_DEFAULT_CAPTION = (200, 200, 54)
TEXT = (0, 0, 0)
CHOSEN_TEXT = (200, 0, 0)
CHOSEN_FACE, CHOSEN_POINTS = "Tahoma", 20
# The chooser turns points into a character height at the screen's 96 dots per inch, rounded.
CHOSEN_HEIGHT = -((CHOSEN_POINTS * 96 + 36) // 72)
CAPTION_ROWS = 26
LOGFONT_NUMBERS = ("lfheight", "lfwidth", "lfescapement", "lforientation", "lfweight")
LOGFONT_BYTES = ("lfitalic", "lfunderline", "lfstrikeout", None, "lfoutprecision", "lfclipprecision",
                 "lfquality", "lfpitchandfamily")


def write_main_and_green(desktop, show=1):
    write_notes(desktop,
                {"Memora": {"ShowStartup": show, "PosX": 100, "PosY": 100},
                 "Memora Green": {"PosX": 400, "PosY": 100}},
                [("Memora_Text0", "main text"), ("Memora Green_Text0", "green text")])


def start_with_both_shown(desktop):
    write_main_and_green(desktop)
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    green = desktop.wait_window(cls=GREEN_CLASS, title=GREEN_TITLE, visible=True)
    return process, main, green


def editor_point(note):
    """A point of the editor below its text, where only the background shows."""
    return (note.rect[0] + note.width // 2, note.rect[3] - 30)


def wait_pixel(desktop, point, colour):
    return wait_until(lambda: desktop.pixel(*point) == colour, message="%r never became %r" % (point, colour))


def open_chooser(desktop, path, title):
    """The chooser opened from the main note's tray menu, owned by the main note."""
    open_tray_menu(desktop, MAIN_TITLE, MAIN_MENU).choose(desktop, *path)
    dialog = desktop.wait_window(cls=DIALOG_CLASS, title=title, visible=True)
    assert dialog.owner == desktop.wait_main_window().hwnd
    desktop.wait_foreground(dialog.hwnd)
    return dialog


def fill_field(desktop, field, value):
    desktop.click(*field.center)
    desktop.keys("home", "shift+end", into=field.hwnd)
    desktop.type_text(value, into=field.hwnd)
    desktop.wait_text(field.hwnd, value)


def press(desktop, dialog, button):
    desktop.click(*desktop.control(dialog.hwnd, button).center)
    desktop.wait_gone(dialog.hwnd)


def colour_value(rgb):
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16


def note_colours(desktop, note):
    """(editor background at a bare point, colours of the caption band, colours of the editor)."""
    image = desktop.screenshot()
    left, top, right, bottom = note.rect
    caption = set(image.crop((left, top, right, top + CAPTION_ROWS)).getdata())
    editor = set(image.crop((left + 5, top + CAPTION_ROWS, right - 5, bottom - 5)).getdata())
    return image.getpixel(editor_point(note)), caption, editor


COLOUR_CASES = [
    # (menu item, chosen colour, editor background, caption colour in this run and the next,
    #  text colour on screen, BackColor and TextColor written)
    pytest.param("Background", CHOSEN, CHOSEN, (CHOSEN_CAPTION, CHOSEN_CAPTION), TEXT,
                 (colour_value(CHOSEN), 0), id="background"),
    # The default note colour is written too, and next time the caption colour is derived
    # from it rather than the fixed default.
    pytest.param("Text", CHOSEN_TEXT, DEFAULT_NOTE, (DEFAULT_CAPTION, DERIVED_DEFAULT_CAPTION), CHOSEN_TEXT,
                 (colour_value(DEFAULT_NOTE), colour_value(CHOSEN_TEXT)), id="text"),
]


@pytest.mark.parametrize("item, chosen, back, caption, text, written", COLOUR_CASES)
def test_chosen_colour_hides_every_note_repaints_and_is_saved_at_exit(
        desktop, item, chosen, back, caption, text, written):
    process, main, green = start_with_both_shown(desktop)
    wait_pixel(desktop, editor_point(main), DEFAULT_NOTE)
    dialog = open_chooser(desktop, ("Colors", item), COLOUR_DIALOG)
    for field_id, value in zip(RGB_FIELDS, chosen):
        fill_field(desktop, desktop.control(dialog.hwnd, field_id), str(value))
    press(desktop, dialog, IDOK)
    desktop.wait_gone(main.hwnd)
    desktop.wait_gone(green.hwnd)
    assert "backcolor" not in settings(desktop)["memora"]

    def shows_the_scheme(note, caption):
        point, caption_band, editor = note_colours(desktop, note)
        return point == back and caption in caption_band and text in editor
    # Reopened in this run, and again in the next run, which starts in the stored colours
    # and, choosing none, leaves them as they are.
    for run, run_caption in zip(("this", "next"), caption):
        if run == "next":
            process = desktop.start_noterra()
            wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
        main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
        wait_until(lambda: shows_the_scheme(main, run_caption), message="the note never showed the chosen colours")
        save_screen(desktop.screenshot().crop(main.rect), "note-chosen-%s.png" % item.lower())
        exit_program(desktop, process, main)
        stored = settings(desktop)["memora"]
        assert (stored["backcolor"], stored["textcolor"]) == tuple(map(str, written))


def test_cancelled_colour_chooser_changes_nothing(desktop):
    process, main, green = start_with_both_shown(desktop)
    for path, how in ((("Colors", "Text"), "button"), (("Colors", "Background"), "escape")):
        dialog = open_chooser(desktop, path, COLOUR_DIALOG)
        fill_field(desktop, desktop.control(dialog.hwnd, RGB_FIELDS[0]), "0")
        if how == "button":
            press(desktop, dialog, IDCANCEL)
        else:
            desktop.keys("escape", into=dialog.hwnd)
            desktop.wait_gone(dialog.hwnd)
        assert desktop.window(main.hwnd).visible and desktop.window(green.hwnd).visible
        wait_pixel(desktop, editor_point(main), DEFAULT_NOTE)
    exit_program(desktop, process, main)
    stored = settings(desktop)["memora"]
    assert "backcolor" not in stored and "textcolor" not in stored


def text_extent(desktop, note):
    """Width and height of the editor's text ink on screen, or None when there is none."""
    image = desktop.screenshot()
    area = image.crop((note.rect[0] + 5, note.rect[1] + CAPTION_ROWS, note.rect[2] - 5, note.rect[3] - 5))
    pixels = area.load()
    ink = [(x, y) for y in range(area.size[1]) for x in range(area.size[0]) if pixels[x, y] == TEXT]
    if not ink:
        return None
    xs, ys = [x for x, _ in ink], [y for _, y in ink]
    return (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def steady_extent(desktop, note, unlike=None, message="the text never settled"):
    """The text's extent once two readings in a row agree (and differ from unlike)."""
    last = [None]

    def settled():
        extent = text_extent(desktop, note)
        agreed = extent is not None and extent == last[0] and extent != unlike
        last[0] = extent
        return extent if agreed else None
    return wait_until(settled, message=message)


def icon_title_font(desktop):
    """The system's icon-title font as the prefix stores it (a wide LOGFONT), by settings key,
    its face name resolved as the system resolves it."""
    reg = (desktop.prefix / "user.reg").read_text(encoding="utf-8", errors="replace")
    match = re.search(r'"IconFont"=hex:((?:[0-9a-f,]|\\\n\s*)+)', reg)
    assert match, "the prefix names no icon-title font"
    data = bytes(int(h, 16) for h in re.findall(r"[0-9a-f]{2}", match.group(1)))
    keys = {}
    for index, key in enumerate(LOGFONT_NUMBERS):
        keys[key] = str(int.from_bytes(data[index * 4:index * 4 + 4], "little", signed=True))
    for index, key in enumerate(LOGFONT_BYTES):
        if key:
            keys[key] = str(data[20 + index])
    keys["lffacename"] = font_substitute(desktop, data[28:92].decode("utf-16-le").split("\0")[0])
    return keys


def font_substitute(desktop, face):
    """The face the system hands out for a logical face name such as MS Shell Dlg."""
    reg = (desktop.prefix / "system.reg").read_text(encoding="utf-8", errors="replace")
    section = re.search(r"^\[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\FontSubstitutes\][^\n]*\n(.*?)\n\n",
                        reg, re.S | re.M)
    if section:
        for name, value in re.findall(r'^"([^"]*)"="([^"]*)"$', section.group(1), re.M):
            if name == face:
                return value
    return face


def test_chosen_font_changes_the_text_and_alt_f_brings_back_the_icon_title_font(desktop):
    process, main, green = start_with_both_shown(desktop)
    before = steady_extent(desktop, main)
    green_before = steady_extent(desktop, green)
    dialog = open_chooser(desktop, ("Choose Font...",), FONT_DIALOG)
    fields = [child for child in desktop.children(dialog.hwnd) if child.cls == "Edit"]
    face, _style, size = fields
    fill_field(desktop, face, CHOSEN_FACE)
    fill_field(desktop, size, str(CHOSEN_POINTS))
    press(desktop, dialog, IDOK)
    chosen = steady_extent(desktop, main, unlike=before, message="the text never changed its font")
    assert chosen[0] > before[0] and chosen[1] > before[1]
    # Only the note whose menu was used takes the font.
    assert steady_extent(desktop, green) == green_before
    save_screen(desktop.screenshot().crop(main.rect), "note-chosen-font.png")

    desktop.set_foreground(main.hwnd)
    desktop.keys("escape", into=main.hwnd)
    desktop.wait_gone(main.hwnd)
    stored = settings(desktop)
    assert (stored["memora"]["lffacename"], stored["memora"]["lfheight"]) == (CHOSEN_FACE, str(CHOSEN_HEIGHT))

    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    wait_until(lambda: text_extent(desktop, main) == chosen, message="the chosen font did not come back")
    editor = editor_of(desktop, main)
    desktop.keys("alt+f", into=editor)
    steady_extent(desktop, main, unlike=chosen, message="Alt+F never changed the font")
    desktop.keys("f2", into=editor)
    system = icon_title_font(desktop)
    saved = []

    def saved_font():
        saved[:] = [{k: settings(desktop)["memora"].get(k) for k in system}]
        return saved[0] == system
    try:
        wait_until(saved_font)
    except WaitTimeout:
        raise WaitTimeout("saved font %r, the icon-title font is %r" % (saved[0], system)) from None
    exit_program(desktop, process, main)
    stored = settings(desktop)
    assert {k: stored["memora"][k] for k in system} == system
    assert (stored["memora green"]["lfheight"], stored["memora green"]["lffacename"]) == ("16", "")
