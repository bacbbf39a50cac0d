#!/usr/bin/env python3
"""The program's figures at five page lengths, each beside its floor measured in the same run:
four notes of ten pages of N characters each as the editor holds them (lines of words, 100
characters with their CR LF), at N = 2 KiB, 30,000, 256 KiB, 1 MiB and 4 MiB - 64 KiB (a
store of ~160 MiB).

The floor is bench/floor_notes: it reads both files once, whole, and shows four windows
shaped as the notes, each EDIT created empty with the note's style and font and filled by one
WM_SETTEXT. Per figure:

  start-up     launch until all four notes are visible and the queue is first idle
               (the probe inside the prefix), program against floor_notes
  memory       VmRSS and RssAnon once shown; the target is the floor plus twice the page.
               At 2 KiB floor_notes is also launched apart to add a notification-area icon
               for each note through the shell's library, as the program does: what that
               keeps resident and costs is set beside every size
  page step    the right arrow of the main note's caption (the page saved, the next one
               shown), against floor_notes' step: the editor read back, the side file read
               whole and written with that page replaced through a temporary file, flush
               and rename, the title key written, the next page put into the editor; the
               table also sets it beside that step and the synthetic click with which the
               program places the caret after each step, timed in floor_notes alone. Timed
               twice: on the page start-up showed, untouched (the program writes no side
               file for a page the store holds as its editor does), and on the next page just
               after one key typed into it, on both sides
  keystroke    one WM_CHAR into the main note's editor with the caret where the program puts
               it, until the editor has taken it (keys 20 ms apart), against floor_notes'
               editor holding the same page
  one save     Esc on the main note (its settings and page stored, the note hidden), against
               the keys one Esc writes, each once, and the side file written through a
               temporary file, flush and rename, plus hiding one of floor_notes' windows
  Exit         until the process is gone, with a key just typed into the green note, so that
               Exit has a page to write (one the Esc stored is not written again), against
               the keys Exit writes, each once, the side file written once, and
               floor_notes' own exit

and at 2 KiB the start-up of the main note alone with pages of that length (the coloured
notes left out of the store) until it is visible and until idle, against the bare window
(bench/bare_window), one window against one: its EDIT empty, given the same page, and given
the page with a notification-area icon added once shown, as the note adds its own.

On both sides the timed save comes shortly after an untimed replace of the side file with
its own bytes, and the Exit shortly after the save. This machine's kernel hands memory that
stays free for about two seconds back to the host it runs under, and a file written into
such memory costs about ten times one written into memory a replaced file has just left
(94 against 8 ms for 40 MiB, natively too); without this, the figures would tell how long
ago each side last freed memory, not what each save does. The floor's writes replace the store's own files with the same
bytes, as the program's saves replace them. Figures are medians of the rounds; program and floor alternate
which goes first. Every round starts from the same store; the prefix lives in /tmp and goes
at the end.

    bench/all.sh --sizes [--rounds N] [--size N ...] [--json FILE]   (builds first)
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import wine_bench  # noqa: E402
from wine_bench import NOTES, PAGES, agent, harness  # noqa: E402
import all as all_bench  # noqa: E402

KIB = 1024
MIB = 1024 * 1024
SIZES = ((2 * KIB, "2 KiB"), (30000, "30,000"), (256 * KIB, "256 KiB"), (MIB, "1 MiB"),
         (4 * MIB - 64 * KIB, "4 MiB-64 KiB"))
# Short pages spread more from launch to launch and cost little: more rounds there.
ROUNDS = {2 * KIB: 15, 30000: 7, 256 * KIB: 5, MIB: 3, 4 * MIB - 64 * KIB: 3}
LINE = 100
IDM_EXIT = 205
WM_CLOSE = 0x0010
RIGHT_ARROW = (115, 12)       # the main note's right page arrow, in window coordinates
FLOOR = ("FloorNoteClass", ("Floor", "Floor Green", "Floor Blue", "Floor Red"))
FLOOR_STEP = 1001
FLOOR_EDITOR_STEP = 1002
FLOOR_HIDE = 1003
FLOOR_CARET_CLICK = 1004
FLOOR_TRAY_ICONS = 1005
KEYS = 15
KEY_PAUSE_MS = 20
TARGETS = {"start-up": 1.2, "page step": 1.1, "typed step": 1.1, "keystroke": 1.1, "one save": 1.3,
           "Exit": 1.2}
BARE_TARGET = 1.1


def page_text(note, page, chars):
    """A page of `chars` characters in edit form: lines of words, LINE characters with their
    CR LF, each wider than a note, so the editor wraps it at a word break."""
    words = "note %d page %d: the quick brown fox jumps over the lazy dog; " % (note, page)
    line = (words * 2)[:LINE - 2] + "\r\n"
    text = (line * (chars // LINE + 1))[:chars]
    if text.endswith("\r"):
        text = text[:-1] + "x"
    return text


def store(chars):
    pairs = [("%s_Text%d" % (section, page), wine_bench.stored_form(page_text(index, page, chars)))
             for index, (section, _, _) in enumerate(NOTES) for page in range(PAGES)]
    return wine_bench.full_settings(), harness.side_file(pairs)


def floor_path():
    value = os.environ.get("NOTERRA_FLOOR_NOTES")
    return pathlib.Path(value) if value else harness.REPO / "build" / "win" / "floor_notes.exe"


class Prefix:
    """The desktop and the store files of one size, put back as they were before each round."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.settings = b""
        self.side_path = desktop.windows_dir / "STORE.DAT"

    def load(self, chars):
        self.settings, side = store(chars)
        self.side_path.write_bytes(side)
        return len(side)

    def reset(self):
        wdir = self.desktop.windows_dir
        for name in ("MEMORA.$$$", "MEMORA.BAD"):
            path = wdir / name
            if path.exists():
                path.unlink()
        self.desktop.put_file("MEMORA.INI", self.settings)
        shutil.copyfile(self.side_path, wdir / "MEMORA.DAT")
        # Today's copy is there already, as it is after a day's first save: every round's
        # saves are then the same, and none copies 160 MiB first.
        day = wdir / "NoterraBackup" / time.strftime("%Y-%m-%d")
        day.mkdir(parents=True, exist_ok=True)
        for name in ("MEMORA.INI", "MEMORA.DAT"):
            (day / name).write_bytes(b"")
        # The copy just made would otherwise be written back to the disk while a later save
        # flushes its own file, and slow whichever save that falls on.
        os.sync()


