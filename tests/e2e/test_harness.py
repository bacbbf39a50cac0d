"""The harness itself, on the bare window of bench/bare_window: the desktop it promises exists,
and both input paths reach an edit control whose text the probe reads back."""

from harness import exe_path

BARE_CLASS = "BareWindowClass"
EDIT_ID = 100
DESKTOP_COLOUR = (0x25, 0x6F, 0x95)


def start_bare(desktop):
    desktop.start_exe(exe_path("bare_window"))
    window = desktop.wait_window(cls=BARE_CLASS, visible=True)
    desktop.set_foreground(window.hwnd)
    return window


def test_desktop_has_its_taskbar_and_colours(desktop):
    taskbar = desktop.wait_window(cls="Shell_TrayWnd", visible=True)
    assert taskbar.rect == (0, 748, 1024, 768)
    image = desktop.screenshot()
    assert image.size == (1024, 768)
    assert image.getpixel((600, 400)) == DESKTOP_COLOUR


def test_sendinput_and_xdotool_reach_the_focused_editor(desktop):
    window = start_bare(desktop)
    editor = desktop.control(window.hwnd, EDIT_ID)
    desktop.click(*editor.center)
    desktop.type_text("Grüße €", into=editor.hwnd)
    desktop.wait_text(editor.hwnd, "Grüße €")
    desktop.xdo_type("ok", into=editor.hwnd)
    desktop.xdo_key("Return", into=editor.hwnd)
    desktop.keys("shift+a", into=editor.hwnd)
    desktop.wait_text(editor.hwnd, "Grüße €ok\r\nA")
