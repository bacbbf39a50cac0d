"""End-to-end harness: the real NOTERRA.EXE in a throwaway Wine prefix on a headless desktop.

Fixtures (tests/e2e/conftest.py):
    desktop        per test: a `Desktop` -- a fresh copy of the cached prefix template, its Wine
                   virtual desktop (1024x768, taskbar and notification area) running on the
                   session's Xvfb; every Wine process of the prefix is killed at teardown.
    xserver        per session: the `XServer` (a private Xvfb, 1024x768x24, on a free display).
    wine_template  per session: path of the prefix template (built once, cached under build/).

Run them all with scripts/test.sh, or only these with scripts/e2e.sh [pytest arguments].
Environment (both scripts set these; the defaults fit a tree built by them):
    NOTERRA_EXE            the program             default build/win/NOTERRA.EXE
    NOTERRA_PROBE          tests/e2e/probe         default build/win/probe.exe
    NOTERRA_BARE_WINDOW    bench/bare_window       default build/win/bare_window.exe
    NOTERRA_WINE_TEMPLATE  prefix template folder  default build/wine-template

Module functions:
    wait_until(fn, timeout=10, interval=0.05, message=None) -> the first truthy fn() result;
        raises WaitTimeout. Every wait in a test goes through it: never sleep a fixed time.
    side_file(pairs) -> bytes of a text side file (MEMORA.DAT) holding the (key, value) pairs.
    parse_side_file(data) -> [(key, value)] as str (cp1252); raises ValueError when damaged.
    parse_ini(data) -> {section: {key: value}}, names lower-cased as the platform matches them.
    MAIN_CLASS, MAIN_TITLE, EDITOR_ID: the main note's window class, title and editor id.
    MENU: the `into` of keys meant for an open popup menu.

Desktop -- files (names are relative to C:\\windows, the program's Windows directory):
    windows_dir                      pathlib.Path of C:\\windows
    put_file(name, data)             writes bytes, or str (encoded cp1252, line ends kept as given)
    read_file(name) -> bytes | None  None when the file does not exist
Desktop -- processes:
    start_noterra(*args) -> WineProcess   the program, with its command-line arguments
    start_exe(path, *args) -> WineProcess any Windows exe in this prefix
    start_main(*args, timeout=15) -> (WineProcess, Window)  start_noterra + wait_main_window
    wait_main_window(timeout=15, visible=None) -> Window    the main note (class/title above)
    WineProcess.wait_exit(timeout=15) -> exit code; .running; .kill()
Desktop -- windows (a `Window` has hwnd, cls, title, rect (l, t, r, b), visible, enabled,
        iconic, style, exstyle, owner, parent, topmost, pid, id (children only), and
        .width/.height/.center):
    windows() / find_windows(cls=None, title=None, visible=None) -> [Window]
    window(hwnd) -> Window | None    fresh state of one top-level window
    wait_window(cls=None, title=None, visible=None, timeout=10) -> Window
    wait_gone(hwnd, timeout=10)      until the window is gone or hidden
    children(hwnd) -> [Window]; control(parent, control_id) -> Window
    text(hwnd, control_id=None) -> str   WM_GETTEXT (marshalled, so edit controls work; a
                                     Window's title is only the name Wine stores for it)
    wait_text(hwnd, expected, control_id=None, timeout=10)
    post(hwnd, msg, wparam=0, lparam=0); send(...) -> int; command(hwnd, command_id)
    state() -> dict with foreground, active, focus, capture, menuowner, inmenu, caret
    set_foreground(hwnd); wait_foreground(hwnd, timeout=10)
    tray_icons() -> [TrayIcon(text, rect)]  notification-area icons (tooltip text, screen
                                     cell), rightmost (the first added) first
Desktop -- input (asynchronous: wait for the effect afterwards). Every call that types first
        waits (bounded) until the keyboard goes where `into` says, so a key never lands before a
        click or a new window has moved the focus: `into` is the window that must hold the
        focus, or a top-level window that must be the foreground one, or MENU for an open menu.
    wait_focus(into, timeout=10)     that wait on its own
    keys(*combos, into)              SendInput, e.g. keys("ctrl+a", "alt+x", "escape", "f2", into=editor)
    type_text(text, into)            SendInput KEYEVENTF_UNICODE (any text; ANSI program gets cp1252)
    click(x, y, button="left")       SendInput at a screen point; button left|right|middle|double
    click_icon(icon, button="left")  a click on a TrayIcon (a real window manager's desktop
                                     clicks its panel's icons through X: wm_desktop.py)
    xdo_key(*combos, into), xdo_type(text, into), xdo_click(x, y, button=1, repeat=1), xdo_move(x, y)
                                     the same through xdotool on the Xvfb (US keymap only); keys
                                     through X also wait until X hands them to the program
                                     (x_keys_arrive, which a window manager's desktop refines)
    x_window(hwnd) -> X window id    the X window Wine draws hwnd in (0 when none of its own)
Desktop -- screen:
    screenshot(path=None) -> PIL.Image (RGB, desktop coordinates); pixel(x, y) -> (r, g, b)
    probe(*args) -> stdout of tests/e2e/probe (for anything not wrapped here)

Popup menus (TrackPopupMenu) are windows of class "#32768": find one with
wait_window(cls=MENU_CLASS, visible=True). Wine 8 keeps menus inside their owner's process,
so another process cannot read the items' states: check them on a screenshot, or by their
effect after a click.
"""

