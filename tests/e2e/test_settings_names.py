"""Settings file names as the command line hands them to the real program, and two starts at
once: a name with a blank, which reaches the program in quotes, reads and stores its own files;
of two programs started together exactly one runs.
"""

from harness import EDITOR_ID, MAIN_CLASS, MAIN_TITLE, wait_until
from note_ui import editor_of, exit_program, settings, stored_texts, write_notes

# Pages of words, so the store takes the first start a while to read before its window
# exists.
PAGE_WORDS = 400
SECTIONS = ("Memora", "Memora Green", "Memora Blue", "Memora Red")


def test_a_name_with_a_blank_reads_and_stores_its_own_files(desktop):
    write_notes(desktop, {"Memora": {"ShowStartup": 1}}, [("Memora_Text0", "kept")], name="My notes")
    process = desktop.start_noterra("My notes.INI")
    main = desktop.wait_main_window(visible=True)
    desktop.wait_text(main.hwnd, "kept", control_id=EDITOR_ID)
    desktop.wait_foreground(main.hwnd)
    editor = editor_of(desktop, main)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text("typed", into=editor)
    desktop.wait_text(main.hwnd, "typed", control_id=EDITOR_ID)
    desktop.keys("escape", into=editor)
    desktop.wait_gone(main.hwnd)
    assert stored_texts(desktop, "My notes.DAT") == {"Memora_Text0": "typed"}
    exit_program(desktop, process, main)
    assert settings(desktop, "My notes.INI")["memora"]["pagesize"] != ""
    assert desktop.read_file("MEMORA.INI") is None


def test_of_two_starts_at_once_one_runs(desktop):
    texts = [("%s_Text%d" % (section, page), "%s %d " % (section, page) + "word " * PAGE_WORDS)
             for section in SECTIONS for page in range(10)]
    write_notes(desktop, {"Memora": {"ShowStartup": 1}}, texts)
    first = desktop.start_noterra()
    second = desktop.start_noterra()
    desktop.wait_main_window(visible=True, timeout=30)
    wait_until(lambda: not (first.running and second.running), timeout=30,
               message="both starts are running")
    running, refused = (first, second) if first.running else (second, first)
    assert refused.wait_exit() == 0
    mains = desktop.find_windows(cls=MAIN_CLASS, title=MAIN_TITLE)
    assert len(mains) == 1
    exit_program(desktop, running, mains[0])
    assert stored_texts(desktop) == dict(texts)
