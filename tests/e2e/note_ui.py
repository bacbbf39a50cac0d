"""What a user of the real program sees and does around the tray: prepared note files, the
notification-area icons and their pictures, and the tray menus, read from their pixels and
clicked by item name.

    write_notes(desktop, sections, texts, name="MEMORA")   the settings file and side file
    settings(desktop, name="MEMORA.INI") / stored_texts(desktop, name="MEMORA.DAT")
    live_icons(desktop) -> [TrayIcon]                       the icons on show (removed ones left out)
    wait_icons(desktop, tips) -> {tip: TrayIcon}            exactly these icons, in any order
    wait_icon(desktop, tip) -> TrayIcon
    icon_cell(image, icon) -> Image                         the icon's 20 x 20 cell
    cell_marked(cell) / unmarked(cell)                      the exclamation mark and its removal
    open_tray_menu(desktop, tip, items) -> TrayMenu         right click, wait until painted
    TrayMenu.item(name) -> MenuItem(greyed, bold, checked); TrayMenu.choose(desktop, *path)
    wait_icon_picture(desktop, tip, marked) -> Image        the icon's cell once in that state
    wait_no_menu(desktop)
    open_note_by_icon(desktop, tip, cls) -> Window          left click, wait shown and focused
    editor_of(desktop, note) -> hwnd                        the note's editor, the `into` of keys
    exit_program(desktop, process, main)                    Exit command, process ends
    wait_question(desktop, note) -> Window                  the message box the note owns, shown
    answer_yes(desktop, box)                                a click on its Yes button
"""

from dataclasses import dataclass

import harness
from harness import MENU_CLASS, parse_ini, parse_side_file, wait_until

SCREENS = harness.build_dir() / "cmds-screens"

MAIN_MENU = ("Open", "New", "Print", "Close", "Always on top", "Choose Font...", "Show at startup",
             "Only one tray-icon", "Colors", "Memory...", "About", "Help", "Exit")
NOTE_MENU = ("Open", "New", "Print", "Close", "Always on top", "Choose Font...", "About", "Help",
             "Destroy")
COLORS_MENU = ("Background", "Text")
SUB_MENUS = {"Colors": COLORS_MENU}

DIALOG_CLASS = "#32770"
IDYES = 6
GREEN_CLASS = "MemoraClassV"
GREEN_TITLE = "Noterra Green"
IDM_EXIT = 205

# Menu text is drawn without smoothing: black when enabled, this grey when greyed.
BLACK = (0, 0, 0)
GREY_TEXT = (128, 128, 128)
MENU_INK = (BLACK, GREY_TEXT)
# The check mark sits in a column left of the item texts, which start 19 px into the menu.
CHECK_COLUMN = 16
# Bold strokes are two pixels wide, so nearly every ink pixel has an ink neighbour in its row;
# in the regular face well under two thirds do.
BOLD_PAIRED_SHARE = 0.8


def write_notes(desktop, sections, texts=(), name="MEMORA"):
    """sections: {section: {key: value}} in order; texts: (side-file key, stored text) pairs."""
    ini = ""
    for section, keys in sections.items():
        ini += "[%s]\r\n" % section
        ini += "".join("%s=%s\r\n" % (key, value) for key, value in keys.items())
    desktop.put_file(name + ".INI", ini)
    if texts:
        desktop.put_file(name + ".DAT", harness.side_file(list(texts)))


def settings(desktop, name="MEMORA.INI"):
    data = desktop.read_file(name)
    return parse_ini(data) if data is not None else {}


def stored_texts(desktop, name="MEMORA.DAT"):
    data = desktop.read_file(name)
    return dict(parse_side_file(data)) if data is not None else {}


def live_icons(desktop):
    """The icons on show: the shell keeps a removed icon's tip as a tool of no width."""
    return [icon for icon in desktop.tray_icons() if icon.rect[2] > icon.rect[0]]


def wait_icons(desktop, tips, timeout=10):
    """Waits until the notification area holds exactly the icons with these tips."""
    wanted = sorted(tips)
    last = []

    def matches():
        last[:] = [live_icons(desktop)]
        return sorted(icon.text for icon in last[0]) == wanted
    try:
        wait_until(matches, timeout)
    except harness.WaitTimeout:
        raise harness.WaitTimeout("tray tips %r, expected %r" % ([i.text for i in last[0]], wanted)) from None
    return {icon.text: icon for icon in last[0]}


def icon_cell(image, icon):
    return image.crop(icon.rect)


def cell_marked(cell):
    """The exclamation mark of the marked pictures is the only black in a note icon."""
    return BLACK in set(cell.getdata())


def unmarked(cell):
    """The marked picture with its exclamation mark painted over in the sheet colour."""
    width, height = cell.size
    pixels = cell.load()
    marks = [(x, y) for y in range(height) for x in range(width) if pixels[x, y] == BLACK]
    if not marks:
        return cell.copy()
    x, y = marks[0]
    sheet = pixels[x - 1, y]
    out = cell.copy()
    for point in marks:
        out.putpixel(point, sheet)
    return out


