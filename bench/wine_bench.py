"""What the benches under Wine share: the probe, their agent inside the prefix (tests/e2e/probe),
the Unix processes behind a prefix's Windows programs and their /proc figures, and a full
store of four notes with ten pages each.

    agent(desktop, *args, env=None, timeout=60) -> stdout of probe.exe; AgentError on failure
    windows_path(path) -> str                  a host path as the prefix's programs name it (Z:)
    unix_pids(desktop, exe_name) -> [pid]      Unix processes of that exe in this prefix
    memory_kib(pid) -> {"VmRSS": kB, "RssAnon": kB}
    context_switches(pid) -> voluntary + nonvoluntary switches of all its threads so far
    resident_by_mapping(pid) -> {mapped file or kind: resident kB}
    page_text(note, page, tag="", size=PAGE_BYTES) -> str   a page's text in the editor's form
    stored_form(text) -> str                   the same text as the store keeps it
    full_store(tag="") -> (settings bytes, side-file bytes)  four notes of ten full pages
    NOTES: (section, class name, window title) of the four notes
"""

import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness  # noqa: E402

NOTES = (
    ("Memora", "MemoraClass", "Noterra"),
    ("Memora Green", "MemoraClassV", "Noterra Green"),
    ("Memora Blue", "MemoraClassB", "Noterra Blue"),
    ("Memora Red", "MemoraClassR", "Noterra Red"),
)
PAGES = 10
# A full page at the default page size: the editor form with its line ends fits 2048 bytes.
PAGE_BYTES = 1990
LINE_END_MARK = "\xa3"
# Where each note sits, apart from the others: x, y, width, height.
PLACES = ((40, 40, 300, 220), (360, 40, 300, 220), (40, 300, 300, 220), (360, 300, 300, 220))
AGENT_TIMEOUT = 60


class AgentError(RuntimeError):
    pass


def agent_path():
    return harness.exe_path("probe")


def run_agent(desktop, *args, env=None, timeout=AGENT_TIMEOUT):
    # Files, not pipes: a program the agent starts inherits its output and would hold a pipe open.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(["wine", str(agent_path()), *map(str, args)], env=env or desktop.env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise AgentError("probe %s did not finish" % " ".join(map(str, args))) from None
        out.seek(0)
        err.seek(0)
        return code, out.read().decode(errors="replace"), err.read().decode(errors="replace")


def agent(desktop, *args, env=None, timeout=AGENT_TIMEOUT):
    code, out, err = run_agent(desktop, *args, env=env, timeout=timeout)
    if code != 0:
        raise AgentError("probe %s failed (%d): %s" % (" ".join(map(str, args[:2])), code, err.strip()))
    return out


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def unix_pids(desktop, exe_name):
    """Unix processes running exe_name (any case) with this desktop's prefix."""
    wanted = ("WINEPREFIX=%s" % desktop.prefix).encode()
    name = exe_name.lower().encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().split(b"\0")[0]
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if wanted in environment and command.lower().replace(b"\\", b"/").split(b"/")[-1] == name:
            pids.append(int(entry))
    return sorted(pids)


def _status(path):
    fields = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def memory_kib(pid):
    fields = _status("/proc/%d/status" % pid)
    return {key: int(fields[key].split()[0]) for key in ("VmRSS", "RssAnon")}


def resident_by_mapping(pid):
    """Resident memory per mapped file (DLLs, the exe, fonts) and per anonymous kind."""
    sizes = {}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                name = fields[5] if len(fields) >= 6 else "[anonymous]"
                name = os.path.basename(name) if name.startswith("/") else name
            elif fields[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sizes


def context_switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            fields = _status("/proc/%d/task/%s/status" % (pid, task))
        except OSError:
            continue   # a thread that ended meanwhile
        total += int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
    return total


def page_text(note, page, tag="", size=PAGE_BYTES):
    line = "Note %d page %d %s: the quick brown fox jumps over the lazy dog.\r\n" % (note, page, tag)
    text = ""
    while len(text) + len(line) <= size:
        text += line
    return text + "x" * (size - len(text))


def stored_form(text):
    return text.replace("\r\n", LINE_END_MARK)


def full_settings():
    ini = ""
    for index, (section, _, _) in enumerate(NOTES):
        x, y, width, height = PLACES[index]
        ini += "[%s]\r\n" % section
        if index == 0:
            ini += "ShowStartup=1\r\n"
        ini += "PosX=%d\r\nPosY=%d\r\nSizeX=%d\r\nSizeY=%d\r\nPage=0\r\n" % (x, y, width, height)
        ini += "".join("Title%d=Page %d\r\n" % (page, page + 1) for page in range(PAGES))
    return ini.encode("cp1252")


def full_store(tag=""):
    pairs = [("%s_Text%d" % (section, page), stored_form(page_text(index, page, tag)))
             for index, (section, _, _) in enumerate(NOTES) for page in range(PAGES)]
    return full_settings(), harness.side_file(pairs)
