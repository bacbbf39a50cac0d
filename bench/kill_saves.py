#!/usr/bin/env python3
"""Kills NOTERRA.EXE with SIGKILL at random moments while it saves, many times, and checks
after every kill that each of the forty pages of a full store (four notes of ten pages) holds
either its old text or its new one. Prints the tally; the exit status is non-zero when any
page held anything else, or the side file was left unreadable.

Each round restores the old store, starts the program with its four notes shown, and has
the probe (tests/e2e/probe) carry out one of these saves with new text in the editors:

  esc     every note's page 0 changed, then each note closed (what Esc does)
  steps   in every note pages 0 to 2 changed, each followed by a step to the next page
  exit    every note's page 0 changed, then Exit, which saves all four notes

The moment of the kill is drawn uniformly over the time that save takes (measured first in
rounds that are not killed, which must end with exactly the new texts stored). The files are
then read as start-up would: the settings file first, then the side file, where a temporary
file stands in for a missing side file when it is complete.

    bench/kill_saves.sh [--kills N] [--workers W] [--seed S]   (builds first)
"""

import argparse
import os
import pathlib
import random
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import wine_bench  # noqa: E402
from wine_bench import NOTES, PAGES, harness  # noqa: E402

IDM_EXIT = 205
EDITOR_ID = 100
# The right page arrow in a normal caption, in window coordinates.
RIGHT_ARROW = (115, 12)
STEPPED_PAGES = 3
OPERATIONS = ("esc", "steps", "exit")
CALIBRATION_ROUNDS = 2
# Kills are spread a little past the measured length, so that some land just after the end.
SPREAD = 1.05
LAUNCH_LIMIT_MS = 30000
POLL = 0.001
PROGRESS_EVERY = 50


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.kills = {op: 0 for op in OPERATIONS}
        self.after_end = {op: 0 for op in OPERATIONS}
        self.old = 0
        self.new = 0
        self.neither = 0
        self.damaged = 0
        self.from_temp = 0
        self.changed_rounds = {op: 0 for op in OPERATIONS}
        self.failures = []