import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

REPO = pathlib.Path(__file__).resolve().parents[2]
MAIN_CLASS = "MemoraClass"
MAIN_TITLE = "Noterra"
EDITOR_ID = 100
MENU_CLASS = "#32768"
MENU = "menu"   # into=MENU: keys for the open popup menu
WM_COMMAND = 0x0111
WM_CLOSE = 0x0010
DESKTOP_SIZE = (1024, 768)
SCREEN = "1024x768x24"
WINE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    "WINEARCH": "win32",
}
PROBE_TIMEOUT = 30


class WaitTimeout(AssertionError):
    pass


class ProbeError(RuntimeError):
    pass


def wait_until(fn, timeout=10, interval=0.05, message=None):
    deadline = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(message or "condition not met within %.1f s" % timeout)
        time.sleep(interval)


def side_file(pairs):
    """The text side file's bytes: length-prefixed key and value records, then the terminator."""
    def record(text):
        data = text.encode("cp1252") if isinstance(text, str) else bytes(text)
        data += b"\0"
        return len(data).to_bytes(4, "little") + data
    out = b"".join(record(key) + record(value) for key, value in pairs)
    return out + record("[End]")


def parse_side_file(data, raw=False):
    """The side file's pairs, their texts read in code page 1252, or as bytes when raw."""
    records = []
    offset = 0
    while True:
        if offset + 4 > len(data):
            raise ValueError("side file ends before its terminator")
        length = int.from_bytes(data[offset:offset + 4], "little")
        text = data[offset + 4:offset + 4 + length]
        if length == 0 or len(text) != length or text[-1] != 0:
            raise ValueError("bad record at offset %d" % offset)
        offset += 4 + length
        records.append(text[:-1] if raw else text[:-1].decode("cp1252"))
        if len(records) % 2 == 1 and records[-1] in ("[End]", b"[End]"):
            if offset != len(data):
                raise ValueError("bytes after the terminator")
            records.pop()
            return list(zip(records[0::2], records[1::2]))


def parse_ini(data):
    sections = {}
    current = None
    for line in data.decode("cp1252").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


def build_dir():
    """The build folder the test commands were given (NOTERRA_BUILD_DIR), where test output such
    as screenshots goes, so that runs from one checkout into different folders never share it."""
    value = os.environ.get("NOTERRA_BUILD_DIR")
    return pathlib.Path(value) if value else REPO / "build"


