#!/usr/bin/env python3
"""Start-up time of NOTERRA.EXE beside a bare Win32 window with an EDIT child (bench/bare_window),
both launched by the probe inside one warm Wine prefix on a headless desktop, alternately, N
times each. Prints the median milliseconds from launch until the main window exists and until
it is visible, for both programs, and their ratio.

    bench/startup.sh [--runs N] [--page-chars N | --full-store]
                                       (builds first; or run this file with the exe paths in
                                        NOTERRA_EXE, NOTERRA_PROBE, NOTERRA_BARE_WINDOW)

--page-chars N gives each of the four notes a first page of N characters (lines of 100), so
the cost of putting long pages into the editors shows; --full-store gives the four notes ten
full pages each (bench/wine_bench.py's full store), so that every read of start-up finds a
whole store; without either the main note holds "Hi".
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402
import wine_bench  # noqa: E402

LAUNCH_LIMIT_MS = 20000
EXIT_LIMIT_MS = 20000
IDM_EXIT = 205
BARE_CLASS = "BareWindowClass"
BARE_TITLE = "Bare window"
NOTE_SECTIONS = ("Memora", "Memora Green", "Memora Blue", "Memora Red")
LINE_END_MARK = b"\xa3"


def long_page(chars):
    """A page of `chars` characters in edit form, in its stored form: each CR LF is one mark."""
    line = b"x" * 98
    text = (line + b"\r\n") * (chars // 100 + 1)
    return text[:chars].rstrip(b"\r").replace(b"\r\n", LINE_END_MARK)


def launch(desktop, exe, cls, title):
    out = desktop.probe("launch-wait", LAUNCH_LIMIT_MS, cls, title, harness.exe_path(exe))
    return json.loads(out)


def stop(desktop, result, msg, wparam):
    desktop.post(result["hwnd"], msg, wparam)
    desktop.probe("wait-exit", result["pid"], EXIT_LIMIT_MS)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=15)
    store = parser.add_mutually_exclusive_group()
    store.add_argument("--page-chars", type=int, default=0)
    store.add_argument("--full-store", action="store_true")
    args = parser.parse_args()

    server = harness.XServer()
    run_dir = pathlib.Path(os.environ.get("NOTERRA_BENCH_DIR") or harness.REPO / "build" / "bench-run")
    shutil.rmtree(run_dir, ignore_errors=True)
    desktop = None
    try:
        template = harness.build_template(server.display)
        desktop = harness.Desktop.create(template, run_dir / "prefix", server.display)
        if args.full_store:
            settings, side = wine_bench.full_store()
        else:
            # The main note shows at start-up only when it holds text.
            settings = b"[Memora]\r\nShowStartup=1\r\n"
            if args.page_chars > 0:
                page = long_page(args.page_chars)
                pairs = [(section + "_Text0", page) for section in NOTE_SECTIONS]
            else:
                pairs = [("Memora_Text0", "Hi")]
            side = harness.side_file(pairs)
        desktop.put_file("MEMORA.INI", settings)
        desktop.put_file("MEMORA.DAT", side)
        programs = {
            "noterra": (harness.MAIN_CLASS, harness.MAIN_TITLE, harness.WM_COMMAND, IDM_EXIT),
            "bare_window": (BARE_CLASS, BARE_TITLE, harness.WM_CLOSE, 0),
        }
        times = {name: {"exists_ms": [], "visible_ms": []} for name in programs}
        # One unmeasured round first: the first start of each exe loads its DLLs into the cache.
        for run in range(args.runs + 1):
            for name, (cls, title, msg, wparam) in programs.items():
                result = launch(desktop, name, cls, title)
                stop(desktop, result, msg, wparam)
                if run > 0:
                    for key in times[name]:
                        if result[key] < 0:
                            raise RuntimeError("%s: no %s within %d ms" % (name, key, LAUNCH_LIMIT_MS))
                        times[name][key].append(result[key])
    finally:
        if desktop is not None:
            desktop.close()
        server.close()
        shutil.rmtree(run_dir, ignore_errors=True)

    if args.full_store:
        pages = "a full store (four notes of ten full pages)"
    elif args.page_chars > 0:
        pages = "four pages of %d characters" % args.page_chars
    else:
        pages = "one short page"
    print("start-up with %s, median of %d runs (ms)" % (pages, args.runs))
    print("%-34s %12s %16s" % ("", "window exists", "window visible"))
    medians = {name: {key: statistics.median(values) for key, values in by_key.items()}
               for name, by_key in times.items()}
    for name in programs:
        print("  %-32s %12.1f %16.1f" % (name, medians[name]["exists_ms"], medians[name]["visible_ms"]))
    print("  %-32s %12.2f %16.2f" % ("ratio noterra / bare_window",
                                      medians["noterra"]["exists_ms"] / medians["bare_window"]["exists_ms"],
                                      medians["noterra"]["visible_ms"] / medians["bare_window"]["visible_ms"]))


if __name__ == "__main__":
    main()