def alive(pid):
    """Whether the process still runs; one that ended but was never reaped counts as gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def new_pages(op):
    """(note index, page) pairs an operation gives new text."""
    pages = range(STEPPED_PAGES) if op == "steps" else range(1)
    return [(note, page) for note in range(len(NOTES)) for page in pages]


def stored_pages(desktop):
    """Each page's stored text as start-up would read it, and whether the temporary file stood in.

    Raises ValueError when the side file cannot be read whole."""
    ini = harness.parse_ini(desktop.read_file("MEMORA.INI") or b"")
    side = desktop.read_file("MEMORA.DAT")
    temp = desktop.read_file("MEMORA.$$$")
    from_temp = False
    if side is None and temp is not None:
        try:
            harness.parse_side_file(temp)
            side, from_temp = temp, True
        except ValueError:
            pass   # start-up drops an unfinished temporary file beside no side file
    pairs = dict(harness.parse_side_file(side)) if side is not None else {}
    pages = {}
    for index, (section, _, _) in enumerate(NOTES):
        for page in range(PAGES):
            key = "Text%d" % page
            in_settings = ini.get(section.lower(), {}).get(key.lower(), "")
            pages[(index, page)] = in_settings or pairs.get("%s_%s" % (section, key), "")
    return pages, from_temp


class Worker:
    def __init__(self, number, run_dir, tally, rng):
        self.number = number
        self.dir = run_dir / ("worker%d" % number)
        self.tally = tally
        self.rng = rng
        self.server = None
        self.desktop = None
        self.durations = {}
        self.round = 0

    def __enter__(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        self.dir.mkdir(parents=True)
        self.server = harness.XServer()
        template = harness.build_template(self.server.display)
        self.desktop = harness.Desktop.create(template, self.dir / "prefix", self.server.display)
        return self

    def __exit__(self, *exc):
        if self.desktop is not None:
            self.desktop.close()
        if self.server is not None:
            self.server.close()

    # -- one round ----------------------------------------------------------------------

    def start(self):
        ini, side = wine_bench.full_store("old")
        self.desktop.put_file("MEMORA.INI", ini)
        self.desktop.put_file("MEMORA.DAT", side)
        for name in ("MEMORA.$$$", "MEMORA.BAD"):
            path = self.desktop.windows_dir / name
            if path.exists():
                path.unlink()
        before = wine_bench.unix_pids(self.desktop, "NOTERRA.EXE")
        wine_bench.agent(self.desktop, "launch", LAUNCH_LIMIT_MS, NOTES[0][1], NOTES[0][2],
                         harness.exe_path("noterra"))
        # Once the program's queue has gone idle every note of the start-up is up.
        windows = {w.cls: w.hwnd for w in self.desktop.find_windows(visible=True)}
        hwnds = [windows[cls] for _, cls, _ in NOTES]
        pid = harness.wait_until(lambda: [p for p in wine_bench.unix_pids(self.desktop, "NOTERRA.EXE")
                                          if p not in before], timeout=10)[0]
        return hwnds, pid

    def script(self, op, hwnds):
        tag = "new %d.%d" % (self.number, self.round)
        lines = []
        for note, hwnd in enumerate(hwnds):
            pages = range(STEPPED_PAGES) if op == "steps" else range(1)
            for page in pages:
                text = self.dir / ("page%d-%d.txt" % (note, page))
                text.write_bytes(wine_bench.page_text(note, page, tag).encode("cp1252"))
                lines.append("settext %d %d %s" % (hwnd, EDITOR_ID, wine_bench.windows_path(text)))
                if op == "steps":
                    lines.append("click %d %d %d" % (hwnd, RIGHT_ARROW[0], RIGHT_ARROW[1]))
            if op == "esc":
                lines.append("close %d" % hwnd)
        if op == "exit":
            lines.append("command %d %d" % (hwnds[0], IDM_EXIT))
        path = self.dir / "script.txt"
        path.write_text("\n".join(lines) + "\n")
        return path, tag

    def run(self, op, kill):
        """One round; kill=False measures the save and demands it complete."""
        self.round += 1
        hwnds, pid = self.start()
        script, tag = self.script(op, hwnds)
        out_path = self.dir / "agent.out"
        with open(out_path, "wb") as out:
            agent = subprocess.Popen(["wine", str(wine_bench.agent_path()), "run", wine_bench.windows_path(script)],
                                     env=self.desktop.env, stdin=subprocess.DEVNULL, stdout=out,
                                     stderr=subprocess.DEVNULL)
            harness.wait_until(lambda: b"started" in out_path.read_bytes(), timeout=30, interval=POLL)
            began = time.monotonic()
            delay = self.rng.uniform(0, SPREAD * self.durations[op]) if kill else None
            ended = None
            while True:
                finished = (b"done" in out_path.read_bytes()) if op != "exit" else not alive(pid)
                if finished and ended is None:
                    ended = time.monotonic()
                    if not kill:
                        break
                if kill and time.monotonic() - began >= delay:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    break
                time.sleep(POLL)
            agent.wait(timeout=60)
        if kill or op == "exit":
            harness.wait_until(lambda: not alive(pid), timeout=30)
        if not kill:
            return ended - began, tag, pid
        return ended is not None, tag, pid

    def stop(self, pid):
        """After a round that was not killed: end the program unless it ended itself."""
        if alive(pid):
            main = self.desktop.find_windows(cls=NOTES[0][1], title=NOTES[0][2])
            if main:
                self.desktop.post(main[0].hwnd, harness.WM_COMMAND, IDM_EXIT)
            harness.wait_until(lambda: not alive(pid), timeout=30)

    def check(self, op, tag):
        try:
            pages, from_temp = stored_pages(self.desktop)
        except ValueError as error:
            return {"damaged": str(error)}
        changed = set(new_pages(op))
        result = {"old": 0, "new": 0, "neither": [], "from_temp": from_temp}
        for (note, page), text in pages.items():
            old = wine_bench.stored_form(wine_bench.page_text(note, page, "old"))
            new = wine_bench.stored_form(wine_bench.page_text(note, page, tag))
            if text == old:
                result["old"] += 1
            elif text == new and (note, page) in changed:
                result["new"] += 1
            else:
                result["neither"].append((NOTES[note][0], page, text[:40]))
        return result

    def keep(self, label):
        """Copies the store files aside for a look at a failure."""
        target = self.dir / ("failure-%d" % self.round)
        target.mkdir(exist_ok=True)
        for name in ("MEMORA.INI", "MEMORA.DAT", "MEMORA.$$$", "MEMORA.BAD"):
            path = self.desktop.windows_dir / name
            if path.exists():
                shutil.copy(path, target / name)
        (target / "what.txt").write_text(label + "\n")
        return target

    # -- the worker's share ---------------------------------------------------------------

    def calibrate(self):
        for op in OPERATIONS:
            lengths = []
            for _ in range(CALIBRATION_ROUNDS):
                length, tag, pid = self.run(op, kill=False)
                self.stop(pid)
                result = self.check(op, tag)
                wanted = len(new_pages(op))
                if "damaged" in result or result["neither"] or result["new"] != wanted:
                    place = self.keep("calibration %s: %r" % (op, result))
                    raise RuntimeError("a complete %s save did not store exactly the new texts (%s)" % (op, place))
                lengths.append(length)
            self.durations[op] = statistics.median(lengths)

    def kill_rounds(self, count):
        for _ in range(count):
            op = self.rng.choice(OPERATIONS)
            after_end, tag, _ = self.run(op, kill=True)
            result = self.check(op, tag)
            with self.tally.lock:
                tally = self.tally
                tally.kills[op] += 1
                tally.after_end[op] += 1 if after_end else 0
                if "damaged" in result:
                    tally.damaged += 1
                    tally.failures.append(self.keep("%s: side file damaged: %s" % (op, result["damaged"])))
                    continue
                tally.old += result["old"]
                tally.new += result["new"]
                tally.neither += len(result["neither"])
                tally.from_temp += 1 if result["from_temp"] else 0
                tally.changed_rounds[op] += 1 if result["new"] else 0
                if result["neither"]:
                    tally.failures.append(self.keep("%s: pages neither old nor new: %r" % (op, result["neither"])))
                done = sum(tally.kills.values())
                if done % PROGRESS_EVERY == 0:
                    print("  %d kills, %d pages neither old nor new so far" % (done, tally.neither), flush=True)


def work(number, share, run_dir, tally, seed):
    with Worker(number, run_dir, tally, random.Random(seed * 1000 + number)) as worker:
        worker.calibrate()
        worker.kill_rounds(share)
        return worker.durations


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--workers", type=int, default=4, help="prefixes killed in parallel, each on its own display")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    run_dir = pathlib.Path(os.environ.get("NOTERRA_BENCH_DIR") or harness.REPO / "build" / "bench-kills")
    shutil.rmtree(run_dir, ignore_errors=True)
    run_dir.mkdir(parents=True)
    tally = Tally()
    shares = [args.kills // args.workers + (1 if i < args.kills % args.workers else 0) for i in range(args.workers)]
    started = time.monotonic()
    print("%d kills in %d prefixes, seed %d" % (args.kills, args.workers, args.seed), flush=True)
    with ThreadPoolExecutor(max_workers=args.workers) as pool:
        futures = [pool.submit(work, i, share, run_dir, tally, args.seed) for i, share in enumerate(shares) if share]
        durations = [future.result() for future in futures]

    kills = sum(tally.kills.values())
    print()
    print("save lengths measured (median of the workers, ms): " +
          ", ".join("%s %.0f" % (op, 1000 * statistics.median(d[op] for d in durations)) for op in OPERATIONS))
    print("%-8s %8s %18s %20s" % ("save", "kills", "after it had ended", "left some page new"))
    for op in OPERATIONS:
        print("%-8s %8d %18d %20d" % (op, tally.kills[op], tally.after_end[op], tally.changed_rounds[op]))
    print("%-8s %8d" % ("all", kills))
    print("pages checked: %d, old text %d, new text %d, neither %d" %
          (tally.old + tally.new + tally.neither, tally.old, tally.new, tally.neither))
    print("side file unreadable after a kill: %d; complete temporary file standing in for it: %d" %
          (tally.damaged, tally.from_temp))
    print("time: %.0f s" % (time.monotonic() - started))
    for failure in tally.failures:
        print("kept for a look: %s" % failure)
    if tally.neither or tally.damaged:
        print("RESULT: pages lost")
        sys.exit(1)
    print("RESULT: every page held its old or its new text after every kill")
    shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
