#!/usr/bin/env python3
"""Reads the JUnit files ctest writes (ctest --output-junit), one per tier, for the test
command's summary. Prints the slowest entries, slowest first, one a line as "SECONDS  NAME";
with --tally, the entries passed, failed and skipped instead, as "PASSED FAILED SKIPPED" (a
file missing or unreadable counts as one failure: its tier left no report).
Usage: slowest_entries.py COUNT FILE...  |  slowest_entries.py --tally FILE..."""

import sys
import xml.etree.ElementTree as ElementTree


def cases(path):
    """The file's entries as (name, seconds, outcome), outcome "passed", "failed" or "skipped";
    None when it cannot be read."""
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    found = []
    for case in root.iter("testcase"):
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            seconds = 0.0
        children = {child.tag for child in case}
        if "failure" in children or "error" in children or case.get("status") == "fail":
            outcome = "failed"
        elif "skipped" in children or case.get("status") in ("notrun", "disabled"):
            outcome = "skipped"
        else:
            outcome = "passed"
        found.append((case.get("name", ""), seconds, outcome))
    return found


def slowest(count, paths):
    times = {}
    for path in paths:
        for name, seconds, _ in cases(path) or []:
            times[name] = times.get(name, 0.0) + seconds
    for name, seconds in sorted(times.items(), key=lambda item: -item[1])[:count]:
        print("%8.1f s  %s" % (seconds, name))


def tally(paths):
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    for path in paths:
        found = cases(path)
        if found is None:
            totals["failed"] += 1
            continue
        for _, _, outcome in found:
            totals[outcome] += 1
    print("%d %d %d" % (totals["passed"], totals["failed"], totals["skipped"]))


if __name__ == "__main__":
    if sys.argv[1] == "--tally":
        tally(sys.argv[2:])
    else:
        slowest(int(sys.argv[1]), sys.argv[2:])
