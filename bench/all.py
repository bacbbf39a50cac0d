#!/usr/bin/env python3
"""Every speed and memory figure of NOTERRA.EXE under Wine in one run, each beside its floor
measured in the same run, printed as one table:

  start-up      launch until the main note is visible and until its queue is first idle
                (WaitForInputIdle, from the probe inside the prefix), against the bare
                window of bench/bare_window; medians of N alternating launches
  memory        VmRSS and RssAnon of both Wine processes once shown (medians)
  wakeups       context switches (voluntary + nonvoluntary, all threads) over 20 s with the
                four notes shown but another program focused, then with every note hidden;
                the bare window, unfocused and then hidden, measured over the same seconds
  Exit          four notes of ten full pages: Exit until the process is gone, against the
                same keys written once each and the same side-file bytes written once
                through a temporary file, flush and rename, plus the bare window's own exit
  page save     one page saved into a full store, against the bare temporary-file write,
                flush and rename of the same bytes (bench/save_timing.cpp)
  file reads    settings sections, single keys and side-file opens of start-up and of a
                note made later, per store (bench/startup_reads), printed after the table

    bench/all.sh [--runs N] [--exits N] [--seconds S] [--detail]   (builds first)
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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import wine_bench  # noqa: E402
from wine_bench import NOTES, agent, harness  # noqa: E402

LAUNCH_LIMIT_MS = 20000
EXIT_LIMIT_MS = 60000
IDM_EXIT = 205
WM_CLOSE = 0x0010
SW_HIDE = 0
BARE = ("BareWindowClass", "Bare window")
HOLDER = ("Notepad", "notepad.exe")   # Wine's own, only to hold the focus
MIB = 1024.0
WRITE_CALL = re.compile(r'WritePrivateProfileStringW \(L"((?:[^"\\]|\\.)*)", L"((?:[^"\\]|\\.)*)", '
                        r'(?:L"((?:[^"\\]|\\.)*)"|\(null\)), ')


def launch(desktop, exe, cls, title):
    return json.loads(agent(desktop, "launch", LAUNCH_LIMIT_MS, cls, title, exe))


def close_and_wait(desktop, hwnd, pid, msg, wparam):
    return float(agent(desktop, "post-wait", hwnd, msg, wparam, pid, EXIT_LIMIT_MS, timeout=EXIT_LIMIT_MS / 1000 + 30))


def new_pid(desktop, exe_name, before):
    pids = harness.wait_until(lambda: [p for p in wine_bench.unix_pids(desktop, exe_name) if p not in before],
                              timeout=10, message="no Unix process for %s" % exe_name)
    return pids[0]


def put_small_store(desktop):
    desktop.put_file("MEMORA.INI", b"[Memora]\r\nShowStartup=1\r\n")
    desktop.put_file("MEMORA.DAT", harness.side_file([("Memora_Text0", "Hi")]))


def put_full_store(desktop):
    ini, dat = wine_bench.full_store()
    desktop.put_file("MEMORA.INI", ini)
    desktop.put_file("MEMORA.DAT", dat)
    for name in ("MEMORA.$$$", "MEMORA.BAD"):
        path = desktop.windows_dir / name
        if path.exists():
            path.unlink()


def start_full(desktop):
    """The program on the full store, with all four notes up; returns (launch record, windows)."""
    put_full_store(desktop)
    record = launch(desktop, wine_bench.harness.exe_path("noterra"), NOTES[0][1], NOTES[0][2])
    windows = [desktop.wait_window(cls=cls, title=title, visible=True, timeout=15) for _, cls, title in NOTES]
    return record, windows


# ---- the measurements ------------------------------------------------------------------

def measure_startup(desktop, runs):
    programs = {
        "noterra": (harness.exe_path("noterra"), harness.MAIN_CLASS, harness.MAIN_TITLE, "NOTERRA.EXE",
                    harness.WM_COMMAND, IDM_EXIT),
        "bare": (harness.exe_path("bare_window"), BARE[0], BARE[1], "bare_window.exe", WM_CLOSE, 0),
    }
    figures = {name: {"visible": [], "idle": [], "VmRSS": [], "RssAnon": []} for name in programs}
    mappings = {}
    # One unmeasured round first: the first start of each exe loads its DLLs into the cache.
    # Which program starts first alternates by round: a start that follows the other program's
    # exit closely runs a little slower, and that must not fall on one side only.
    for run in range(runs + 1):
        order = list(programs) if run % 2 == 0 else list(reversed(programs))
        for name in order:
            exe, cls, title, exe_name, msg, wparam = programs[name]
            if name == "noterra":
                put_small_store(desktop)
            before = wine_bench.unix_pids(desktop, exe_name)
            record = launch(desktop, exe, cls, title)
            pid = new_pid(desktop, exe_name, before)
            memory = wine_bench.memory_kib(pid)
            if run == runs:
                mappings[name] = wine_bench.resident_by_mapping(pid)
            close_and_wait(desktop, record["hwnd"], record["pid"], msg, wparam)
            harness.wait_until(lambda: pid not in wine_bench.unix_pids(desktop, exe_name), timeout=10,
                               message="%s did not leave" % exe_name)
            if run == 0:
                continue
            figures[name]["visible"].append(record["visible_ms"])
            figures[name]["idle"].append(record["idle_ms"])
            figures[name]["VmRSS"].append(memory["VmRSS"] / MIB)
            figures[name]["RssAnon"].append(memory["RssAnon"] / MIB)
    medians = {name: {key: statistics.median(values) for key, values in by_key.items()}
               for name, by_key in figures.items()}
    return medians, mappings


def switches_over(pids, seconds):
    start = {pid: wine_bench.context_switches(pid) for pid in pids}
    # The measurement window itself: the programs are left alone for that long.
    subprocess.run(["sleep", str(seconds)], check=True)
    return {pid: wine_bench.context_switches(pid) - start[pid] for pid in pids}


def measure_wakeups(desktop, seconds):
    before = wine_bench.unix_pids(desktop, "NOTERRA.EXE")
    record, windows = start_full(desktop)
    noterra = new_pid(desktop, "NOTERRA.EXE", before)
    before = wine_bench.unix_pids(desktop, "bare_window.exe")
    bare = launch(desktop, harness.exe_path("bare_window"), BARE[0], BARE[1])
    bare_pid = new_pid(desktop, "bare_window.exe", before)
    # Another program takes the focus, so neither measured one has a blinking caret.
    before = wine_bench.unix_pids(desktop, HOLDER[1])
    holder = launch(desktop, HOLDER[1], HOLDER[0], "")
    holder_pid = new_pid(desktop, HOLDER[1], before)
    desktop.wait_foreground(holder["hwnd"])
    shown = switches_over([noterra, bare_pid, holder_pid], seconds)

    script = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    script.write("".join("close %d\n" % window.hwnd for window in windows))
    script.close()
    agent(desktop, "run", wine_bench.windows_path(script.name))
    os.unlink(script.name)
    agent(desktop, "show", bare["hwnd"], SW_HIDE)
    for window in windows + [desktop.window(bare["hwnd"])]:
        desktop.wait_gone(window.hwnd)
    hidden = switches_over([noterra, bare_pid], seconds)

    close_and_wait(desktop, record["hwnd"], record["pid"], harness.WM_COMMAND, IDM_EXIT)
    close_and_wait(desktop, bare["hwnd"], bare["pid"], WM_CLOSE, 0)
    close_and_wait(desktop, holder["hwnd"], holder["pid"], WM_CLOSE, 0)
    return {"shown": (shown[noterra], shown[bare_pid]), "hidden": (hidden[noterra], hidden[bare_pid]),
            "focused": shown[holder_pid]}


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def exit_keys(desktop, run_dir):
    """The keys Exit writes, each once with its last value, from one run traced by Wine."""
    put_full_store(desktop)
    trace = run_dir / "exit-trace.txt"
    env = dict(desktop.env, WINEDEBUG="+profile")
    with open(trace, "wb") as err:
        process = subprocess.Popen(["wine", str(harness.exe_path("noterra"))], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        for _, cls, title in NOTES:
            desktop.wait_window(cls=cls, title=title, visible=True, timeout=30)
        start = trace.stat().st_size
        desktop.post(desktop.wait_main_window().hwnd, harness.WM_COMMAND, IDM_EXIT)
        process.wait(timeout=EXIT_LIMIT_MS / 1000)
    keys = {}
    with open(trace, "rb") as f:
        f.seek(start)
        for line in f.read().decode("utf-8", errors="replace").splitlines():
            match = WRITE_CALL.search(line)
            if match and match.group(3) is not None:
                keys[(unescape(match.group(1)), unescape(match.group(2)))] = unescape(match.group(3))
    return keys, desktop.read_file("MEMORA.DAT")


def measure_exit(desktop, rounds, run_dir):
    keys, side_bytes = exit_keys(desktop, run_dir)
    listing = run_dir / "exit-keys.txt"
    listing.write_bytes("".join("%s\t%s\t%s\n" % (s, k, v) for (s, k), v in keys.items()).encode("cp1252"))
    side = run_dir / "exit-side.dat"
    side.write_bytes(side_bytes)
    exits, floors, bare_exits = [], [], []
    for _ in range(rounds):
        record, _ = start_full(desktop)
        exits.append(close_and_wait(desktop, record["hwnd"], record["pid"], harness.WM_COMMAND, IDM_EXIT))
        desktop.put_file("FLOOR.INI", wine_bench.full_settings())
        floors.append(float(agent(desktop, "write-floor", wine_bench.windows_path(listing),
                                  wine_bench.windows_path(side), "FLOOR.INI")))
        bare = launch(desktop, harness.exe_path("bare_window"), BARE[0], BARE[1])
        bare_exits.append(close_and_wait(desktop, bare["hwnd"], bare["pid"], WM_CLOSE, 0))
    return {"exit": statistics.median(exits), "writes": statistics.median(floors),
            "bare_exit": statistics.median(bare_exits), "keys": len(keys), "side_bytes": len(side_bytes)}


def save_timing_path():
    value = os.environ.get("NOTERRA_SAVE_TIMING")
    return pathlib.Path(value) if value else harness.REPO / "build" / "win" / "save_timing.exe"


def measure_page_save(desktop):
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", str(save_timing_path())], env=desktop.env, stdin=subprocess.DEVNULL,
                       stdout=out, stderr=subprocess.DEVNULL, timeout=300, check=True)
        out.seek(0)
        text = out.read().decode()
    save = float(re.search(r"page save \(median\)\s+([\d.]+) us", text).group(1))
    floor = float(re.search(r"floor \(median\)\s+([\d.]+) us", text).group(1))
    return {"save": save / 1000.0, "floor": floor / 1000.0}


def startup_reads_path():
    value = os.environ.get("NOTERRA_STARTUP_READS")
    return pathlib.Path(value) if value else harness.REPO / "build" / "win" / "startup_reads.exe"


def measure_file_reads(desktop):
    result = subprocess.run(["wine", str(startup_reads_path())], env=desktop.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300, check=True)
    return result.stdout.decode().replace("\r\n", "\n").rstrip()


# ---- the table -------------------------------------------------------------------------

def row(name, value, floor, relation, target, met, note=""):
    """met is None for a figure without a target."""
    return (name, value, floor, relation, target, "" if met is None else "yes" if met else "NO", note)


def table(startup, wakeups, exits, save, seconds):
    n, b = startup["noterra"], startup["bare"]
    rows = [
        row("launch -> main note visible (ms)", "%.1f" % n["visible"], "%.1f" % b["visible"],
            "%.2fx" % (n["visible"] / b["visible"]), "<= 1.1x", n["visible"] <= 1.1 * b["visible"],
            "bare window visible"),
        row("launch -> input idle (ms)", "%.1f" % n["idle"], "%.1f" % b["idle"],
            "%.2fx" % (n["idle"] / b["idle"]), "<= 1.1x", n["idle"] <= 1.1 * b["idle"], "bare window idle"),
        row("VmRSS once shown (MiB)", "%.1f" % n["VmRSS"], "%.1f" % b["VmRSS"],
            "%+.1f MiB" % (n["VmRSS"] - b["VmRSS"]), "<= bare + 3", n["VmRSS"] <= b["VmRSS"] + 3, "bare window"),
        row("RssAnon once shown (MiB)", "%.1f" % n["RssAnon"], "%.1f" % b["RssAnon"],
            "%+.1f MiB" % (n["RssAnon"] - b["RssAnon"]), "<= 8", n["RssAnon"] <= 8, "bare window"),
        row("context switches in %d s, shown, unfocused" % seconds, "%d" % wakeups["shown"][0],
            "%d" % wakeups["shown"][1], "", "0", wakeups["shown"][0] == 0,
            "bare window, unfocused (the focused program holding the focus: %d)" % wakeups["focused"]),
        row("context switches in %d s, all hidden" % seconds, "%d" % wakeups["hidden"][0],
            "%d" % wakeups["hidden"][1], "", "0", wakeups["hidden"][0] == 0, "bare window, hidden"),
        row("Exit, 4 notes x 10 full pages (ms)", "%.1f" % exits["exit"],
            "%.1f" % (exits["writes"] + exits["bare_exit"]),
            "%.2fx" % (exits["exit"] / (exits["writes"] + exits["bare_exit"])), "", None,
            "%d keys and %d side-file bytes written once: %.1f ms; bare window exit %.1f ms"
            % (exits["keys"], exits["side_bytes"], exits["writes"], exits["bare_exit"])),
        row("one page save, full store (ms)", "%.2f" % save["save"], "%.2f" % save["floor"],
            "%.2fx" % (save["save"] / save["floor"]), "<= 1.5x", save["save"] <= 1.5 * save["floor"],
            "temporary file written, flushed, renamed"),
    ]
    headers = ("figure", "noterra", "floor", "ratio", "target", "met", "floor is")
    widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
    lines = ["  ".join(str(cell).ljust(widths[i]) if i in (0, 6) else str(cell).rjust(widths[i])
                       for i, cell in enumerate(r)).rstrip() for r in [headers] + rows]
    lines.insert(1, "-" * len(lines[0]))
    return "\n".join(lines)


def mapping_detail(mappings, count=30):
    """The mappings that make up most of the program's resident memory beyond the bare window's."""
    program, bare = mappings["noterra"], mappings["bare"]
    extra = sorted(((program.get(name, 0) - bare.get(name, 0), name) for name in set(program) | set(bare)),
                   reverse=True)
    lines = ["resident memory beyond the bare window's, by mapping (KiB):"]
    lines += ["  %+8d  %s" % (kib, name) for kib, name in extra[:count] if kib != 0]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    # Single launches under Wine spread over some 40 ms: with fewer than about 40 of each, the
    # medians' ratio can still be several percent off between one run and the next.
    parser.add_argument("--runs", type=int, default=40, help="start-up launches of each program")
    parser.add_argument("--exits", type=int, default=5, help="Exit rounds")
    parser.add_argument("--seconds", type=int, default=20, help="length of each wakeup count")
    parser.add_argument("--detail", action="store_true", help="also list the memory beyond the bare window's by mapping")
    args = parser.parse_args()

    server = harness.XServer()
    run_dir = pathlib.Path(os.environ.get("NOTERRA_BENCH_DIR") or harness.REPO / "build" / "bench-all")
    shutil.rmtree(run_dir, ignore_errors=True)
    run_dir.mkdir(parents=True)
    desktop = None
    try:
        template = harness.build_template(server.display)
        desktop = harness.Desktop.create(template, run_dir / "prefix", server.display)
        print("start-up and memory (%d launches each)..." % args.runs, flush=True)
        startup, mappings = measure_startup(desktop, args.runs)
        print("wakeups (2 x %d s)..." % args.seconds, flush=True)
        wakeups = measure_wakeups(desktop, args.seconds)
        print("Exit (%d rounds)..." % args.exits, flush=True)
        exits = measure_exit(desktop, args.exits, run_dir)
        print("page save...", flush=True)
        save = measure_page_save(desktop)
        print("file reads...", flush=True)
        reads = measure_file_reads(desktop)
    finally:
        if desktop is not None:
            desktop.close()
        server.close()
    print()
    print(table(startup, wakeups, exits, save, args.seconds))
    print()
    print("file calls (bench/startup_reads):")
    print(reads)
    if args.detail:
        print()
        print(mapping_detail(mappings))
    shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