def limits(chars):
    """Milliseconds a launch or an exit may take at this page length, generously."""
    return 30000 + chars // 100


def launch_all(desktop, exe, windows, limit_ms):
    out = agent(desktop, "launch-all", limit_ms, exe, *[part for pair in windows for part in pair],
                timeout=limit_ms / 1000 + 30)
    return json.loads(out)


def make_active(desktop, hwnd):
    """Untimed, before a step: the window the step acts on is the active one, its editor
    focused, as a note a user pages through is. Start-up leaves the last note shown active,
    and a click into another note would time its activation (both captions repainted, the
    focus moved) with the step; the floor's step, a command, would not."""
    desktop.set_foreground(hwnd)
    harness.wait_until(lambda: desktop.state()["active"] == hwnd, timeout=10,
                       message="window %d did not become active" % hwnd)
    desktop.send(hwnd, 0)   # a round trip: whatever the activation sent has been handled


def run_steps(desktop, lines, timeout):
    script = tempfile.NamedTemporaryFile("w", suffix=".txt", dir="/tmp", delete=False)
    script.write("".join(line + "\n" for line in lines))
    script.close()
    try:
        out = agent(desktop, "run", wine_bench.windows_path(script.name), timeout=timeout)
    finally:
        os.unlink(script.name)
    return float(re.search(r"done ([\d.]+)", out).group(1))


def type_keys(desktop, hwnd, timeout):
    keys = json.loads(agent(desktop, "timed-keys", hwnd, KEYS, KEY_PAUSE_MS, timeout=timeout))
    return statistics.median(keys)


