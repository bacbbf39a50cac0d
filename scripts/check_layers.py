#!/usr/bin/env python3
"""Fails when a product source includes a folder above its own or beside it.

The layers, top to bottom: app/; notes/; tray/, reminders/, print/ and dialogs/ (side by
side, none includes another); slots/ (the note records, their lookups and the run's flags);
store/; platform/. A file may include its own folder and any folder below it. Only
resources/ids.h, which holds ids and no code, may be included from anywhere. Tests, benches
and fuzzers are not product code and are not checked.

    scripts/check_layers.py [ROOT]     prints each offending include; status 1 when any
"""
import os
import re
import sys

LEVELS = {
    "app": 0,
    "notes": 1,
    "tray": 2, "reminders": 2, "print": 2, "dialogs": 2,
    "slots": 3,
    "store": 4,
    "platform": 5,
}
SHARED = {"resources/ids.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".cpp", ".h")


def offences(root):
    """The includes against the layers."""
    found = []
    for folder in sorted(LEVELS):
        top = os.path.join(root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="latin-1") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match is None:
                            continue
                        target = match.group(1)
                        wrong = wrong_way(folder, target)
                        if wrong:
                            relative = os.path.relpath(path, root).replace(os.sep, "/")
                            found.append("%s:%d: includes %s (%s)" % (relative, number, target, wrong))
    return found


def wrong_way(folder, target):
    """Why an include of target from folder breaks the layers, or None."""
    if target in SHARED:
        return None
    target_folder = target.split("/", 1)[0]
    if target_folder == folder or "/" not in target:
        return None
    if target_folder not in LEVELS:
        return "a folder outside the layers"
    if LEVELS[target_folder] < LEVELS[folder]:
        return "points up"
    if LEVELS[target_folder] == LEVELS[folder]:
        return "points sideways"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = offences(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print("%d include(s) against the layers" % len(found), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
