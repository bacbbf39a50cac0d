"""Printing through the real spooler: the program's print dialog, a PDF queue, the text read
back from the PDF and the job as the spooler lists it.

The PDF queue comes from scripts/cups_setup.sh (run by scripts/test.sh on a throwaway machine);
where it is missing these tests report skipped. The no-printer test needs no queue: it hides
the spooler from the program instead.
"""

import getpass
import itertools
import os
import pathlib
import re
import subprocess

import pytest

from harness import EDITOR_ID, MENU, REPO, WM_CLOSE, WM_COMMAND, side_file, wait_until
from note_ui import editor_of, stored_texts

IDM_PRINT = 208
IDM_EXIT = 205
IDOK = 1
BM_CLICK = 0x00F5
BM_GETCHECK = 0x00F0
UDM_SETPOS32 = 0x0400 + 113
DIALOG_CLASS = "#32770"
DIALOG_TITLE = "Print"
# Controls of the system's print dialog.
RAD_ALL = 0x420
RAD_PAGES = 0x422
EDT_FROM = 0x480
EDT_TO = 0x481
EDT_COPIES = 0x482
UPDOWN_CLASS = "msctls_updown32"
JOB_NAME = "Noterra!"
JOB_FILE = re.compile(r"-job_(\d+)\.pdf$")
_markers = itertools.count(1)


@pytest.fixture(scope="module")
def spooler():
    """The PDF queue's output folder; skips when the machine has no queue set up for tests."""
    result = subprocess.run([str(REPO / "scripts/cups_setup.sh"), "--check"],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        pytest.skip("no PDF print queue: %s" % result.stderr.strip())
    values = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
    return Spooler(values["NOTERRA_PRINT_QUEUE"], pathlib.Path(values["NOTERRA_PDF_DIR"]))


class Spooler:
    def __init__(self, queue, folder):
        self.queue = queue
        self.folder = folder

    def job_files(self):
        jobs = {}
        for path in self.folder.glob("*.pdf"):
            match = JOB_FILE.search(path.name)
            if match:
                jobs[int(match.group(1))] = path
        return jobs

    def completed_jobs(self, tmp_path):
        """{job id: {attribute: value}} for the queue's completed jobs."""
        request = tmp_path / "get-jobs.test"
        request.write_text(
            "{\n"
            "  OPERATION Get-Jobs\n"
            "  GROUP operation-attributes-tag\n"
            "  ATTR charset attributes-charset utf-8\n"
            "  ATTR naturalLanguage attributes-natural-language en\n"
            "  ATTR uri printer-uri $uri\n"
            "  ATTR name requesting-user-name %s\n"
            "  ATTR keyword which-jobs completed\n"
            "  ATTR keyword requested-attributes job-id,job-name,copies\n"
            "  STATUS successful-ok\n"
            "}\n" % getpass.getuser())
        result = subprocess.run(["ipptool", "-tv", "ipp://localhost/printers/%s" % self.queue, str(request)],
                                capture_output=True, text=True, timeout=30)
        jobs = {}
        current = {}
        for line in result.stdout.splitlines():
            line = line.strip()
            if line == "-- separator --":
                current = {}
                continue
            match = re.match(r"(job-id|job-name|copies) \([^)]*\) = (.*)$", line)
            if match:
                current[match.group(1)] = match.group(2)
                if "job-id" in current:
                    jobs[int(current["job-id"])] = current
        return jobs


def pdf_lines(path):
    """The PDF's text, one entry per non-empty line; the rule character reads back as a soft
    hyphen from the printer's font."""
    text = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True,
                          check=True, timeout=30).stdout
    text = text.replace("\u00ad", "-")
    return [line.rstrip() for line in text.splitlines() if line.strip()]


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=True,
                          timeout=30).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def printed_job(spooler, tmp_path, before, marker, timeout=30):
    """The new completed job whose PDF holds the marker: (job attributes, PDF path)."""
    def find():
        jobs = spooler.completed_jobs(tmp_path)
        for job_id, path in spooler.job_files().items():
            if job_id in before or job_id not in jobs:
                continue
            if path.stat().st_size and any(marker in line for line in pdf_lines(path)):
                return jobs[job_id], path
        return None
    return wait_until(find, timeout=timeout, interval=0.2,
                      message="no completed print job with %r within %d s" % (marker, timeout))


def new_marker():
    """A text no other print carries: the spooler is the machine's, shared with any other test
    run beside this one, and the closing letter keeps "mark1" from matching inside "mark10"."""
    return "mark%dx%dx" % (os.getpid(), next(_markers))


