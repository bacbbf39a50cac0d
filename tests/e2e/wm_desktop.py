"""The program on a desktop with a real window manager, started the way scripts/run.sh starts it:
openbox and a tint2 panel (taskbar and systray) on a private Xvfb, no Wine virtual desktop, and
the prefix set up by scripts/launch.sh (the Wine fonts, Decorated=N for NOTERRA.EXE).

Fixture (conftest.py):
    wm_desktop   per test: a `WmDesktop` on an Xvfb of its own (1024x768x24) with openbox and
                 tint2 running; at teardown every process of it is ended, and after a failure
                 a screenshot is kept beside the test's prefix.

A WmDesktop is a harness.Desktop: the files, the windows and the probe, input (keys, type_text,
click, xdo_*) and screenshots work as documented in harness.py; the Wine windows are X
top-levels here, managed by openbox. What differs:
    start_noterra(*args, new_group=False) -> WineProcess   scripts/launch.sh NOTERRA.EXE args, as
                                          run.sh starts it (in a process group of its own)
    start_command(argv, new_group=False, **env) -> WineProcess   any command in the session, env
                                          changed for it
    panel_rect() -> (l, t, r, b)          tint2's panel window on the screen
    tray_icons() -> [TrayIcon]            the icons docked in the panel's systray, rightmost (the
                                          first added) first; each icon's text is the tip of the
                                          note whose sheet colour its picture shows ("Noterra",
                                          "Noterra Green", ...; "" when no known colour is seen),
                                          so note_ui's wait_icon, open_tray_menu, ... work as they are
    click_icon(icon, button="left")       an X click on the icon (xdotool), as the user's mouse;
                                          the pointer then rests on the panel just above it
    icon_size_hints(icon) -> (w, h)       the largest size the icon's window asks for
    x_focus() -> X window id              the window X sends the keys to
    wait_window_manager()                 until openbox has handled everything sent to it before
    wait_gone(hwnd, timeout=10)           also until X no longer shows it and openbox has caught up
    xdo_press(x, y, button=1), xdo_release(button=1)   a button pressed at a point and released
                                          where the pointer then is (xdo_move between: a drag)
    x_windows() -> [XWindow]              the X window tree (id, name, res_class, rect, depth)
    x_stacking() -> [X window id]         the root's children (openbox's frames, and the windows
                                          Wine places itself), the topmost first
    x_top_level(hwnd) -> X window id      the root's child that shows hwnd (its frame), 0 if none
Keys through X (xdo_key, xdo_type) wait until X's focus is on a window of the foreground
window's thread (Wine hands a key that comes in on any of them to that thread's focus): on a
busy machine openbox hands the X focus over late, and a key sent before lands elsewhere. A
click on an icon first waits for openbox to catch up, so that a focus change it still owes (for
a click on the bare desktop, a note that went away) cannot take the keys from what it opens.
Module functions:
    selection_owner(display, name) -> X window id of the owner of a selection, 0 when none
    window_manager_barrier(display, timeout)   until openbox has handled what was sent before
    parse_tree(text) -> [XWindow]         the windows of `xwininfo -root -tree` output

Set-up order, each step waited for with a bounded poll: Xvfb; openbox (it sets
_NET_SUPPORTING_WM_CHECK on the root); tint2 (it owns _NET_SYSTEM_TRAY_S0), so Wine docks its
icons in the panel from the first; the prefix, a copy of the template with its virtual desktop
taken out. openbox and tint2 get a home folder of their own in the test's folder: neither writes
into the user's. With NOTERRA_OPENBOX_FOCUS_LOG set, openbox logs its focus decisions there.
"""

import ctypes
import os
import pathlib
import re
import signal
import subprocess
from dataclasses import dataclass

import harness
from harness import REPO, TrayIcon, WaitTimeout, wait_until

LAUNCHER = REPO / "scripts" / "launch.sh"
PANEL_NAME = "tint2"
# Set (to anything) to have openbox write each focus decision to the test's openbox.log, which
# is kept after a failure.
OPENBOX_FOCUS_LOG = "NOTERRA_OPENBOX_FOCUS_LOG"
PANEL_HEIGHT = 30
TRAY_SELECTION = "_NET_SYSTEM_TRAY_S0"
WM_CHECK = "_NET_SUPPORTING_WM_CHECK"
START_TIMEOUT = 30

# The sheet colour of each note's icon picture, and that note's tip.
SHEET_TIPS = {
    (255, 255, 0): "Noterra",
    (0, 255, 0): "Noterra Green",
    (0, 255, 255): "Noterra Blue",
    (255, 0, 0): "Noterra Red",
}
# Far from every colour of the icons' 16-colour palette, so nothing of the panel passes for an
# icon's sheet or its black exclamation mark.
PANEL_COLOUR = "#3c4650"

