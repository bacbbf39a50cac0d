"""The note's own caption in the real program: its pixels on screen in both styles and at the
width limit, page steps through real mouse clicks with the side file saved at every step, the
page chooser with its preview, and renaming a page in place.

Screenshots of the caption go to build/caption-screens/ (one per style and width).
"""

import pathlib

import pytest

import harness
from harness import EDITOR_ID, parse_ini, parse_side_file, side_file, wait_until
from note_ui import editor_of, exit_program

DIALOG_CLASS = "#32770"
LIST_CLASS = "ComboLBox"
IDC_PAGE_LIST = 101
SCREENS = harness.build_dir() / "caption-screens"

# Wine's metrics on this desktop: SM_CYCAPTION 19, SM_CXSIZE/SM_CYSIZE 18;
# SM_CYSMCAPTION 16, SM_CXSMSIZE/SM_CYSMSIZE 15.
STYLES = {
    "normal": dict(caption=20, button_w=18, button_h=18, top=4, bottom=20),
    "tool": dict(caption=16, button_w=15, button_h=15, top=5, bottom=21),
}
# The default colours on a screen deeper than 256 colours, as (r, g, b).
NOTE = (255, 255, 70)
CAPTION = (200, 200, 50)
SHADOW = (100, 100, 25)
TEXT = (0, 0, 0)
YELLOW = (255, 255, 0)
NOTE_LEFT, NOTE_TOP = 100, 100


class Layout:
    """The caption geometry for one style, in window coordinates."""

    def __init__(self, style):
        s = STYLES[style]
        self.caption = s["caption"]
        self.button_w, self.button_h = s["button_w"], s["button_h"]
        self.top, self.bottom = s["top"], s["bottom"]
        self.L = self.caption + 10
        self.R = self.L + 90
        self.cy = self.caption // 2 + self.top - 2
        self.title_x = self.L + 44
        e = self.caption // 2
        self.marker = (e - 2, e - 2, e + 6, e + 6)

    def arrow_pixels(self, left):
        """(outline, body) pixel sets of one arrow."""
        def col(k):
            return self.L + k if left else self.R - 1 - k
        cy = self.cy
        outline, body = set(), set()
        for k in range(7):
            outline |= {(col(k), y) for y in range(cy - k - 1, cy + k + 1)}
        for k in range(7, 11):
            outline |= {(col(k), y) for y in range(cy - 8, cy + 8)}
        for k in range(1, 7):
            body |= {(col(k), y) for y in range(cy - k, cy + k)}
        for k in range(7, 10):
            body |= {(col(k), y) for y in range(cy - 7, cy + 7)}
        return outline, body


def page_text(page):
    return "page %d text" % page


def prepare(desktop, width=200, tool=False, titles=None):
    ini = "[Memora]\r\nShowStartup=1\r\nPosX=%d\r\nPosY=%d\r\nSizeX=%d\r\nSizeY=200\r\n" % (
        NOTE_LEFT, NOTE_TOP, width)
    if tool:
        ini += "ToolWindow=1\r\n"
    for page, title in (titles or {}).items():
        ini += "Title%d=%s\r\n" % (page, title)
    desktop.put_file("MEMORA.INI", ini)
    desktop.put_file("MEMORA.DAT", side_file([("Memora_Text%d" % p, page_text(p)) for p in range(10)]))


def start(desktop, **kwargs):
    prepare(desktop, **kwargs)
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, page_text(0), control_id=EDITOR_ID)
    return process, main


def window_image(desktop, main):
    image = desktop.screenshot()
    return image.crop(main.rect)


def wait_painted(desktop, main, layout):
    """The caption is painted once the marker square shows; returns the window's image."""
    x, y = layout.marker[0] + 1, layout.marker[1] + 1
    return wait_until(lambda: (lambda img: img if img.getpixel((x, y)) == YELLOW else None)(
        window_image(desktop, main)), timeout=10, message="the caption was never painted")


def title_extent(image, layout):
    """x range of the text-coloured pixels between the arrows."""
    xs = [x for x in range(layout.L + 11, layout.R - 11)
          for y in range(layout.top, layout.bottom + 2) if image.getpixel((x, y)) == TEXT]
    return (min(xs), max(xs)) if xs else None


def stored_texts(desktop):
    return dict(parse_side_file(desktop.read_file("MEMORA.DAT")))


