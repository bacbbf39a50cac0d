"""The summary's slowest test entries: a pytest file counts with all its cases, whichever
class they sit in, beside whole ctest entries and fuzz steps."""

import subprocess

import harness

CTEST = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="2">
  <testcase name="gui_tests_wine" classname="gui_tests_wine" time="19.5" status="run"/>
  <testcase name="core_tests_wine" classname="core_tests_wine" time="1.8" status="run"/>
</testsuite>"""
PYTEST = """<?xml version="1.0" encoding="utf-8"?><testsuites><testsuite name="pytest" tests="4">
<testcase classname="tests.e2e.test_tray" name="test_a" time="8.0"/>
<testcase classname="tests.e2e.test_tray.TestMenu" name="test_b" time="8.0"/>
<testcase classname="tests.e2e.test_tray.TestMenu" name="test_c" time="8.0"/>
<testcase classname="tests.e2e.test_print" name="test_d" time="20.0"/>
</testsuite></testsuites>"""
FUZZ = """<testsuite name="fuzz"><testcase classname="fuzz" name="date_tags_fuzz" time="21">
</testcase></testsuite>"""


def test_slowest_entries_rank_pytest_files_ctest_entries_and_fuzz_steps(tmp_path):
    files = []
    for name, text in (("ctest.xml", CTEST), ("e2e.xml", PYTEST), ("fuzz.xml", FUZZ)):
        (tmp_path / name).write_text(text)
        files.append(str(tmp_path / name))
    files.append(str(tmp_path / "missing.xml"))   # a step that left no file is passed over
    result = subprocess.run(["/usr/bin/python3", str(harness.REPO / "scripts" / "slowest_entries.py"), "3"]
                            + files, capture_output=True, text=True, timeout=60, check=True)
    assert [line.split() for line in result.stdout.splitlines()] == [
        ["24.0", "s", "tests/e2e/test_tray.py"],
        ["21.0", "s", "fuzz", "date_tags_fuzz"],
        ["20.0", "s", "tests/e2e/test_print.py"],
    ]