# Wine docks each icon as a window of 20x20 (the small icon and a 2-pixel border on each side),
# and on a busy machine a request to give it that size can reach tint2 after the docking. In a
# cell of another size tint2 refuses it and answers with a made-up ConfigureNotify at 0,0 of its
# own cell, which Wine reads, as such events are meant, as a place on the screen: for Wine the
# icon's window then lies outside the panel, no redraw reaches it and it stays blank for good.
TRAY_ICON_SIZE = 20

# Plain and still: no clock, no launcher, no hover effects that would tint an icon.
TINT2RC = """\
rounded = 0
border_width = 0
background_color = {colour} 100
border_color = {colour} 100
panel_items = TS
panel_size = 100% {height}
panel_margin = 0 0
panel_padding = 0 0 0
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
panel_window_name = {name}
strut_policy = follow_size
disable_transparency = 1
mouse_effects = 0
taskbar_mode = single_desktop
taskbar_background_id = 0
task_text = 1
task_icon = 1
task_background_id = 0
task_active_background_id = 0
task_tooltip = 0
systray_padding = 4 2 4
systray_background_id = 0
systray_sort = right2left
systray_icon_size = {icon_size}
systray_icon_asb = 100 0 0
""".format(colour=PANEL_COLOUR, height=PANEL_HEIGHT, name=PANEL_NAME, icon_size=TRAY_ICON_SIZE)


def _x11():
    lib = ctypes.CDLL("libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetSelectionOwner.restype = ctypes.c_ulong
    lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)   # SubstructureNotifyMask | SubstructureRedirectMask


def _x11_calls(lib):
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                       ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    return lib


