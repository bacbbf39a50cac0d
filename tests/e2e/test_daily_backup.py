"""The daily copies of the real program: its first save of the day copies MEMORA.INI and
MEMORA.DAT, as they stood, into NoterraBackup/<today> in the Windows directory, and only the
newest seven complete copies stay."""

import datetime

from harness import EDITOR_ID
from note_ui import editor_of, exit_program, stored_texts, write_notes

STORE_FILES = ("MEMORA.INI", "MEMORA.DAT")
OLD_DAYS = ["2020-01-%02d" % day for day in range(1, 9)]


def test_first_save_of_the_day_copies_the_store_as_it_was_and_keeps_seven_days(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 1, "PosX": 100, "PosY": 100}},
                [("Memora_Text0", "old text")])
    before = {name: desktop.read_file(name) for name in STORE_FILES}
    backups = desktop.windows_dir / "NoterraBackup"
    for day in OLD_DAYS:
        (backups / day).mkdir(parents=True)
        for name in STORE_FILES:
            (backups / day / name).write_bytes(b"an old copy")
    first_day = datetime.date.today().isoformat()

    process, main = desktop.start_main()
    desktop.wait_text(main.hwnd, "old text", control_id=EDITOR_ID)
    editor = editor_of(desktop, main)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text("new text", into=editor)
    desktop.wait_text(main.hwnd, "new text", control_id=EDITOR_ID)
    desktop.keys("escape", into=editor)
    desktop.wait_gone(main.hwnd)
    assert stored_texts(desktop)["Memora_Text0"] == "new text"

    days = sorted(entry.name for entry in backups.iterdir())
    today = days[-1]
    # A test that runs over midnight sees either day.
    assert today in (first_day, datetime.date.today().isoformat())
    assert days == OLD_DAYS[-6:] + [today]
    assert {name: (backups / today / name).read_bytes() for name in STORE_FILES} == before
    exit_program(desktop, process, desktop.wait_main_window())
