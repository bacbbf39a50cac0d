"""The summary's slowest test entries and its counts, from the JUnit files ctest writes for
each tier: entries of every tier ranked together, a tier that left no file passed over in the
ranking and counted as a failure."""

import subprocess

import harness

NATIVE = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="2">
  <testcase name="StoreTest.SavesAPage" classname="StoreTest.SavesAPage" time="0.4" status="run"/>
  <testcase name="StoreTest.Skipped" classname="StoreTest.Skipped" time="0.0" status="notrun">
    <skipped message="Disabled"/>
  </testcase>
</testsuite>"""
WINE = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="2">
  <testcase name="gui_tests_wine" classname="gui_tests_wine" time="19.5" status="run"/>
  <testcase name="core_tests_wine" classname="core_tests_wine" time="1.8" status="fail">
    <failure message=""/>
  </testcase>
</testsuite>"""
E2E = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="2">
  <testcase name="e2e_test_tray" classname="e2e_test_tray" time="24.0" status="run"/>
  <testcase name="e2e_test_print" classname="e2e_test_print" time="20.0" status="run"/>
</testsuite>"""
FUZZ = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="1">
  <testcase name="fuzz_date_tags_fuzz" classname="fuzz_date_tags_fuzz" time="21" status="run"/>
</testsuite>"""


def summary(tmp_path, *args):
    files = []
    for name, text in (("native.xml", NATIVE), ("wine.xml", WINE), ("e2e.xml", E2E), ("fuzz.xml", FUZZ)):
        (tmp_path / name).write_text(text)
        files.append(str(tmp_path / name))
    files.append(str(tmp_path / "missing.xml"))   # a tier that left no file
    result = subprocess.run(["/usr/bin/python3", str(harness.REPO / "scripts" / "slowest_entries.py"), *args]
                            + files, capture_output=True, text=True, timeout=60, check=True)
    return result.stdout


def test_slowest_entries_rank_the_entries_of_every_tier(tmp_path):
    assert [line.split() for line in summary(tmp_path, "3").splitlines()] == [
        ["24.0", "s", "e2e_test_tray"],
        ["21.0", "s", "fuzz_date_tags_fuzz"],
        ["20.0", "s", "e2e_test_print"],
    ]


def test_the_tally_counts_each_entry_once_and_a_missing_report_as_a_failure(tmp_path):
    assert summary(tmp_path, "--tally").split() == ["5", "2", "1"]
