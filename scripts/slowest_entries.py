#!/usr/bin/env python3
"""Prints the slowest test entries of JUnit XML result files, slowest first, one a line as
"SECONDS  NAME": a ctest entry (ctest --output-junit), a pytest file (pytest --junitxml, its
cases added up per file) or a fuzz step (scripts/test.sh's own files, suite "fuzz").
Usage: slowest_entries.py COUNT FILE..."""

import sys
import xml.etree.ElementTree as ElementTree


def pytest_file(classname):
    """tests.e2e.test_tray.TestMenu -> tests/e2e/test_tray.py"""
    parts = classname.split(".")
    for i, part in enumerate(parts):
        if part.startswith("test_"):
            return "/".join(parts[:i + 1]) + ".py"
    return classname


def entries(path):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return {}
    suites = [root] if root.tag == "testsuite" else list(root.iter("testsuite"))
    times = {}
    for suite in suites:
        kind = suite.get("name", "")
        for case in suite.iter("testcase"):
            try:
                seconds = float(case.get("time", "0"))
            except ValueError:
                seconds = 0.0
            if kind == "pytest":
                name = pytest_file(case.get("classname", ""))
            elif kind == "fuzz":
                name = "fuzz " + case.get("name", "")
            else:
                name = case.get("name", "")
            times[name] = times.get(name, 0.0) + seconds
    return times


def main(count, paths):
    times = {}
    for path in paths:
        for name, seconds in entries(path).items():
            times[name] = times.get(name, 0.0) + seconds
    for name, seconds in sorted(times.items(), key=lambda item: -item[1])[:count]:
        print("%8.1f s  %s" % (seconds, name))


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2:])