def wait_icon_picture(desktop, tip, marked, timeout=10):
    """The icon's cell once it shows (or no longer shows) the exclamation mark."""
    def cell():
        icons = {icon.text: icon for icon in live_icons(desktop)}
        if tip not in icons:
            return None
        image = icon_cell(desktop.screenshot(), icons[tip])
        return image if cell_marked(image) == marked else None
    return wait_until(cell, timeout, message="icon %r never showed the %s picture"
                      % (tip, "marked" if marked else "plain"))


@dataclass
class MenuItem:
    name: str
    top: int
    bottom: int
    greyed: bool
    bold: bool
    checked: bool

    @property
    def y(self):
        return (self.top + self.bottom) // 2


@dataclass
class TrayMenu:
    window: harness.Window
    image: object
    items: dict

    def item(self, name):
        return self.items[name]

    def crop(self):
        return self.image.crop(self.window.rect)

    def click_item(self, desktop, name):
        desktop.click(self.window.rect[0] + 40, self.items[name].y)

    def choose(self, desktop, *path):
        """Clicks through the items of path; a middle step opens its sub-menu."""
        menu = self
        for index, name in enumerate(path):
            menu.click_item(desktop, name)
            if index + 1 < len(path):
                menu = wait_menu(desktop, SUB_MENUS[name], exclude=(menu.window.hwnd,))
        return menu


def read_menu(image, rect, names):
    """The text rows of a menu window in order, each with its state; None when the number of
    rows is not the number of names (the menu is not fully painted yet)."""
    left, top, right, bottom = rect
    pixels = image.load()
    bands, current = [], None
    for y in range(top + 1, bottom - 1):
        inked = any(pixels[x, y] in MENU_INK for x in range(left + 2, right - 2))
        if inked:
            current = [y, y] if current is None else [current[0], y]
        elif current is not None:
            bands.append(current)
            current = None
    if current is not None:
        bands.append(current)
    if len(bands) != len(names):
        return None
    items = {}
    for name, (band_top, band_bottom) in zip(names, bands):
        ink = [(x, y) for y in range(band_top, band_bottom + 1) for x in range(left + 2, right - 2)
               if pixels[x, y] in MENU_INK]
        text = [(x, y) for x, y in ink if x >= left + CHECK_COLUMN]
        text_set = set(text)
        paired = sum(1 for x, y in text if (x - 1, y) in text_set or (x + 1, y) in text_set)
        items[name] = MenuItem(
            name=name, top=band_top, bottom=band_bottom,
            greyed=all(pixels[p] == GREY_TEXT for p in text),
            bold=paired >= BOLD_PAIRED_SHARE * len(text),
            checked=any(x < left + CHECK_COLUMN for x, _ in ink))
    return items


def wait_menu(desktop, names, exclude=(), timeout=10):
    def painted():
        menus = [w for w in desktop.find_windows(cls=MENU_CLASS, visible=True) if w.hwnd not in exclude]
        if not menus:
            return None
        image = desktop.screenshot()
        items = read_menu(image, menus[0].rect, names)
        return TrayMenu(menus[0], image, items) if items else None
    return wait_until(painted, timeout, message="no painted menu with the items %r" % (names,))


def wait_icon(desktop, tip, timeout=10):
    def found():
        return next((icon for icon in live_icons(desktop) if icon.text == tip), None)
    return wait_until(found, timeout, message="no tray icon %r" % tip)


def open_tray_menu(desktop, tip, names):
    desktop.click_icon(wait_icon(desktop, tip), button="right")
    return wait_menu(desktop, names)


def menu_open(desktop):
    return bool(desktop.find_windows(cls=MENU_CLASS, visible=True))


def wait_no_menu(desktop, timeout=10):
    wait_until(lambda: not menu_open(desktop), timeout, message="a menu is still open")


def open_note_by_icon(desktop, tip, cls):
    desktop.click_icon(wait_icon(desktop, tip))
    note = desktop.wait_window(cls=cls, title=tip, visible=True)
    desktop.wait_foreground(note.hwnd)
    return note


def editor_of(desktop, note):
    return desktop.control(note.hwnd, harness.EDITOR_ID).hwnd


def exit_program(desktop, process, main):
    desktop.command(main.hwnd, IDM_EXIT)
    assert process.wait_exit() == 0


def save_screen(image, name):
    SCREENS.mkdir(parents=True, exist_ok=True)
    path = SCREENS / name
    image.save(path)
    return path


def wait_question(desktop, note, timeout=10):
    def shown():
        return next((w for w in desktop.find_windows(cls=DIALOG_CLASS, visible=True) if w.owner == note.hwnd),
                    None)
    return wait_until(shown, timeout, message="no question over window %d" % note.hwnd)


def answer_yes(desktop, box):
    desktop.click(*desktop.control(box.hwnd, IDYES).center)
