"""Date-tag reminders through the real program: the start-up alarm, its notice, the done mark
written to the side file, and which tags fire on which start.

Dates are relative to the real clock: @01/01/100 (1 January 2000) is always due, @01/01/200
(2100) never is while these tests live.
"""

import harness
from harness import side_file, wait_until
from note_ui import exit_program

SETTINGS = "MEMORA.INI"
SIDE = "MEMORA.DAT"
DIALOG_CLASS = "#32770"
ALARM_CAPTION = "Alarm"
ALARM_TEXT = "Alarm warning is reached !"
BLUE_CLASS = "MemoraClassB"
BLUE_TITLE = "Noterra Blue"
IDOK = 1


def pairs_of(data):
    return dict(harness.parse_side_file(data))


def alarm_box(desktop, timeout=15):
    return desktop.wait_window(cls=DIALOG_CLASS, title=ALARM_CAPTION, visible=True, timeout=timeout)


def dismiss(desktop, box):
    desktop.post(box.hwnd, harness.WM_COMMAND, IDOK)
    desktop.wait_gone(box.hwnd)


def editor_text(desktop, window):
    return desktop.text(window.hwnd, harness.EDITOR_ID)


def started_quietly(desktop):
    """Start the program on a store in which nothing may fire; returns (process, main note)
    once its notes are up. The scan runs before any note exists, so by then a firing would
    already show in the side file and as a notice."""
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    assert not desktop.find_windows(cls=DIALOG_CLASS, title=ALARM_CAPTION)
    return process, main


def test_blue_note_comes_up_at_its_tag_under_the_notice(desktop):
    desktop.put_file(SIDE, side_file([("Memora_Text0", "main note"),
                                      ("Memora Blue_Text4", "@01/01/100 see the dentist")]))
    before = desktop.read_file(SIDE)
    process = desktop.start_noterra()

    box = alarm_box(desktop)
    blue = desktop.wait_window(cls=BLUE_CLASS, title=BLUE_TITLE, visible=True)
    assert box.owner == blue.hwnd
    assert ALARM_TEXT in [child.title for child in desktop.children(box.hwnd)]
    assert editor_text(desktop, blue) == "#01/01/100 see the dentist"

    after = desktop.read_file(SIDE)
    assert len(after) == len(before)
    changed = [i for i in range(len(before)) if before[i] != after[i]]
    assert len(changed) == 1
    assert (before[changed[0]], after[changed[0]]) == (ord("@"), ord("#"))

    dismiss(desktop, box)
    exit_program(desktop, process, desktop.wait_main_window())
    saved = desktop.read_file(SIDE)
    assert pairs_of(saved)["Memora Blue_Text4"] == "#01/01/100 see the dentist"
    blue_section = harness.parse_ini(desktop.read_file(SETTINGS))["memora blue"]
    assert (blue_section["page"], blue_section["title4"]) == ("4", "Page 5")

    # A restart finds the tag done: the blue note, whose first page is blank, stays away.
    process, main = started_quietly(desktop)
    assert not desktop.find_windows(cls=BLUE_CLASS, title=BLUE_TITLE)
    assert desktop.read_file(SIDE) == saved
    exit_program(desktop, process, main)


def test_two_due_tags_fire_on_successive_starts(desktop):
    desktop.put_file(SIDE, side_file([("Memora_Text0", "first page"),
                                      ("Memora_Text3", "@01/01/100 first"),
                                      ("Memora_Text6", "@01/01/100 second")]))
    for fired, waiting in (("Memora_Text3", "Memora_Text6"), ("Memora_Text6", None)):
        process = desktop.start_noterra()
        box = alarm_box(desktop)
        main = desktop.wait_main_window(visible=True)
        assert box.owner == main.hwnd
        stored = pairs_of(desktop.read_file(SIDE))
        assert stored[fired].startswith("#01/01/100")
        wait_until(lambda: editor_text(desktop, main) == stored[fired],
                   message="main note not at the fired page")
        if waiting:
            assert stored[waiting].startswith("@01/01/100")
        dismiss(desktop, box)
        exit_program(desktop, process, main)

    process, main = started_quietly(desktop)
    assert editor_text(desktop, main) == "first page"
    exit_program(desktop, process, main)


def test_tags_not_yet_due_and_malformed_tags_never_fire(desktop):
    pairs = [("Memora_Text0", "plain @01/01/200 not yet"),
             ("Memora_Text2", "@5/12/96 @25-12-96 @25/12/9"),
             ("Memora Green_Text0", "green @12/25/200 month 25, @25/12/9"),
             ("Memora Red_Text7", "@01.01/200 also not yet")]
    desktop.put_file(SIDE, side_file(pairs))
    before = desktop.read_file(SIDE)
    process, main = started_quietly(desktop)
    desktop.wait_window(cls="MemoraClassV", title="Noterra Green", visible=True)
    assert desktop.read_file(SIDE) == before
    assert editor_text(desktop, main) == "plain @01/01/200 not yet"
    exit_program(desktop, process, main)
    assert pairs_of(desktop.read_file(SIDE)) == dict(pairs)
