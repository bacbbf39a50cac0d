"""The program as a user runs it on a desktop with a window manager: openbox and a tint2 panel,
no Wine virtual desktop, started through the same launcher as scripts/run.sh. The icon docks in
the panel's systray, a click on it shows the main note with the caption the note paints itself
(a frame drawn by the window manager would hide it), and what is typed is saved at Esc.

The note's screenshot goes to wm-screens/ of the build folder.
"""

import harness
from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, wait_until
from note_ui import exit_program, open_note_by_icon, stored_texts, wait_icon, write_notes
from test_caption import NOTE, SHADOW, YELLOW, Layout, title_extent

SCREENS = harness.build_dir() / "wm-screens"
NOTE_AT = (300, 200)


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def painted_caption(desktop, note, layout):
    """The note's image once its caption is painted: the marker square shows the sheet colour."""
    x, y = layout.marker[0] + 1, layout.marker[1] + 1

    def image():
        shot = desktop.screenshot().crop(note.rect)
        return shot if shot.getpixel((x, y)) == YELLOW else None
    return wait_until(image, message="the note's own caption was never painted")


def test_icon_docks_in_the_panel_opens_the_painted_note_and_esc_saves(wm_desktop):
    desktop = wm_desktop
    write_notes(desktop, {"Memora": {"ShowStartup": 0, "PosX": NOTE_AT[0], "PosY": NOTE_AT[1]}})
    process = desktop.start_noterra()

    icon = wait_icon(desktop, MAIN_TITLE, timeout=30)
    assert inside(icon.rect, desktop.panel_rect())
    # The panel keeps the size the icon's window asks for: one it overrides may never be painted.
    assert (icon.rect[2] - icon.rect[0], icon.rect[3] - icon.rect[1]) == desktop.icon_size_hints(icon)
    # No virtual desktop: the note is a window of the X screen, managed by openbox.
    assert not desktop.find_windows(cls="Shell_TrayWnd", visible=True)

    note = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    assert note.rect[:2] == NOTE_AT
    layout = Layout("normal")
    image = painted_caption(desktop, note, layout)
    SCREENS.mkdir(parents=True, exist_ok=True)
    image.save(SCREENS / "main-note.png")
    for is_left in (True, False):
        outline, body = layout.arrow_pixels(is_left)
        assert all(image.getpixel(p) == SHADOW for p in outline - body), "arrow outline, left=%s" % is_left
        assert all(image.getpixel(p) == NOTE for p in body), "arrow body, left=%s" % is_left
    extent = title_extent(image, layout)
    assert extent is not None, "no page title between the arrows"
    assert abs((extent[0] + extent[1]) / 2 - layout.title_x) <= 4

    editor = desktop.control(note.hwnd, EDITOR_ID)
    desktop.xdo_type("Buy milk", into=editor.hwnd)
    desktop.wait_text(editor.hwnd, "Buy milk")
    desktop.xdo_key("Escape", into=editor.hwnd)
    desktop.wait_gone(note.hwnd)
    wait_until(lambda: stored_texts(desktop).get("Memora_Text0") == "Buy milk",
               message="the page was not saved at Esc")
    exit_program(desktop, process, desktop.wait_main_window())
