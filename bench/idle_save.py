#!/usr/bin/env python3
"""What the save after a pause in typing costs on a full store, and whether typing stays
smooth around it: the real program under Wine, its main note shown on a store of four notes of
ten full pages, typed into by the probe (tests/e2e/probe) (keys sent one by one to the editor, each timed
until the program has taken it).

Printed, in ms: the keys typed in words (their median and worst), the keys sent just as the
idle save comes due (spread over the first 60 ms after the delay, so that some arrive while it
runs: their worst is the longest the user can wait for a key), and the time from the last key
until the side file changed, less the delay: what one idle save takes. With --page-bytes the
pages are that long (the side file forty times that); measured here, 1,990-byte pages (an 80 KB
side file) take about 3 ms a save, 30,000-byte pages (1.2 MB) about 5 ms, and no key waited
longer than about 5 ms.

    bench/idle_save.sh [--rounds N] [--page-bytes B]   (builds first)
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import wine_bench  # noqa: E402
from wine_bench import NOTES, PAGES, harness  # noqa: E402

# IDLE_SAVE_DELAY in resources/ids.h.
IDLE_SAVE_DELAY_MS = 1500


def store(page_bytes):
    settings = wine_bench.full_settings()
    # The buffers are sized at start-up to the longest page; PageSize only saves the search.
    pairs = [("%s_Text%d" % (section, page),
              wine_bench.stored_form(wine_bench.page_text(index, page, size=page_bytes)))
             for index, (section, _, _) in enumerate(NOTES) for page in range(PAGES)]
    return settings, harness.side_file(pairs)


def summary(values):
    return "median %8.2f   worst %8.2f   (%d)" % (statistics.median(values), max(values), len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--page-bytes", type=int, default=wine_bench.PAGE_BYTES)
    args = parser.parse_args()

    server = harness.XServer()
    run_dir = pathlib.Path(os.environ.get("NOTERRA_BENCH_DIR") or harness.REPO / "build" / "bench-idle")
    shutil.rmtree(run_dir, ignore_errors=True)
    desktop = None
    try:
        template = harness.build_template(server.display)
        desktop = harness.Desktop.create(template, run_dir / "prefix", server.display)
        settings, side = store(args.page_bytes)
        desktop.put_file("MEMORA.INI", settings)
        desktop.put_file("MEMORA.DAT", side)
        process = desktop.start_noterra()
        main_note = desktop.wait_main_window(visible=True, timeout=60)
        side_path = wine_bench.windows_path(desktop.windows_dir / "MEMORA.DAT")
        out = wine_bench.agent(desktop, "idle-typing", main_note.hwnd, side_path, args.rounds,
                               IDLE_SAVE_DELAY_MS, timeout=60 + args.rounds * 10)
        figures = json.loads(out)
        desktop.command(main_note.hwnd, 205)   # Exit
        process.wait_exit(timeout=60)
    finally:
        if desktop is not None:
            desktop.close()
        server.close()
        shutil.rmtree(run_dir, ignore_errors=True)

    print("idle save, side file %d bytes, %d rounds (ms)" % (len(side), args.rounds))
    print("  key in a word                  %s" % summary(figures["word_keys_ms"]))
    print("  key as the save comes due      %s" % summary(figures["late_keys_ms"]))
    print("  last key to disk, less delay   %s" % summary([v - IDLE_SAVE_DELAY_MS for v in figures["to_disk_ms"]]))


if __name__ == "__main__":
    main()