def window_manager_barrier(display, timeout):
    """Asks openbox for the frame extents of a new, unmapped window and waits for the answer: openbox
    handles its events in order, so by then it has handled every one sent to it before."""
    lib = _x11_calls(_x11())
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        raise WaitTimeout("no connection to %s" % display)
    try:
        root = lib.XDefaultRootWindow(connection)
        window = lib.XCreateSimpleWindow(connection, root, 0, 0, 1, 1, 0, 0, 0)
        extents = lib.XInternAtom(connection, b"_NET_FRAME_EXTENTS", 0)
        message = _ClientMessage(type=CLIENT_MESSAGE, window=window, format=32,
                                 message_type=lib.XInternAtom(connection, b"_NET_REQUEST_FRAME_EXTENTS", 0))
        lib.XSendEvent(connection, root, 0, SUBSTRUCTURE_MASKS, ctypes.byref(message))
        lib.XFlush(connection)

        def answered():
            kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            lib.XGetWindowProperty(connection, window, extents, 0, 4, 0, 0, ctypes.byref(kind), ctypes.byref(size),
                                   ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
            if data:
                lib.XFree(data)
            return kind.value != 0
        try:
            wait_until(answered, timeout, message="openbox did not answer a request for frame extents")
        finally:
            lib.XDestroyWindow(connection, window)
    finally:
        lib.XCloseDisplay(connection)


def selection_owner(display, name):
    lib = _x11()
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        return 0
    try:
        return lib.XGetSelectionOwner(connection, lib.XInternAtom(connection, name.encode(), 0))
    finally:
        lib.XCloseDisplay(connection)


def _as_a_terminal_starts_it():
    """A terminal's shell starts a command with Ctrl+C and Ctrl+\\ in their default state. A test
    run started in the background (a CI job, a script run with &) ignores both, and a shell
    started with a signal ignored cannot trap it, so the command would not see a Ctrl+C."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)


@dataclass
class XWindow:
    id: int
    name: str
    res_class: str
    rect: tuple     # screen coordinates (l, t, r, b)
    depth: int      # 0 for the root's children
    parent: int

    @property
    def center(self):
        return ((self.rect[0] + self.rect[2]) // 2, (self.rect[1] + self.rect[3]) // 2)


# One line of `xwininfo -root -tree`:  0x400008 "tint2": ("tint2" "Tint2")  1024x30+0+0  +0+738
_TREE_LINE = re.compile(r'^(?P<indent>\s*)(?P<id>0x[0-9a-f]+) (?:"(?P<name>.*)"|\(has no name\)): '
                        r'\((?:"(?P<res>[^"]*)" "(?P<cls>[^"]*)")?\)\s+(?P<w>\d+)x(?P<h>\d+)'
                        r'[+-]-?\d+[+-]-?\d+\s+\+(?P<x>-?\d+)\+(?P<y>-?\d+)')


def parse_tree(text):
    windows, stack = [], []   # stack: (indent, id) of the open ancestors
    for line in text.splitlines():
        match = _TREE_LINE.match(line)
        if match is None:
            continue
        indent = len(match["indent"])
        while stack and stack[-1][0] >= indent:
            stack.pop()
        x, y, w, h = (int(match[k]) for k in ("x", "y", "w", "h"))
        window = XWindow(id=int(match["id"], 16), name=match["name"] or "", res_class=match["cls"] or "",
                         rect=(x, y, x + w, y + h), depth=len(stack), parent=stack[-1][1] if stack else 0)
        windows.append(window)
        stack.append((indent, window.id))
    return windows


class WmDesktop(harness.Desktop):

    @classmethod
    def create(cls, template, folder):
        """A desktop in `folder` (the test's own): the prefix, the home, the panel's config."""
        folder = pathlib.Path(folder)
        home = folder / "home"
        home.mkdir(parents=True, exist_ok=True)
        server = harness.XServer()
        desktop = cls(prefix=folder / "prefix", display=server.display)
        desktop.server = server
        desktop.helpers = []
        try:
            desktop._start_session(template, folder, home)
        except BaseException:
            desktop.close()
            raise
        return desktop

    def _start_session(self, template, folder, home):
        session_env = dict(os.environ, DISPLAY=self.display, HOME=str(home),
                           XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
                           XDG_CACHE_HOME=str(home / ".cache"))
        session_env.pop("WAYLAND_DISPLAY", None)
        openbox = ["openbox", "--sm-disable"]
        if os.environ.get(OPENBOX_FOCUS_LOG):
            openbox.append("--debug-focus")
        self._start_helper(openbox, session_env, folder / "openbox.log")
        wait_until(lambda: self._root_has(WM_CHECK), START_TIMEOUT, message="openbox did not start")
        rc = folder / "tint2rc"
        rc.write_text(TINT2RC)
        self._start_helper(["tint2", "-c", str(rc)], session_env, folder / "tint2.log")
        wait_until(lambda: selection_owner(self.display, TRAY_SELECTION), START_TIMEOUT,
                   message="tint2's systray did not start")
        wait_until(lambda: self._panel(), START_TIMEOUT, message="tint2's panel is not on the screen")

        subprocess.run([str(REPO / "scripts/prefix.sh"), "copy", str(template), str(self.prefix)], check=True)
        self.env = dict(session_env, **harness.WINE_ENV)
        self.env["WINEPREFIX"] = str(self.prefix)
        # The template runs every process in one virtual desktop; a user's prefix has none.
        subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/f"],
                       env=self.env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def _start_helper(self, command, env, log):
        with open(log, "wb") as out:
            self.helpers.append(subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                                 stderr=subprocess.STDOUT, start_new_session=True))

    def _root_has(self, prop):
        result = subprocess.run(["xprop", "-display", self.display, "-root", prop], capture_output=True,
                                text=True, stdin=subprocess.DEVNULL, timeout=30)
        return result.returncode == 0 and "window id" in result.stdout

    def close(self):
        if self.env:
            super().close()
        for helper in reversed(getattr(self, "helpers", [])):
            helper.terminate()
            try:
                helper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                helper.kill()
                helper.wait()
        if getattr(self, "server", None) is not None:
            self.server.close()

    # -- the program, as the user starts it ------------------------------------------------

    def start_noterra(self, *args, new_group=False):
        exe = harness.exe_path("noterra")
        if not exe.exists():
            raise FileNotFoundError("%s is not built (run scripts/test.sh or build build/win)" % exe)
        return self.start_command([LAUNCHER, exe, *args], new_group=new_group)

    def start_command(self, argv, new_group=False, **env):
        """Any command in the session (the installed `noterra`, say), with these variables
        changed for it; with new_group, in a process group of its own, as a terminal runs it."""
        popen = subprocess.Popen([str(arg) for arg in argv], env=dict(self.env, **env),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=new_group,
                                 preexec_fn=_as_a_terminal_starts_it if new_group else None)
        process = harness.WineProcess(popen, pathlib.Path(str(argv[0])).name)
        self.processes.append(process)
        return process

    # -- the X side: window tree, panel and its systray ------------------------------------

    def x_windows(self):
        result = subprocess.run(["xwininfo", "-display", self.display, "-root", "-tree"], capture_output=True,
                                text=True, check=True, stdin=subprocess.DEVNULL, timeout=30)
        return parse_tree(result.stdout)

    def x_stacking(self):
        return [window.id for window in self.x_windows() if window.depth == 0]

    def x_top_level(self, hwnd):
        own = self.x_window(hwnd)
        parents = {window.id: window for window in self.x_windows()}
        while own in parents and parents[own].depth > 0:
            own = parents[own].parent
        return own if own in parents else 0

    def _viewable(self, window_id):
        result = subprocess.run(["xwininfo", "-display", self.display, "-id", str(window_id)],
                                capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=30)
        return result.returncode == 0 and "Map State: IsViewable" in result.stdout

    def _panel(self, windows=None):
        for window in windows if windows is not None else self.x_windows():
            if window.name == PANEL_NAME and window.res_class.lower() == PANEL_NAME:
                return window
        return None

    def panel_rect(self):
        panel = self._panel()
        if panel is None:
            raise WaitTimeout("tint2's panel is gone")
        return panel.rect

    def _docked(self):
        """The client windows embedded in the panel: tint2 wraps each icon in a window of its own,
        so they are the panel's descendants that carry a class of their own."""
        windows = self.x_windows()
        panel = self._panel(windows)
        if panel is None:
            return []
        below = {panel.id}
        docked = []
        for window in windows:
            if window.parent in below:
                below.add(window.id)
                if window.res_class:
                    docked.append(window)
        return [window for window in docked if self._viewable(window.id)]

    def tray_icons(self):
        docked = self._docked()
        if not docked:
            return []
        image = self.screenshot()
        icons = [TrayIcon(text=_tip_of(image.crop(window.rect)), rect=window.rect) for window in docked]
        return sorted(icons, key=lambda icon: -icon.rect[0])

    def icon_size_hints(self, icon):
        for window in self._docked():
            if window.rect == icon.rect:
                result = subprocess.run(["xprop", "-display", self.display, "-id", str(window.id), "WM_NORMAL_HINTS"],
                                        capture_output=True, text=True, check=True, stdin=subprocess.DEVNULL,
                                        timeout=30)
                match = re.search(r"program specified maximum size: (\d+) by (\d+)", result.stdout)
                if match is None:
                    raise AssertionError("the icon's window states no largest size: %r" % result.stdout)
                return int(match[1]), int(match[2])
        raise WaitTimeout("no docked window at %r" % (icon.rect,))

    def click_icon(self, icon, button="left"):
        """A pointer left resting on an icon brings up Wine's tip for it, which comes up as a
        window that openbox hands the X focus to: the menu or note the click opened would lose
        its keys to it, about 0.6 s after the click. So the pointer leaves the icon in the same
        command, as the user's hand moves on to what the click opens: onto the panel's strip
        above the icon, below the bottom of the work area where a tray menu ends, so that the
        menu comes up in the same place whether it reads the pointer before or after the move."""
        self.wait_window_manager()
        rest = (icon.center[0], (self.panel_rect()[1] + icon.rect[1]) // 2)
        self._xdotool("mousemove", *icon.center, "click", {"left": 1, "middle": 2, "right": 3}[button],
                      "mousemove", *rest)

    def xdo_press(self, x, y, button=1):
        self._xdotool("mousemove", x, y, "mousedown", button)

    def xdo_release(self, button=1):
        self._xdotool("mouseup", button)

    def wait_gone(self, hwnd, timeout=10):
        """Gone from the X screen as well, and openbox done with it: when the focused window goes,
        openbox moves the X focus elsewhere, and late on a busy machine that would take the keys
        from whatever opens next."""
        x_window = self.x_window(hwnd)
        super().wait_gone(hwnd, timeout)
        if x_window:
            wait_until(lambda: not self._viewable(x_window), timeout,
                       message="window %d still on the X screen after %.1f s" % (hwnd, timeout))
        self.wait_window_manager()

    def wait_window_manager(self):
        window_manager_barrier(self.display, START_TIMEOUT)

    def x_focus(self):
        result = subprocess.run(["xdotool", "getwindowfocus"], env=self.env, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=30)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else 0

    def x_focus_note(self):
        focus = self.x_focus()
        owner = next((w for w in self.x_windows() if w.id == focus), None)
        return ", X focus %#x (%s)" % (focus, "%r %r" % (owner.name, owner.res_class) if owner else "not a window")

    def x_keys_arrive(self, state):
        return self.x_focus() in state["threadx"]


def _tip_of(cell):
    counts = {}
    for colour in cell.getdata():
        if colour in SHEET_TIPS:
            counts[colour] = counts.get(colour, 0) + 1
    if not counts:
        return ""
    return SHEET_TIPS[max(counts, key=counts.get)]
