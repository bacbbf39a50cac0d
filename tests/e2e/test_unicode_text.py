"""Text in any script, typed as a user types it, is kept: the note shows it after an Esc and
after a restart, the side file holds its plain form as the design makes it and, beside it,
the Unicode record that gives every character back."""

from harness import EDITOR_ID, parse_side_file, wait_until
from note_ui import editor_of, exit_program, write_notes

TYPED_ON_KEYS = " typed"
# Characters beyond the test keymap's reach come in as Unicode input, as a keyboard layout or
# an input method delivers them. (xdotool can type them through X only by remapping a spare
# key for each, and under load Wine now and then reads the key after the mapping went back.)
TYPED_AS_UNICODE = " \u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c\u8a9e \u00a35 5\u20ac \U0001F600"
IDM_OPEN = 201
# Code page 1252, the prefix's: what it cannot hold is "?", the pound is the line-end mark.
PLAIN = b"start typed ?????? ??? \xa35 5\x80 ??"


def stored(desktop):
    return dict(parse_side_file(desktop.read_file("MEMORA.DAT"), raw=True))


def test_text_in_any_script_survives_esc_and_a_restart(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 1}}, [("Memora_Text0", "start")])
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "start", control_id=EDITOR_ID)
    editor = editor_of(desktop, main)
    desktop.xdo_type(TYPED_ON_KEYS, into=editor)
    desktop.type_text(TYPED_AS_UNICODE, into=editor)
    expected = "start" + TYPED_ON_KEYS + TYPED_AS_UNICODE
    desktop.wait_text(main.hwnd, expected, control_id=EDITOR_ID)

    desktop.xdo_key("Escape", into=editor)
    wait_until(lambda: not desktop.window(main.hwnd).visible, 10, message="Esc left the note up")
    pairs = stored(desktop)
    assert pairs[b"Memora_Text0"] == PLAIN
    assert b"Memora_UText0" in pairs

    desktop.command(main.hwnd, IDM_OPEN)
    desktop.wait_text(main.hwnd, expected, control_id=EDITOR_ID)
    exit_program(desktop, process, main)
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, expected, control_id=EDITOR_ID)
    exit_program(desktop, process, main)
