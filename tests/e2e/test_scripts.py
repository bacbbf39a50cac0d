"""The start scripts stop at once, and say why, when there is no X display for Wine: before
run.sh installs or builds anything, and before the installed command's launcher starts Wine."""

import os
import subprocess

import pytest

import harness

SCRIPTS = {
    "run.sh": [harness.REPO / "scripts" / "run.sh"],
    "launcher": [harness.REPO / "scripts" / "launch.sh", "NOTERRA.EXE"],
}
DISPLAYS = [
    pytest.param({}, "no display", id="no-display"),
    pytest.param({"WAYLAND_DISPLAY": "wayland-0"}, "XWayland", id="wayland-only"),
]
# Every tool the scripts would install, build or start with leaves a mark instead.
TOOLS = ("apt-get", "sudo", "dpkg-query", "cmake", "wine", "wineboot")


@pytest.mark.parametrize("script", SCRIPTS)
@pytest.mark.parametrize("display, words", DISPLAYS)
def test_start_scripts_stop_first_without_an_x_display(tmp_path, script, display, words):
    tools = tmp_path / "bin"
    tools.mkdir()
    marks = tmp_path / "called"
    for tool in TOOLS:
        (tools / tool).write_text("#!/bin/sh\necho %s >>'%s'\n" % (tool, marks))
        (tools / tool).chmod(0o755)
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(display, PATH="%s:%s" % (tools, env["PATH"]), NOTERRA_BUILD_DIR=str(tmp_path / "build"),
               WINEPREFIX=str(tmp_path / "prefix"))
    result = subprocess.run([str(arg) for arg in SCRIPTS[script]], env=env, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    assert result.returncode == 1
    assert words in result.stderr
    assert not marks.exists(), "called: %s" % marks.read_text().split()
    assert not (tmp_path / "build").exists() and not (tmp_path / "prefix").exists()
