#!/usr/bin/env python3
"""Adds up JUnit XML result files (ctest --output-junit, pytest --junitxml, GoogleTest's
--gtest_output=xml): prints "PASSED FAILED SKIPPED". Usage: count_results.py FILE..."""

import sys
import xml.etree.ElementTree as ElementTree


def count(path):
    passed = failed = skipped = 0
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return 0, 1, 0
    for case in root.iter("testcase"):
        outcome = {child.tag for child in case}
        if "failure" in outcome or "error" in outcome:
            failed += 1
        elif "skipped" in outcome or case.get("status") in ("notrun", "disabled") \
                or case.get("result") == "skipped":
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main(paths):
    totals = [0, 0, 0]
    for path in paths:
        for i, value in enumerate(count(path)):
            totals[i] += value
    print(*totals)


if __name__ == "__main__":
    main(sys.argv[1:])
