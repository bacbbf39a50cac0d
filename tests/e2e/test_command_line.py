"""The words a user may try on the command line before anything else: --help and --version are
answered, and any other word starting with '-' refused, by the program itself and by the start
scripts, and none of them starts, builds or installs anything, nor leaves a file behind. The
version is the one About shows."""

import os
import re
import subprocess

import pytest

import harness

SCRIPTS = {
    "run.sh": ([harness.REPO / "scripts" / "run.sh"], {}, "scripts/run.sh"),
    # What the installed `noterra` command runs (scripts/install.sh writes it).
    "installed noterra": ([harness.REPO / "scripts" / "launch.sh", "NOTERRA.EXE"],
                          {"NOTERRA_COMMAND": "noterra"}, "noterra"),
    "install.sh": ([harness.REPO / "scripts" / "install.sh"], {}, None),
}
# Every tool the scripts would install, build or start with leaves a mark instead.
TOOLS = ("apt-get", "sudo", "dpkg-query", "cmake", "wine", "wineboot", "wineserver", "python3")
USAGE_STATUS = 64


def about_version():
    """The version the About dialog shows, from the resource script."""
    text = (harness.REPO / "resources" / "noterra.rc").read_text(encoding="latin-1")
    return re.search(r'"Noterra !  Version ([0-9.]+)"', text).group(1)


def run_script(tmp_path, script, *args):
    tools = tmp_path / "bin"
    tools.mkdir(exist_ok=True)
    marks = tmp_path / "called"
    for tool in TOOLS:
        (tools / tool).write_text("#!/bin/sh\necho %s >>'%s'\n" % (tool, marks))
        (tools / tool).chmod(0o755)
    argv, extra, _ = SCRIPTS[script]
    env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
    # A display that would let a start go on, were the word taken for a settings file name.
    env.update(extra, DISPLAY=":97", PATH="%s:%s" % (tools, env["PATH"]), HOME=str(tmp_path / "home"),
               NOTERRA_BUILD_DIR=str(tmp_path / "build"), WINEPREFIX=str(tmp_path / "prefix"))
    result = subprocess.run([str(arg) for arg in argv] + list(args), env=env, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    assert not marks.exists(), "called: %s" % marks.read_text().split()
    for made in ("build", "prefix", "home"):
        assert not (tmp_path / made).exists(), made
    return result


@pytest.mark.parametrize("script", SCRIPTS)
def test_the_scripts_answer_help_and_version_and_refuse_other_options(tmp_path, script):
    command = SCRIPTS[script][2]
    result = run_script(tmp_path, script, "--version")
    assert (result.returncode, result.stdout, result.stderr) == (0, "Noterra %s\n" % about_version(), "")

    result = run_script(tmp_path, script, "--help")
    assert result.returncode == 0 and result.stderr == ""
    lines = result.stdout.splitlines()
    assert "--help" in result.stdout and "--version" in result.stdout
    if command is not None:
        assert lines[0] == "Usage: %s [SETTINGS-FILE]" % command
        assert len(lines) < 12

    result = run_script(tmp_path, script, "--hlep")
    assert result.returncode == USAGE_STATUS and result.stdout == ""
    assert "--hlep" in result.stderr


def run_program(desktop, tmp_path, *args):
    """NOTERRA.EXE started from a terminal: its standard output and error go to files."""
    out, err = tmp_path / "out.txt", tmp_path / "err.txt"
    with open(out, "wb") as stdout, open(err, "wb") as stderr:
        process = subprocess.Popen(["wine", str(harness.exe_path("noterra")), *args], env=desktop.env,
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        try:
            status = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise AssertionError("NOTERRA.EXE %s kept running: it took the word for a settings file" % " ".join(args))
    return status, out.read_text(), err.read_text()


PROGRAM_WORDS = [
    pytest.param(["--help"], 0, "Usage: NOTERRA.EXE [SETTINGS-FILE]", "", id="help"),
    pytest.param(["-h"], 0, "Usage: NOTERRA.EXE [SETTINGS-FILE]", "", id="h"),
    pytest.param(["--version"], 0, "Noterra %s" % about_version(), "", id="version"),
    pytest.param(["--hlep"], USAGE_STATUS, "", "unknown option", id="misspelt"),
    pytest.param(["-notes.ini"], USAGE_STATUS, "", "unknown option", id="dash-name"),
]


@pytest.mark.parametrize("args, status, out, err", PROGRAM_WORDS)
def test_the_program_answers_help_and_version_and_refuses_other_options(desktop, tmp_path, args, status, out,
                                                                         err):
    before = sorted(entry.name for entry in desktop.windows_dir.iterdir())
    got_status, got_out, got_err = run_program(desktop, tmp_path, *args)
    assert got_status == status
    assert got_out.startswith(out) and (out or got_out == "")
    assert err in got_err and (err or got_err == "")
    # No notes were kept under the word, nor any other file made.
    assert sorted(entry.name for entry in desktop.windows_dir.iterdir()) == before
    assert not desktop.find_windows(cls=harness.MAIN_CLASS)