def start_with(desktop, ini, pages):
    desktop.put_file("MEMORA.INI", ini)
    desktop.put_file("MEMORA.DAT", side_file(pages))
    process = desktop.start_noterra()
    main = desktop.wait_main_window(visible=True)
    return process, main


def type_over(desktop, note, text):
    desktop.set_foreground(note.hwnd)
    editor = editor_of(desktop, note)
    desktop.keys("ctrl+a", into=editor)
    desktop.type_text(text, into=editor)
    desktop.wait_text(note.hwnd, text, control_id=EDITOR_ID)


def open_print_dialog(desktop, note):
    desktop.command(note.hwnd, IDM_PRINT)
    return desktop.wait_window(cls=DIALOG_CLASS, title=DIALOG_TITLE, visible=True)


def confirm(desktop, dialog):
    desktop.post(dialog.hwnd, WM_COMMAND, IDOK)
    desktop.wait_gone(dialog.hwnd)


def exit_program(desktop, process, main):
    desktop.post(main.hwnd, WM_COMMAND, IDM_EXIT)
    assert process.wait_exit(timeout=15) == 0


def test_confirmed_dialog_prints_the_shown_page_with_its_typing(desktop, spooler, tmp_path):
    marker = new_marker()
    process, main = start_with(desktop, "[Memora]\r\nShowStartup=1\r\n",
                               [("Memora_Text0", "saved text"), ("Memora_Text1", "second page")])
    desktop.wait_text(main.hwnd, "saved text", control_id=EDITOR_ID)
    type_over(desktop, main, "typed " + marker)
    # The pause after typing stores the page by itself; printing must write nothing more.
    wait_until(lambda: stored_texts(desktop).get("Memora_Text0") == "typed " + marker, 20,
               message="the typing was never stored")
    ini_before = desktop.read_file("MEMORA.INI")
    dat_before = desktop.read_file("MEMORA.DAT")
    before = set(spooler.job_files())

    dialog = open_print_dialog(desktop, main)
    assert dialog.owner == main.hwnd
    assert desktop.send(desktop.control(dialog.hwnd, RAD_PAGES).hwnd, BM_GETCHECK) == 1
    assert desktop.text(dialog.hwnd, EDT_FROM) == "1"
    assert desktop.text(dialog.hwnd, EDT_TO) == "1"
    confirm(desktop, dialog)

    job, pdf = printed_job(spooler, tmp_path, before, marker)
    assert pdf_lines(pdf) == ["Memora", "======", "Page 1 :", "--------", "typed " + marker]
    assert job["job-name"] == JOB_NAME
    assert pdf_pages(pdf) == 1
    # Printing saves nothing, and leaves the typing in the editor.
    assert desktop.read_file("MEMORA.INI") == ini_before
    assert desktop.read_file("MEMORA.DAT") == dat_before
    assert desktop.text(main.hwnd, EDITOR_ID) == "typed " + marker
    exit_program(desktop, process, main)


def test_all_prints_every_non_blank_page_in_order(desktop, spooler, tmp_path):
    marker = new_marker()
    ini = "[Memora]\r\nShowStartup=1\r\nTitle2=Spaces only\r\nTitle4=Shopping\r\n"
    process, main = start_with(desktop, ini, [
        ("Memora_Text9", "last"),
        ("Memora_Text0", "first " + marker),
        ("Memora_Text2", "   \xa3  \xa3"),
        ("Memora_Text4", "milk\xa3bread"),
    ])
    desktop.wait_text(main.hwnd, "first " + marker, control_id=EDITOR_ID)
    before = set(spooler.job_files())

    dialog = open_print_dialog(desktop, main)
    all_choice = desktop.control(dialog.hwnd, RAD_ALL)
    desktop.send(all_choice.hwnd, BM_CLICK)
    wait_until(lambda: desktop.send(all_choice.hwnd, BM_GETCHECK) == 1, timeout=5)
    confirm(desktop, dialog)

    job, pdf = printed_job(spooler, tmp_path, before, marker)
    assert pdf_lines(pdf) == [
        "Memora", "======",
        "Page 1 :", "--------", "first " + marker,
        "Shopping :", "----------", "milk", "bread",
        "Page 10 :", "---------", "last",
    ]
    assert job["job-name"] == JOB_NAME
    exit_program(desktop, process, main)