def _path_from_env(name, default):
    value = os.environ.get(name)
    return pathlib.Path(value) if value else REPO / default


def exe_path(kind):
    return {
        "noterra": _path_from_env("NOTERRA_EXE", "build/win/NOTERRA.EXE"),
        "probe": _path_from_env("NOTERRA_PROBE", "build/win/probe.exe"),
        "bare_window": _path_from_env("NOTERRA_BARE_WINDOW", "build/win/bare_window.exe"),
    }[kind]


def template_path():
    return _path_from_env("NOTERRA_WINE_TEMPLATE", "build/wine-template")


@dataclass
class Window:
    hwnd: int
    cls: str
    title: str
    rect: tuple
    visible: bool
    enabled: bool = True
    iconic: bool = False
    style: int = 0
    exstyle: int = 0
    owner: int = 0
    parent: int = 0
    topmost: bool = False
    pid: int = 0
    id: int = 0

    @classmethod
    def from_json(cls, line):
        data = json.loads(line)
        data["cls"] = data.pop("class")
        data["rect"] = tuple(data["rect"])
        return cls(**data)

    @property
    def width(self):
        return self.rect[2] - self.rect[0]

    @property
    def height(self):
        return self.rect[3] - self.rect[1]

    @property
    def center(self):
        return ((self.rect[0] + self.rect[2]) // 2, (self.rect[1] + self.rect[3]) // 2)


@dataclass
class TrayIcon:
    text: str
    rect: tuple
    tooltip: int = 0
    tool: int = 0

    @property
    def center(self):
        return ((self.rect[0] + self.rect[2]) // 2, (self.rect[1] + self.rect[3]) // 2)


class XServer:
    """A private Xvfb on the first free display (Xvfb -displayfd picks it)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def build_template(display):
    path = template_path()
    env = dict(os.environ, DISPLAY=display)
    subprocess.run([str(REPO / "scripts/prefix.sh"), "template", str(path)], check=True, env=env)
    return path


class WineProcess:
    def __init__(self, popen, name):
        self.popen = popen
        self.name = name

    @property
    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout=15):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout("%s still running after %.1f s" % (self.name, timeout)) from None

    def kill(self):
        if self.running:
            self.popen.kill()
            self.popen.wait()


@dataclass
class Desktop:
    prefix: pathlib.Path
    display: str
    env: dict = field(default_factory=dict)
    processes: list = field(default_factory=list)

    # -- set-up and teardown ---------------------------------------------------------------

    @classmethod
    def create(cls, template, prefix, display):
        subprocess.run([str(REPO / "scripts/prefix.sh"), "copy", str(template), str(prefix)], check=True)
        env = dict(os.environ, **WINE_ENV)
        env.update(WINEPREFIX=str(prefix), DISPLAY=display)
        desktop = cls(prefix=prefix, display=display, env=env)
        try:
            desktop._start_holder()
        except BaseException:
            desktop.close()
            raise
        return desktop

    def _start_holder(self):
        # Wine closes the virtual desktop shortly after its last process leaves; the holder keeps
        # it (and the taskbar) up between the program's runs within a test.
        self.start_exe(exe_path("probe"), "hold")
        if self._run_probe("wait-window", "Shell_TrayWnd", "", "60000", "visible")[0] != 0:
            raise RuntimeError("the Wine virtual desktop did not come up")

    def restart(self):
        """A fresh virtual desktop and taskbar on the same prefix, its files as they are."""
        self.close()
        self.processes.clear()
        self._start_holder()

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        for process in self.processes:
            try:
                process.popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()

    # -- files -----------------------------------------------------------------------------

    @property
    def windows_dir(self):
        return self.prefix / "drive_c" / "windows"

    def _file(self, name):
        # Wine matches names without regard to case, so tests may too.
        exact = self.windows_dir / name
        if exact.exists():
            return exact
        for entry in self.windows_dir.iterdir():
            if entry.name.lower() == name.lower():
                return entry
        return exact

    def put_file(self, name, data):
        if isinstance(data, str):
            data = data.encode("cp1252")
        self._file(name).write_bytes(data)

    def read_file(self, name):
        path = self._file(name)
        return path.read_bytes() if path.exists() else None

    # -- processes -------------------------------------------------------------------------

    def start_exe(self, path, *args):
        path = pathlib.Path(path)
        if not path.exists():
            raise FileNotFoundError("%s is not built (run scripts/test.sh or build build/win)" % path)
        popen = subprocess.Popen(["wine", str(path), *map(str, args)], env=self.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        process = WineProcess(popen, path.name)
        self.processes.append(process)
        return process

    def start_noterra(self, *args):
        return self.start_exe(exe_path("noterra"), *args)

    def wait_main_window(self, timeout=15, visible=None):
        return self.wait_window(cls=MAIN_CLASS, title=MAIN_TITLE, visible=visible, timeout=timeout)

    def start_main(self, *args, timeout=15):
        process = self.start_noterra(*args)
        return process, self.wait_main_window(timeout=timeout)

    # -- the probe -------------------------------------------------------------------------

    def _probe_command(self, *args):
        return ["wine", str(exe_path("probe")), *map(str, args)]

    def _run_probe(self, *args):
        # Output goes through files, not pipes: the first Wine process of a prefix starts the
        # wineserver and services, which inherit its handles and would hold a pipe open.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen(self._probe_command(*args), env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err)
            try:
                code = process.wait(timeout=PROBE_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise ProbeError("probe %s did not finish" % " ".join(map(str, args))) from None
            out.seek(0)
            err.seek(0)
            return code, out.read().decode(errors="replace"), err.read().decode(errors="replace")

    def probe(self, *args, check=True):
        code, out, err = self._run_probe(*args)
        if check and code != 0:
            raise ProbeError("probe %s failed (%d): %s" % (" ".join(map(str, args)), code, err.strip()))
        return out

    def windows(self):
        return [Window.from_json(line) for line in self.probe("windows").splitlines() if line.strip()]

    def find_windows(self, cls=None, title=None, visible=None):
        return [w for w in self.windows()
                if (cls is None or w.cls == cls) and (title is None or w.title == title)
                and (visible is None or w.visible == visible)]

    def window(self, hwnd):
        return next((w for w in self.windows() if w.hwnd == hwnd), None)

    def wait_window(self, cls=None, title=None, visible=None, timeout=10):
        def found():
            matches = self.find_windows(cls, title, visible)
            return matches[0] if matches else None
        return wait_until(found, timeout, message="no window class=%r title=%r visible=%r within %.1f s"
                          % (cls, title, visible, timeout))

    def wait_gone(self, hwnd, timeout=10):
        def gone():
            w = self.window(hwnd)
            return w is None or not w.visible
        wait_until(gone, timeout, message="window %d still shown after %.1f s" % (hwnd, timeout))

    def children(self, hwnd):
        return [Window.from_json(line) for line in self.probe("children", hwnd).splitlines() if line.strip()]

    def control(self, parent, control_id):
        for child in self.children(parent):
            if child.id == control_id and child.parent == parent:
                return child
        raise ProbeError("window %d has no control %d" % (parent, control_id))

    def text(self, hwnd, control_id=None):
        args = ["text", hwnd] + ([control_id] if control_id is not None else [])
        return json.loads(self.probe(*args))

    def wait_text(self, hwnd, expected, control_id=None, timeout=10):
        last = []

        def matches():
            last[:] = [self.text(hwnd, control_id)]
            return last[0] == expected
        try:
            wait_until(matches, timeout)
        except WaitTimeout:
            raise WaitTimeout("text is %r, expected %r" % (last[0] if last else None, expected)) from None

    def post(self, hwnd, msg, wparam=0, lparam=0):
        self.probe("post", hwnd, msg, wparam, lparam)

    def send(self, hwnd, msg, wparam=0, lparam=0):
        return int(self.probe("send", hwnd, msg, wparam, lparam).strip())

    def command(self, hwnd, command_id):
        self.probe("command", hwnd, command_id)

    def state(self):
        return json.loads(self.probe("state"))

    def set_foreground(self, hwnd):
        self.probe("foreground", hwnd, check=False)
        self.wait_foreground(hwnd)

    def wait_foreground(self, hwnd, timeout=10):
        seen = {}

        def ready():
            seen.update(self.state())
            return seen["foreground"] == hwnd
        try:
            wait_until(ready, timeout)
        except WaitTimeout:
            raise WaitTimeout("window %d did not become the foreground window; last seen %r" % (hwnd, seen))

    def tray_icons(self):
        icons = []
        for line in self.probe("tray").splitlines():
            if line.strip():
                data = json.loads(line)
                icons.append(TrayIcon(text=data["text"], rect=tuple(data["rect"]),
                                      tooltip=data["tooltip"], tool=data["tool"]))
        return sorted(icons, key=lambda icon: -icon.rect[0])

    # -- input -----------------------------------------------------------------------------

    def wait_focus(self, into, timeout=10, through_x=False):
        """Until the keyboard goes where `into` says: a window that must hold the focus (a
        control, an editor), a top-level window that must be the foreground one (keys meant for
        the whole window, e.g. a dialog's Esc), or MENU for the open popup menu. Keys sent
        through X (through_x) also wait until X delivers them to the program."""
        last = []

        def ready():
            state = self.state()
            last[:] = [state]
            if through_x and not self.x_keys_arrive(state):
                return False
            if into == MENU:
                return state["inmenu"] or state["popupmenu"]
            return state["focus"] == into or state["foreground"] == into
        try:
            wait_until(ready, timeout)
        except WaitTimeout:
            raise WaitTimeout("keys for %r: the keyboard stayed with %r%s"
                              % (into, last[0] if last else None, self.x_focus_note() if through_x else "")) from None

    def x_keys_arrive(self, state):
        """On the virtual desktop every key of the Xvfb goes into Wine's desktop window, which
        hands it to the foreground window."""
        return True

    def x_focus_note(self):
        """What a failed wait for keys through X adds to its message."""
        return ""

    def x_window(self, hwnd):
        return int(self.probe("xwindow", hwnd))

    def keys(self, *combos, into):
        self.wait_focus(into)
        self.probe("keys", *combos)

    def type_text(self, text, *, into):
        units = text.encode("utf-16-le")
        hex_units = "".join("%04X" % int.from_bytes(units[i:i + 2], "little") for i in range(0, len(units), 2))
        if hex_units:
            self.wait_focus(into)
            self.probe("type", hex_units)

    def click(self, x, y, button="left"):
        self.probe("click", x, y, button)

    def click_icon(self, icon, button="left"):
        self.click(*icon.center, button=button)

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def xdo_key(self, *combos, into):
        self.wait_focus(into, through_x=True)
        self._xdotool("key", "--clearmodifiers", *combos)

    def xdo_type(self, text, *, into):
        self.wait_focus(into, through_x=True)
        self._xdotool("type", "--delay", "20", text)

    def xdo_move(self, x, y):
        self._xdotool("mousemove", x, y)

    def xdo_click(self, x, y, button=1, repeat=1):
        self._xdotool("mousemove", x, y, "click", "--repeat", repeat, button)

    # -- screen ----------------------------------------------------------------------------

    def screenshot(self, path=None):
        from PIL import Image
        target = pathlib.Path(path) if path else self.prefix / "screenshot.png"
        subprocess.run(["import", "-display", self.display, "-window", "root", str(target)],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        with Image.open(target) as image:
            return image.convert("RGB")

    def pixel(self, x, y):
        return self.screenshot().getpixel((x, y))
