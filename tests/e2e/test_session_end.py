"""The end of a session (log-off, shutdown) while notes hold unsaved typing: every word is
stored before the session is let end, even when the program is killed the moment it has
answered."""

import subprocess

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE
from note_ui import (GREEN_CLASS, GREEN_TITLE, editor_of, open_note_by_icon, settings, stored_texts,
                     wait_icons, write_notes)

# Past the default page size of 2048, so that the buffers grow and PageSize with them.
LONG_LINE_COUNT = 45
LONG_LINE = "the quick brown fox jumps over the lazy dog, line %02d"


def end_session(desktop):
    """What log-off and shutdown do: ask every program, then tell them the session ends."""
    return subprocess.run(["wineboot", "--end-session"], env=desktop.env, timeout=120,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def type_into(desktop, note, before, text):
    """Types text (CR for Enter) after the editor's `before`; the editor shows CR LF."""
    desktop.type_text(text, into=editor_of(desktop, note))
    desktop.wait_text(note.hwnd, before + text.replace("\r", "\r\n"), control_id=EDITOR_ID, timeout=30)


def test_typing_in_two_notes_survives_the_end_of_the_session_and_a_kill(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 0}},
                [("Memora_Text0", "main"), ("Memora Green_Text0", "green")])
    process = desktop.start_noterra()
    wait_icons(desktop, [MAIN_TITLE, GREEN_TITLE])
    green = open_note_by_icon(desktop, GREEN_TITLE, GREEN_CLASS)
    type_into(desktop, green, "green", " typed into the green note")
    main = open_note_by_icon(desktop, MAIN_TITLE, MAIN_CLASS)
    long_text = "".join("\r" + LONG_LINE % i for i in range(LONG_LINE_COUNT))
    type_into(desktop, main, "main", long_text)

    assert end_session(desktop) == 0
    process.kill()

    texts = stored_texts(desktop)
    assert texts["Memora Green_Text0"] == "green typed into the green note"
    assert texts["Memora_Text0"] == "main" + long_text.replace("\r", "\xa3")
    assert int(settings(desktop)["memora"]["pagesize"]) > 2048