@pytest.mark.parametrize("style", ["normal", "tool"])
@pytest.mark.parametrize("width", [200, 149])
def test_caption_pixels_match_the_layout(desktop, style, width):
    process, main = start(desktop, width=width, tool=style == "tool")
    assert main.width == width
    layout = Layout(style)
    image = wait_painted(desktop, main, layout)
    SCREENS.mkdir(parents=True, exist_ok=True)
    image.save(SCREENS / ("caption_%s_%d.png" % (style, width)))
    w, h = image.size
    px = image.getpixel

    for point in [(0, h // 2), (w - 1, h // 2), (w // 2, 0), (w // 2, h - 1)]:
        assert px(point) == CAPTION, "frame line at %r" % (point,)
    left, top, right, bottom = layout.marker
    for x in range(left, right):
        for y in range(top, bottom):
            assert px((x, y)) == YELLOW, "marker at %d,%d" % (x, y)
    assert px((left - 1, top - 1)) == CAPTION
    assert px((right, bottom)) == CAPTION

    band_right = w - layout.button_w - 4
    band_bottom = layout.caption + 3
    if width >= 150:
        for is_left in (True, False):
            outline, body = layout.arrow_pixels(is_left)
            for p in outline - body:
                assert px(p) == SHADOW, "arrow outline at %r" % (p,)
            for p in body:
                assert px(p) == NOTE, "arrow body at %r" % (p,)
        extent = title_extent(image, layout)
        assert extent, "no title drawn"
        # The ink of the glyphs sits inside the measured text cell, a few pixels off its middle.
        assert abs((extent[0] + extent[1]) / 2 - layout.title_x) <= 4
        assert layout.L + 11 < extent[0] and extent[1] < layout.R - 11
    else:
        # No arrows and no title: the band holds only the caption colour and the marker.
        for x in range(2, band_right):
            for y in range(2, band_bottom):
                if not (left <= x < right and top <= y < bottom):
                    assert px((x, y)) == CAPTION, "narrow band at %d,%d" % (x, y)
    for x in range(band_right, w - 2):
        for y in list(range(2, 5)) + list(range(layout.button_h + 2, band_bottom)):
            assert px((x, y)) == CAPTION, "strip round the close button at %d,%d" % (x, y)
    for y in range(2, band_bottom):
        for x in range(w - 6, w - 2):
            assert px((x, y)) == CAPTION, "strip right of the close button at %d,%d" % (x, y)
    button = [px((x, y)) for x in range(band_right, w - 6) for y in range(5, layout.button_h + 2)]
    assert sum(1 for c in button if c != CAPTION) > len(button) // 2, "close button painted over"
    exit_program(desktop, process, main)


def click_and_wait_text(desktop, main, x, text):
    desktop.xdo_click(main.rect[0] + x, main.rect[1] + 12)
    desktop.wait_text(main.hwnd, text, control_id=EDITOR_ID)


def test_arrow_clicks_step_through_all_pages_saving_each(desktop):
    process, main = start(desktop)
    layout = Layout("normal")
    wait_painted(desktop, main, layout)
    right_arrow, left_arrow = layout.R - 5, layout.L + 5
    # Quick clicks on one spot would make a double click, which is not a step: successive
    # clicks alternate between points of an arrow further apart than the double-click area.
    # The first two steps activate the note and put the caret into its editor.
    click_and_wait_text(desktop, main, right_arrow, page_text(1))
    click_and_wait_text(desktop, main, left_arrow, page_text(0))
    # Forward from page 0 round to page 0: each page gets a letter typed at its end, and the
    # side file must hold it once the step away from that page is done.
    editor = editor_of(desktop, main)
    for page in range(10):
        desktop.xdo_type("z", into=editor)
        desktop.wait_text(main.hwnd, page_text(page) + "z", control_id=EDITOR_ID)
        following = (page + 1) % 10
        expected = page_text(following) + ("z" if following == 0 else "")
        click_and_wait_text(desktop, main, right_arrow + (3 if page % 2 else -3), expected)
        assert stored_texts(desktop)["Memora_Text%d" % page] == page_text(page) + "z"
    # Backward from page 0: wraps to page 9, then down to page 0 again.
    for n, page in enumerate([9, 8, 7, 6, 5, 4, 3, 2, 1, 0]):
        click_and_wait_text(desktop, main, left_arrow + (3 if n % 2 else -3), page_text(page) + "z")
    exit_program(desktop, process, main)
    texts = stored_texts(desktop)
    assert all(texts["Memora_Text%d" % p] == page_text(p) + "z" for p in range(10))


def open_chooser(desktop, main, layout):
    desktop.xdo_click(main.rect[0] + layout.title_x, main.rect[1] + 10)
    chooser = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    dropped = desktop.wait_window(cls=LIST_CLASS, visible=True)
    return chooser, dropped


def test_title_click_drops_the_list_previews_and_escape_restores(desktop):
    process, main = start(desktop)
    layout = Layout("normal")
    wait_painted(desktop, main, layout)
    chooser, dropped = open_chooser(desktop, main, layout)
    assert chooser.rect[0] == main.rect[0] + layout.L + 13
    assert chooser.rect[1] == main.rect[1] + 1
    assert desktop.text(chooser.hwnd, IDC_PAGE_LIST) == "Page 1"
    assert desktop.text(main.hwnd, EDITOR_ID) == page_text(0)
    for page in (1, 2, 3):
        desktop.xdo_key("Down", into=chooser.hwnd)
        desktop.wait_text(main.hwnd, page_text(page), control_id=EDITOR_ID)
    # The first Escape folds the dropped list up, the second closes the chooser.
    desktop.xdo_key("Escape", into=chooser.hwnd)
    desktop.wait_gone(dropped.hwnd)
    desktop.xdo_key("Escape", into=chooser.hwnd)
    desktop.wait_gone(chooser.hwnd)
    desktop.wait_text(main.hwnd, page_text(0), control_id=EDITOR_ID)
    # The preview was never saved as page 0's text, nor was page 0 saved over page 3.
    texts = stored_texts(desktop)
    assert texts["Memora_Text0"] == page_text(0)
    assert texts["Memora_Text3"] == page_text(3)

    chooser, dropped = open_chooser(desktop, main, layout)
    for page in (1, 2, 3, 4):
        desktop.xdo_key("Down", into=chooser.hwnd)
        desktop.wait_text(main.hwnd, page_text(page), control_id=EDITOR_ID)
    desktop.xdo_key("Return", into=chooser.hwnd)
    desktop.wait_gone(chooser.hwnd)
    desktop.wait_text(main.hwnd, page_text(4), control_id=EDITOR_ID)
    # Now on page 4: one step forward reaches page 5.
    click_and_wait_text(desktop, main, layout.R - 5, page_text(5))
    exit_program(desktop, process, main)


def test_right_click_renames_the_page_and_a_restart_keeps_it(desktop):
    process, main = start(desktop)
    layout = Layout("normal")
    before = wait_painted(desktop, main, layout)
    before_extent = title_extent(before, layout)
    desktop.xdo_click(main.rect[0] + layout.title_x, main.rect[1] + 10, button=3)
    editor = desktop.wait_window(cls=DIALOG_CLASS, visible=True)
    assert editor.rect[0] == main.rect[0] + layout.L + 13
    assert editor.rect[1] == main.rect[1] + 3
    assert desktop.text(editor.hwnd, IDC_PAGE_LIST) == "Page 1"
    field = desktop.control(editor.hwnd, IDC_PAGE_LIST).hwnd
    desktop.xdo_key("End", "shift+Home", into=field)
    # The field does not scroll: it takes only what fits in its 64 pixels.
    desktop.xdo_type("Shopping", into=field)
    desktop.wait_text(editor.hwnd, "Shopping", control_id=IDC_PAGE_LIST)
    desktop.xdo_key("Return", into=field)
    desktop.wait_gone(editor.hwnd)

    def wider_title():
        extent = title_extent(window_image(desktop, main), layout)
        return extent and extent[1] - extent[0] > before_extent[1] - before_extent[0] + 10
    wait_until(wider_title, timeout=10, message="the caption never showed the new title")
    exit_program(desktop, process, main)
    assert parse_ini(desktop.read_file("MEMORA.INI"))["memora"]["title0"] == "Shopping"

    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, page_text(0), control_id=EDITOR_ID)
    wait_until(wider_title, timeout=10, message="the restarted caption lost the title")
    chooser, _ = open_chooser(desktop, main, layout)
    assert desktop.text(chooser.hwnd, IDC_PAGE_LIST) == "Shopping"
    desktop.xdo_key("Escape", "Escape", into=chooser.hwnd)
    desktop.wait_gone(chooser.hwnd)
    exit_program(desktop, process, main)


def test_right_click_outside_the_title_opens_the_system_menu(desktop):
    process, main = start(desktop)
    layout = Layout("normal")
    wait_painted(desktop, main, layout)
    desktop.xdo_click(main.rect[0] + layout.R + 20, main.rect[1] + 10, button=3)
    menu = desktop.wait_window(cls=harness.MENU_CLASS, visible=True)
    assert not desktop.find_windows(cls=DIALOG_CLASS, visible=True)
    desktop.xdo_key("Escape", into=harness.MENU)
    desktop.wait_gone(menu.hwnd)
    exit_program(desktop, process, main)