def wait_pid_gone(desktop, exe_name, pid):
    harness.wait_until(lambda: pid not in wine_bench.unix_pids(desktop, exe_name), timeout=30,
                       message="%s did not leave" % exe_name)


# The two programs a round launches: path, Unix process name, the windows it shows, and the
# message and wParam that end it.
def program_launch(notes=NOTES):
    return (harness.exe_path("noterra"), "NOTERRA.EXE", [(cls, title) for _, cls, title in notes],
            harness.WM_COMMAND, IDM_EXIT)


def floor_launch():
    return (floor_path(), "floor_notes.exe", [(FLOOR[0], title) for title in FLOOR[1]], WM_CLOSE, 0)


def start_notes(desktop, launch, limit):
    """Launches until every window named is visible and the queue idle: the probe's record
    and the Unix pid, whose memory can then be read."""
    exe, exe_name, windows, _, _ = launch
    before = wine_bench.unix_pids(desktop, exe_name)
    start = launch_all(desktop, exe, windows, limit)
    return start, all_bench.new_pid(desktop, exe_name, before)


def end_notes(desktop, launch, start, pid, limit):
    """Ends the program from its first window; the ms until its process is gone."""
    _, exe_name, _, message, wparam = launch
    ms = float(agent(desktop, "post-wait", start["hwnds"][0], message, wparam, start["pid"], limit,
                     timeout=limit / 1000 + 30))
    wait_pid_gone(desktop, exe_name, pid)
    return ms


def write_floor(desktop, listing):
    """The probe's write-floor of the store's own files, as the program's saves replace them:
    a disk that has to find room for a file beside the one it will replace is slower than one
    that reuses the room a replaced file left, and that must not fall on one side only."""
    return float(agent(desktop, "write-floor", wine_bench.windows_path(listing),
                       wine_bench.windows_path(desktop.windows_dir / "MEMORA.DAT"), "MEMORA.INI",
                       timeout=300))


def program_round(prefix, chars, keys):
    desktop = prefix.desktop
    prefix.reset()
    limit = limits(chars)
    launch = program_launch()
    start, pid = start_notes(desktop, launch, limit)
    memory = wine_bench.memory_kib(pid)
    main = start["hwnds"][0]
    make_active(desktop, main)
    step = run_steps(desktop, ["click %d %d %d" % (main, RIGHT_ARROW[0], RIGHT_ARROW[1])], limit / 1000)
    # A page the user has just typed into is one the step must write.
    agent(desktop, "timed-keys", main, 1, 0, timeout=limit / 1000)
    typed_step = run_steps(desktop, ["click %d %d %d" % (main, RIGHT_ARROW[0], RIGHT_ARROW[1])], limit / 1000)
    write_floor(desktop, keys["none"])
    key = type_keys(desktop, main, limit / 1000)
    save = run_steps(desktop, ["close %d" % main], limit / 1000)
    # Well inside the idle save's pause, so that the page is Exit's to write.
    agent(desktop, "timed-keys", start["hwnds"][1], 1, 0, timeout=limit / 1000)
    exit_ms = end_notes(desktop, launch, start, pid, limit)
    return {"start-up": start["idle_ms"], "visible": start["visible_ms"], "main visible": start["first_visible_ms"],
            "VmRSS": memory["VmRSS"] / KIB, "RssAnon": memory["RssAnon"] / KIB,
            "page step": step, "typed step": typed_step, "keystroke": key, "one save": save,
            "Exit": exit_ms}


