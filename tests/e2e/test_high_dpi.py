"""The notes on a finer screen (Wine's LogPixels at 120, 144 and 192 pixels per inch): the caption's
arrows, title and marker, the page-name editor, the page list and a new note's font and size all
grow with the screen; a stored font stays as it is. The program's screenshot at each setting goes
to build/dpi-screens/ (the README shows the 144 one).

The caption's figures are those at 96 pixels per inch scaled and rounded, on the caption height
and frame Wine gives at each setting."""

import subprocess

import pytest

import harness
from harness import EDITOR_ID, parse_ini, side_file, wait_until
from note_ui import exit_program

SCREENS = harness.build_dir() / "dpi-screens"
DIALOG_CLASS = "#32770"
LIST_CLASS = "ComboLBox"
IDC_PAGE_LIST = 101
LB_GETITEMHEIGHT = 0x01A1
# Rows the dropped page list shows at least; 4 was too few to pick from.
ROWS_SHOWN = 7
NOTE = (255, 255, 70)
CAPTION = (200, 200, 50)
SHADOW = (100, 100, 25)
TEXT = (0, 0, 0)
YELLOW = (255, 255, 0)
NOTE_LEFT, NOTE_TOP = 100, 100
TITLE = "Shopping list"
# SM_CYCAPTION Wine gives at each setting (the caption is kept even), and SM_CXFRAME.
WINE_METRICS = {120: (24, 4), 144: (28, 5), 192: (37, 5)}


class Layout:
    def __init__(self, dpi):
        self.dpi = dpi
        metric, self.frame = WINE_METRICS[dpi]
        self.caption = metric + metric % 2
        s = self.s
        self.L = self.caption + s(10)
        self.R = self.L + s(90)
        self.arrow = s(7) + s(4)            # triangle and block
        self.cy = self.caption // 2 + s(4) - s(2)
        self.band_bottom = min(self.caption + s(3), self.frame + metric)
        e = self.caption // 2
        self.marker = (e - s(2), e - s(2), e - s(2) + s(8), e - s(2) + s(8))
        self.title_x = self.L + s(16) + (s(90) - s(18) - s(16)) // 2

    def s(self, pixels):
        return (pixels * self.dpi + 48) // 96


def set_dpi(desktop, dpi):
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=desktop.env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def start(desktop, dpi, font=""):
    set_dpi(desktop, dpi)
    desktop.put_file("MEMORA.INI", "[Memora]\r\nShowStartup=1\r\nPosX=%d\r\nPosY=%d\r\nTitle0=%s\r\n%s"
                     % (NOTE_LEFT, NOTE_TOP, TITLE, font))
    desktop.put_file("MEMORA.DAT", side_file([("Memora_Text0", "first page"), ("Memora_Text1", "second")]))
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "first page", control_id=EDITOR_ID)
    return process, main


def painted_caption(desktop, main, layout):
    x, y = layout.marker[0] + 1, layout.marker[1] + 1

    def shot():
        image = desktop.screenshot().crop(main.rect)
        return image if image.getpixel((x, y)) == YELLOW else None
    return wait_until(shot, timeout=10, message="the caption was never painted")


@pytest.mark.parametrize("dpi", [120, 144, 192])
def test_the_caption_dialogs_and_default_font_grow_with_the_screen(desktop, dpi):
    layout = Layout(dpi)
    process, main = start(desktop, dpi)
    # A new note is as large to the eye as on the reference screen.
    assert (main.width, main.height) == (layout.s(200), layout.s(200))
    image = painted_caption(desktop, main, layout)
    SCREENS.mkdir(parents=True, exist_ok=True)
    image.save(SCREENS / ("note-%d.png" % dpi))

    # The marker square, the arrows' tips in the shadow colour with their bodies in the note's,
    # and the band down to the client area in the caption colour.
    marker = layout.marker
    assert image.getpixel((marker[2] - 1, marker[3] - 1)) == YELLOW
    assert image.getpixel((marker[2], marker[3])) == CAPTION
    for tip, body in ((layout.L, layout.L + layout.s(7)), (layout.R - 1, layout.R - 1 - layout.s(7))):
        assert image.getpixel((tip, layout.cy)) == SHADOW
        assert image.getpixel((body, layout.cy)) == NOTE
    assert image.getpixel((layout.L - 2, layout.band_bottom - 1)) == CAPTION
    # The title lies between the arrows and covers neither.
    rows = range(2, layout.band_bottom)
    ink = [x for x in range(layout.L, layout.R) for y in rows if image.getpixel((x, y)) == TEXT]
    assert ink, "no title"
    assert min(ink) >= layout.L + layout.arrow and max(ink) < layout.R - layout.arrow, (min(ink), max(ink))

    # The page-name editor is as tall as the caption font needs, over the title.
    desktop.xdo_click(main.rect[0] + layout.title_x, main.rect[1] + layout.cy, button=3)
    editor = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    assert (editor.width, editor.height) == (layout.s(64), layout.s(18))
    assert editor.rect[0] == main.rect[0] + layout.L + layout.s(13)
    assert desktop.text(editor.hwnd, IDC_PAGE_LIST) == TITLE
    desktop.xdo_key("Escape", into=desktop.control(editor.hwnd, IDC_PAGE_LIST).hwnd)
    desktop.wait_gone(editor.hwnd)

    # The page list is wide enough for the title and drops as many rows as on the reference.
    desktop.xdo_click(main.rect[0] + layout.title_x, main.rect[1] + layout.cy)
    chooser = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    dropped = desktop.wait_window(cls=LIST_CLASS, visible=True)
    assert chooser.width == layout.s(84)
    assert dropped.width == layout.s(84)
    row = desktop.send(dropped.hwnd, LB_GETITEMHEIGHT)
    assert (dropped.height - 2) // row >= ROWS_SHOWN, (dropped.height, row)
    assert dropped.rect[1] >= chooser.rect[1] + 1
    desktop.xdo_key("Escape", "Escape", into=chooser.hwnd)
    desktop.wait_gone(chooser.hwnd)

    exit_program(desktop, process, main)
    stored = parse_ini(desktop.read_file("MEMORA.INI"))["memora"]
    assert stored["lfheight"] == str(layout.s(16))


@pytest.mark.parametrize("dpi", [144])
def test_a_stored_font_and_size_stay_as_stored(desktop, dpi):
    process, main = start(desktop, dpi, font="lfHeight=16\r\nSizeX=210\r\nSizeY=190\r\n")
    assert (main.width, main.height) == (210, 190)
    exit_program(desktop, process, main)
    stored = parse_ini(desktop.read_file("MEMORA.INI"))["memora"]
    assert stored["lfheight"] == "16"