def test_several_copies_asked_print_one(desktop, spooler, tmp_path):
    marker = new_marker()
    process, main = start_with(desktop, "[Memora]\r\nShowStartup=1\r\n", [("Memora_Text0", marker)])
    desktop.wait_text(main.hwnd, marker, control_id=EDITOR_ID)
    before = set(spooler.job_files())

    dialog = open_print_dialog(desktop, main)
    spinner = next(c for c in desktop.children(dialog.hwnd) if c.cls.lower() == UPDOWN_CLASS)
    desktop.send(spinner.hwnd, UDM_SETPOS32, 0, 3)
    desktop.wait_text(dialog.hwnd, "3", control_id=EDT_COPIES)
    confirm(desktop, dialog)

    job, pdf = printed_job(spooler, tmp_path, before, marker)
    assert job.get("copies", "1") == "1"
    assert pdf_pages(pdf) == 1
    assert pdf_lines(pdf) == ["Memora", "======", "Page 1 :", "--------", marker]
    # No second job follows: once the queue is idle, this print's text is in one job alone.
    # (A PDF of an earlier test may still land meanwhile; it carries another marker.)
    wait_until(lambda: not subprocess.run(["lpstat", "-o", spooler.queue], capture_output=True,
                                          text=True, timeout=30).stdout.strip(),
               timeout=30, interval=0.2, message="print queue never became idle")
    holding = [job_id for job_id, path in spooler.job_files().items()
               if job_id not in before and path.stat().st_size
               and any(marker in line for line in pdf_lines(path))]
    assert holding == [int(JOB_FILE.search(pdf.name).group(1))]
    exit_program(desktop, process, main)


def test_one_tray_menu_prints_the_active_note(desktop, spooler, tmp_path):
    marker = new_marker()
    process, main = start_with(desktop, "[Memora]\r\nShowStartup=1\r\nOneTray=1\r\n",
                               [("Memora_Text0", "main note"), ("Memora Green_Text0", "green " + marker)])
    green = desktop.wait_window(title="Noterra Green", visible=True)
    desktop.wait_text(green.hwnd, "green " + marker, control_id=EDITOR_ID)
    icons = wait_until(lambda: desktop.tray_icons(), timeout=10)
    assert len(icons) == 1
    desktop.post(main.hwnd, WM_CLOSE)
    desktop.wait_gone(main.hwnd)
    desktop.set_foreground(green.hwnd)
    before = set(spooler.job_files())

    desktop.click_icon(icons[0], button="right")
    desktop.wait_window(cls="#32768", visible=True)
    # Open, New, Print.
    desktop.keys("down", "down", "down", "return", into=MENU)
    dialog = desktop.wait_window(cls=DIALOG_CLASS, title=DIALOG_TITLE, visible=True)
    confirm(desktop, dialog)

    _, pdf = printed_job(spooler, tmp_path, before, marker)
    assert pdf_lines(pdf) == ["Memora Green", "============", "Page 1 :", "--------", "green " + marker]
    assert process.running


def test_without_a_printer_the_command_ends_silently(desktop):
    # The program sees the spooler's queues when it starts; an unreachable spooler gives none.
    desktop.env["CUPS_SERVER"] = "/nonexistent/noterra-cups.sock"
    process, main = start_with(desktop, "[Memora]\r\nShowStartup=1\r\n", [("Memora_Text0", "text")])
    ini_before = desktop.read_file("MEMORA.INI")

    desktop.command(main.hwnd, IDM_PRINT)
    # The system's own notice that no printer is installed comes first; the command adds none.
    notice = desktop.wait_window(cls=DIALOG_CLASS, title=DIALOG_TITLE, visible=True)
    desktop.post(notice.hwnd, WM_COMMAND, IDOK)
    desktop.wait_gone(notice.hwnd)
    wait_until(lambda: desktop.window(main.hwnd).enabled, timeout=10)
    assert not desktop.find_windows(cls=DIALOG_CLASS, visible=True)
    assert process.running
    assert desktop.read_file("MEMORA.INI") == ini_before
    exit_program(desktop, process, main)


def test_text_longer_than_the_sheet_is_cut_at_its_bottom(desktop, spooler, tmp_path):
    marker = new_marker()
    lines = ["%s line %d" % (marker, n) for n in range(1, 401)]
    process, main = start_with(desktop, "[Memora]\r\nShowStartup=1\r\nPageSize=16384\r\n",
                               [("Memora_Text0", "\xa3".join(lines))])
    desktop.wait_text(main.hwnd, "\r\n".join(lines), control_id=EDITOR_ID)
    before = set(spooler.job_files())

    confirm(desktop, open_print_dialog(desktop, main))

    _, pdf = printed_job(spooler, tmp_path, before, marker)
    printed = pdf_lines(pdf)
    assert pdf_pages(pdf) == 1
    assert printed[:5] == ["Memora", "======", "Page 1 :", "--------", lines[0]]
    assert lines[-1] not in printed
    assert printed[4:] == lines[:len(printed) - 4]
    exit_program(desktop, process, main)