def floor_round(prefix, chars, keys):
    desktop = prefix.desktop
    prefix.reset()
    limit = limits(chars)
    launch = floor_launch()
    start, pid = start_notes(desktop, launch, limit)
    memory = wine_bench.memory_kib(pid)
    main = start["hwnds"][0]
    make_active(desktop, main)
    step = run_steps(desktop, ["command %d %d" % (main, FLOOR_STEP)], limit / 1000)
    agent(desktop, "timed-keys", main, 1, 0, timeout=limit / 1000)
    typed_step = run_steps(desktop, ["command %d %d" % (main, FLOOR_STEP)], limit / 1000)
    editor_step = run_steps(desktop, ["command %d %d" % (main, FLOOR_EDITOR_STEP)], limit / 1000)
    caret_click = run_steps(desktop, ["command %d %d" % (main, FLOOR_CARET_CLICK)], limit / 1000)
    write_floor(desktop, keys["none"])
    key = type_keys(desktop, main, limit / 1000)
    # The settings file stands as the program's does at each: its Esc finds the title its
    # step wrote, its Exit the keys its Esc wrote.
    save_writes = write_floor(desktop, keys["esc"])
    hide = run_steps(desktop, ["command %d %d" % (main, FLOOR_HIDE)], limit / 1000)
    exit_writes = write_floor(desktop, keys["exit"])
    own_exit = end_notes(desktop, launch, start, pid, limit)
    return {"start-up": start["idle_ms"], "visible": start["visible_ms"], "main visible": start["first_visible_ms"],
            "VmRSS": memory["VmRSS"] / KIB, "RssAnon": memory["RssAnon"] / KIB,
            "page step": step, "typed step": typed_step, "editor step": editor_step, "caret click": caret_click, "keystroke": key,
            "one save": save_writes + hide, "save writes": save_writes, "hide": hide,
            "Exit": exit_writes + own_exit, "exit writes": exit_writes, "own exit": own_exit}


def icons_round(prefix, chars):
    """floor_notes launched apart, to add the notes' four tray icons once shown: what that
    costs and keeps resident. Done in a launch of its own, as a process that has loaded the
    shell's library hides and exits more slowly, which is no part of the floor's other
    figures."""
    desktop = prefix.desktop
    prefix.reset()
    limit = limits(chars)
    launch = floor_launch()
    start, pid = start_notes(desktop, launch, limit)
    without = wine_bench.memory_kib(pid)
    add_icons = run_steps(desktop, ["command %d %d" % (start["hwnds"][0], FLOOR_TRAY_ICONS)], limit / 1000)
    with_icons = wine_bench.memory_kib(pid)
    end_notes(desktop, launch, start, pid, limit)
    return {"add icons": add_icons, "icons VmRSS": (with_icons["VmRSS"] - without["VmRSS"]) / KIB}


def alone_round(prefix, chars):
    """The main note alone with pages of `chars`, as it is set against the bare window's one
    window: the coloured notes' sections and pages are left out, so they stay down."""
    desktop = prefix.desktop
    prefix.reset()
    section = NOTES[0][0]
    ini = wine_bench.full_settings()
    ini = ini[:ini.index(("[%s]" % NOTES[1][0]).encode())]
    pairs = [("%s_Text%d" % (section, page), wine_bench.stored_form(page_text(0, page, chars)))
             for page in range(PAGES)]
    desktop.put_file("MEMORA.INI", ini)
    desktop.put_file("MEMORA.DAT", harness.side_file(pairs))
    limit = limits(chars)
    launch = program_launch(NOTES[:1])
    start, pid = start_notes(desktop, launch, limit)
    end_notes(desktop, launch, start, pid, limit)
    return {"visible": start["first_visible_ms"], "idle": start["idle_ms"]}


def bare_round(desktop, page=None, icon=False):
    """The bare window, its EDIT empty or, with `page`, given that file's text; with `icon`
    it also adds a notification-area icon once shown, as the note does."""
    before = wine_bench.unix_pids(desktop, "bare_window.exe")
    args = (["--tray-icon"] if icon else []) + ([wine_bench.windows_path(page)] if page is not None else [])
    record = json.loads(agent(desktop, "launch", all_bench.LAUNCH_LIMIT_MS, all_bench.BARE[0], all_bench.BARE[1],
                              harness.exe_path("bare_window"), *args))
    pid = all_bench.new_pid(desktop, "bare_window.exe", before)
    all_bench.close_and_wait(desktop, record["hwnd"], record["pid"], WM_CLOSE, 0)
    wait_pid_gone(desktop, "bare_window.exe", pid)
    return {"visible": record["visible_ms"], "idle": record["idle_ms"]}


def traced_keys(prefix, run_dir):
    """The keys one Esc and one Exit write, each once with its last value, from a run traced by
    Wine on the 2 KiB store, as section<TAB>key<TAB>value listings for the probe."""
    desktop = prefix.desktop
    prefix.load(2 * KIB)
    prefix.reset()
    trace = run_dir / "profile-trace.txt"
    env = dict(desktop.env, WINEDEBUG="+profile")
    with open(trace, "wb") as err:
        process = subprocess.Popen(["wine", str(harness.exe_path("noterra"))], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        windows = [desktop.wait_window(cls=cls, title=title, visible=True, timeout=30) for _, cls, title in NOTES]
        marks = [trace.stat().st_size]
        run_steps(desktop, ["close %d" % windows[0].hwnd], 60)
        marks.append(trace.stat().st_size)
        desktop.post(windows[0].hwnd, harness.WM_COMMAND, IDM_EXIT)
        process.wait(timeout=60)
    data = trace.read_bytes().decode("utf-8", errors="replace")
    listings = {}
    for name, (begin, end) in (("esc", (marks[0], marks[1])), ("exit", (marks[1], len(data)))):
        keys = {}
        for line in data[begin:end].splitlines():
            match = all_bench.WRITE_CALL.search(line)
            if match and match.group(3) is not None:
                keys[(all_bench.unescape(match.group(1)), all_bench.unescape(match.group(2)))] = \
                    all_bench.unescape(match.group(3))
        listing = run_dir / ("%s-keys.txt" % name)
        listing.write_bytes("".join("%s\t%s\t%s\n" % (s, k, v) for (s, k), v in keys.items()).encode("cp1252"))
        listings[name] = listing
        listings[name + " count"] = len(keys)
    trace.unlink()
    listings["none"] = run_dir / "no-keys.txt"
    listings["none"].write_bytes(b"")
    return listings


def restart_desktop(desktop):
    """A fresh virtual desktop on the same prefix. Wine's taskbar keeps something of every
    notification-area icon it was ever given (a tooltip tool each, icon gone or not), and
    with each one it keeps, a window's hide and a process's exit take longer: 48 of them
    made floor_notes' hide four times as slow. Every round starts with none."""
    desktop.restart()


def measure_size(prefix, chars, rounds, keys, with_bare):
    side_bytes = prefix.load(chars)
    samples = {"program": [], "floor": [], "bare": [], "alone": [], "bare page": [], "bare page icon": [],
               "icons": []}
    page_file = prefix.desktop.windows_dir / "BAREPAGE.TXT"
    page_file.write_bytes(page_text(0, 0, chars).encode("cp1252"))
    for run in range(rounds):
        restart_desktop(prefix.desktop)
        order = ["program", "floor"] if run % 2 == 0 else ["floor", "program"]
        if with_bare:
            others = ["alone", "bare", "bare page", "bare page icon", "icons"]
            order += others if run % 2 == 0 else others[::-1]
        for name in order:
            if name == "program":
                samples[name].append(program_round(prefix, chars, keys))
            elif name == "floor":
                samples[name].append(floor_round(prefix, chars, keys))
            elif name == "alone":
                samples[name].append(alone_round(prefix, chars))
            elif name == "icons":
                samples[name].append(icons_round(prefix, chars))
            elif name == "bare page":
                samples[name].append(bare_round(prefix.desktop, page_file))
            elif name == "bare page icon":
                samples[name].append(bare_round(prefix.desktop, page_file, icon=True))
            else:
                samples[name].append(bare_round(prefix.desktop))
    medians = {}
    for name, rows in samples.items():
        if rows:
            medians[name] = {key: statistics.median(row[key] for row in rows) for key in rows[0]}
    medians["side bytes"] = side_bytes
    return medians


# ---- the table -------------------------------------------------------------------------

def cell(value, digits=1):
    return ("%%.%df" % digits) % value


def table(results, keys):
    sizes = [label for chars, label in SIZES if chars in results]
    chars_of = {label: chars for chars, label in SIZES}
    width = 14
    head = "%-46s" % "figure (medians)" + "".join(label.rjust(width) for label in sizes)
    lines = [head, "-" * len(head)]

    def line(name, values):
        lines.append("%-46s" % name + "".join(v.rjust(width) for v in values))

    line("side file (MiB)", [cell(results[chars_of[s]]["side bytes"] / MIB, 2) for s in sizes])
    line("rounds", ["%d" % results[chars_of[s]]["rounds"] for s in sizes])
    figures = (
        ("start-up", "start-up: launch to four notes idle (ms)", 0),
        ("page step", "page step: right arrow, main note, page untouched (ms)", 1),
        ("typed step", "page step: the same, just after a key typed into the page (ms)", 1),
        ("keystroke", "a keystroke (ms)", 2),
        ("one save", "one save: Esc on the main note (ms)", 1),
        ("Exit", "Exit: until the process is gone (ms)", 0),
    )
    for key, title, digits in figures:
        lines.append("")
        lines.append(title)
        program = [results[chars_of[s]]["program"][key] for s in sizes]
        floor = [results[chars_of[s]]["floor"][key] for s in sizes]
        line("  program", [cell(v, digits) for v in program])
        line("  floor", [cell(v, digits) for v in floor])
        target = TARGETS[key]
        line("  ratio (target <= %.1fx)" % target,
             ["%.2f%s" % (p / f, "" if p <= target * f else " NO") for p, f in zip(program, floor)])
    lines.append("")
    lines.append("memory once shown: VmRSS (MiB); target: floor + twice the page")
    program = [results[chars_of[s]]["program"]["VmRSS"] for s in sizes]
    floor = [results[chars_of[s]]["floor"]["VmRSS"] for s in sizes]
    line("  program", [cell(v) for v in program])
    line("  floor", [cell(v) for v in floor])
    line("  program - floor", ["%+.1f" % (p - f) for p, f in zip(program, floor)])
    allow = [2 * chars_of[s] / MIB for s in sizes]
    line("  allowed: twice the page", ["%.1f%s" % (a, "" if p - f <= a else " NO")
                                       for a, p, f in zip(allow, program, floor)])
    small = results.get(2 * KIB)
    if small and "icons" in small:
        icons_memory = small["icons"]["icons VmRSS"]
        line("  floor + what four tray icons keep (%.1f, at 2 KiB)" % icons_memory,
             [cell(f + icons_memory) for f in floor])
        line("  program - that", ["%+.1f%s" % (p - f - icons_memory, "" if p - f - icons_memory <= a else " NO")
                                  for p, f, a in zip(program, floor, allow)])
    lines.append("RssAnon (MiB)")
    line("  program", [cell(results[chars_of[s]]["program"]["RssAnon"]) for s in sizes])
    line("  floor", [cell(results[chars_of[s]]["floor"]["RssAnon"]) for s in sizes])
    lines.append("")
    lines.append("floor parts (ms)")
    line("  page step, editor only (no file written)", [cell(results[chars_of[s]]["floor"]["editor step"], 1) for s in sizes])
    line("  a caret click into the editor, as a step's", [cell(results[chars_of[s]]["floor"]["caret click"], 1) for s in sizes])
    line("  one save: keys and side file written", [cell(results[chars_of[s]]["floor"]["save writes"], 1) for s in sizes])
    line("  one save: a window hidden", [cell(results[chars_of[s]]["floor"]["hide"], 1) for s in sizes])
    line("  Exit: keys and side file written once", [cell(results[chars_of[s]]["floor"]["exit writes"], 1) for s in sizes])
    line("  Exit: floor_notes' own exit", [cell(results[chars_of[s]]["floor"]["own exit"], 1) for s in sizes])
    lines.append("keys an Esc writes: %d; keys Exit writes: %d" % (keys["esc count"], keys["exit count"]))
    if small and "icons" in small:
        add_icons = small["icons"]["add icons"]
        lines.append("")
        lines.append("start-up against the floor's and the four tray icons a start adds (%.1f ms, at 2 KiB)"
                     % add_icons)
        started = [results[chars_of[s]]["floor"]["start-up"] + add_icons for s in sizes]
        line("  floor start-up + four tray icons (ms)", [cell(v, 0) for v in started])
        line("  ratio", ["%.2f" % (results[chars_of[s]]["program"]["start-up"] / v) for s, v in zip(sizes, started)])
    lines.append("")
    lines.append("page step against the floor's step and the caret click a step makes")
    stepped = [results[chars_of[s]]["floor"]["page step"] + results[chars_of[s]]["floor"]["caret click"] for s in sizes]
    line("  floor step + caret click (ms)", [cell(v, 1) for v in stepped])
    line("  ratio, page untouched", ["%.2f" % (results[chars_of[s]]["program"]["page step"] / v) for s, v in zip(sizes, stepped)])
    typed = [results[chars_of[s]]["floor"]["typed step"] + results[chars_of[s]]["floor"]["caret click"] for s in sizes]
    line("  ratio, just after a key", ["%.2f" % (results[chars_of[s]]["program"]["typed step"] / v) for s, v in zip(sizes, typed)])
    small = results.get(2 * KIB)
    if small and "bare" in small:
        p, b = small["alone"], small["bare"]
        lines.append("")
        lines.append("2 KiB start-up, the main note alone (%d rounds)         program     bare   ratio (target <= %.1fx)"
                     % (small["rounds"], BARE_TARGET))
        for name, pk, bk in (("  launch to the note visible (ms)", "visible", "visible"),
                             ("  launch to input idle (ms)", "idle", "idle")):
            ratio = p[pk] / b[bk]
            lines.append("%-54s %8.1f %8.1f   %.2f%s" % (name, p[pk], b[bk], ratio,
                                                       "" if ratio <= BARE_TARGET else " NO"))
        for key, what in (("bare page", "the bare window's EDIT given the note's first page by one WM_SETTEXT:"),
                          ("bare page icon", "... and the window adding a notification-area icon once shown:")):
            b = small[key]
            lines.append("  " + what)
            for name, pk, bk in (("    launch to the note visible (ms)", "visible", "visible"),
                                 ("    launch to input idle (ms)", "idle", "idle")):
                ratio = p[pk] / b[bk]
                lines.append("%-54s %8.1f %8.1f   %.2f%s" % (name, p[pk], b[bk], ratio,
                                                           "" if ratio <= BARE_TARGET else " NO"))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, help="rounds at every size (default: more for short pages)")
    parser.add_argument("--size", type=int, action="append", choices=[chars for chars, _ in SIZES],
                        help="only this page length in characters (repeatable)")
    parser.add_argument("--json", help="also write the medians to this file")
    args = parser.parse_args()
    wanted = args.size or [chars for chars, _ in SIZES]

    began = time.monotonic()
    server = harness.XServer()
    run_dir = pathlib.Path(tempfile.mkdtemp(prefix="noterra-sizes-", dir="/tmp"))
    desktop = None
    results = {}
    try:
        template = harness.build_template(server.display)
        desktop = harness.Desktop.create(template, run_dir / "prefix", server.display)
        prefix = Prefix(desktop)
        keys = traced_keys(prefix, run_dir)
        for chars, label in SIZES:
            if chars not in wanted:
                continue
            rounds = args.rounds or ROUNDS[chars]
            print("%s: %d rounds..." % (label, rounds), flush=True)
            results[chars] = measure_size(prefix, chars, rounds, keys, with_bare=chars == 2 * KIB)
            results[chars]["rounds"] = rounds
    finally:
        if desktop is not None:
            desktop.close()
        server.close()
        shutil.rmtree(run_dir, ignore_errors=True)
    print()
    print(table(results, keys))
    print()
    print("bench time %.0f s" % (time.monotonic() - began))
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps({str(k): v for k, v in results.items()}, indent=1))


if __name__ == "__main__":
    main()
