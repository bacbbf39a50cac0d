// probe.exe: looks at, drives and times the windows of a Wine desktop from inside it, for the
// end-to-end tests and the benches (it times what a process outside cannot see to the
// millisecond). Run with `wine probe.exe COMMAND ARGS...` in the program's prefix; every
// window handle is a decimal or 0x-hex number; results are JSON (one object per line) or a
// bare value on stdout; exit code 0 on success, 1 when the thing asked for failed, 2 on bad use.
//
// Commands:
//   windows                          top-level windows, one JSON object each
//   children HWND                    descendants of HWND, one JSON object each
//   text HWND [ID]                   WM_GETTEXT of HWND or of its control ID, as a JSON string
//   post HWND MSG [WPARAM [LPARAM]]  PostMessage; send ... is SendMessage and prints the result
//   command HWND ID                  posts WM_COMMAND ID to HWND
//   foreground [HWND]                with HWND: SetForegroundWindow; always prints the GUI state
//   state                            foreground/active/focus/capture/menu-owner windows as JSON,
//                                    and the X windows of the foreground window's thread, the
//                                    windows whose keys from X reach that thread
//   xwindow HWND                     the X window HWND is drawn in (0 when it has none of its own)
//   keys COMBO...                    SendInput of key combos such as ctrl+a, alt+x, escape, f2
//   type HEX                         SendInput of UTF-16 code units given as 4-digit hex groups
//   click X Y [left|right|middle|double]   moves the cursor to screen point X,Y and clicks
//   move X Y                         moves the cursor to screen point X,Y
//   pixel X Y                        colour of the screen pixel as RRGGBB
//   tray                             notification-area icons: tooltip text and screen cell
//   hold                             joins the desktop and waits until killed
//   wait-window CLASS TITLE MS [visible]  waits up to MS ms for a top-level window (empty CLASS
//                                    or TITLE matches any), prints its handle
//   launch-wait MS CLASS TITLE EXE [ARGS...]  starts EXE, prints the ms until the window of
//                                    CLASS/TITLE exists and until it is visible, as JSON, with
//                                    its hwnd and pid; fails only when it never existed
//   launch MS CLASS TITLE EXE [ARGS...]   the same, and the ms until the process's queue is
//                                    first idle (WaitForInputIdle); fails unless it was both
//                                    visible and idle
//   launch-all MS EXE CLASS TITLE [CLASS TITLE...]   starts EXE and prints, as JSON, the ms
//                                    until the first window named is visible, until every one
//                                    is, and until the queue is first idle, with their hwnds
//                                    and the pid; fails unless all were visible and it was idle
//   wait-exit PID MS                 waits up to MS ms for the process PID to end
//   run SCRIPT           carries out the steps of the file SCRIPT, one a line, each sent and
//                        finished before the next; prints "started" before the first and
//                        "done MS" after the last (stdout is flushed at both):
//                          settext HWND ID FILE    WM_SETTEXT of FILE's bytes to control ID
//                          close HWND              WM_CLOSE
//                          command HWND ID         WM_COMMAND ID
//                          click HWND X Y          WM_NCLBUTTONDOWN on the caption at window
//                                                  point X,Y
//   post-wait HWND MSG WPARAM PID MS   posts MSG and prints the ms until process PID ends
//   show HWND CMD        ShowWindow(HWND, CMD)
//   timed-keys HWND COUNT PAUSE   clicks into the editor of HWND (control 100) at its lower
//                        right corner, as the program places its caret, then sends COUNT keys
//                        (WM_CHAR), PAUSE ms apart, each timed until the editor has taken it;
//                        prints the ms of each as a JSON list
//   write-floor LIST SIDE SETTINGS     the least a save of the same data must do: every
//                        "section<TAB>key<TAB>value" line of LIST through one
//                        WritePrivateProfileStringA into SETTINGS, then SIDE's bytes into a
//                        temporary file, flushed and renamed over SETTINGS' .DAT; prints the ms.
//                        SIDE is mapped, not read into memory of the probe's own: a long
//                        store's copy would take the memory the write could have reused
//   idle-typing HWND SIDE ROUNDS DELAY   types into the note's editor as a user who pauses:
//                        each round a word of keys (WM_CHAR, each sent and timed), then a
//                        wait until the side file SIDE changes (the idle save); every other
//                        round one more key is sent DELAY ms plus an offset after the word,
//                        the offset walking over the first 60 ms, so some land while the save
//                        runs. Prints, as JSON, the ms of each word key, of each late key and,
//                        in the rounds without one, from the last key until SIDE changed

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const UINT kSendTimeoutMs = 5000;
static const int kTextCapacity = 65536;
static const int kNameCapacity = 256;
static const int kTooltipTextCapacity = 1024;
static const DWORD kPollIntervalMs = 1;
// A scripted step or a timed key waits as long as a save under load may take.
static const UINT kStepTimeoutMs = 30000;
static const double kMillisecondsPerSecond = 1000.0;

static int Usage()
{
    std::fprintf(stderr, "usage: probe COMMAND ARGS... (see the top of probe.cpp)\n");
    return 2;
}

static unsigned long ParseNumber(const char* text)
{
    // Base 0 lets the prefix choose: "31" and "0x1F" both give 31, while a leading zero means
    // octal, so "010" gives 8. Text without a number gives 0, which as a window handle is null.
    return std::strtoul(text, nullptr, 0);
}

static HWND ParseWindow(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ParseNumber(text)));
}

static unsigned long WindowNumber(HWND window)
{
    // Win32 window handles carry only 32 significant bits even in a 64-bit process, so the
    // narrowing loses nothing and ParseWindow can turn the printed number back into the handle.
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window));
}

// Output stays pure ASCII whatever the code page: everything else becomes \uXXXX.
static std::string JsonString(const wchar_t* text)
{
    std::string out = "\"";
    for (const wchar_t* p = text; *p != 0; ++p) {
        unsigned int c = static_cast<unsigned int>(*p) & 0xFFFFu;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    out += '"';
    return out;
}

// The order is left, top, right, bottom, as in RECT, so width and height have to be computed by
// the reader.
static std::string JsonRect(const RECT& r)
{
    char text[80];
    std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
    return text;
}

static std::wstring ClassOf(HWND window)
{
    // The buffer starts empty, so a window that vanished between being listed and being asked
    // yields an empty class name instead of stray memory.
    wchar_t name[kNameCapacity] = L"";
    GetClassNameW(window, name, kNameCapacity);
    return name;
}

// WM_GETTEXT is marshalled between processes, so this reads an edit control's contents too.
static bool ReadWindowText(HWND window, std::wstring* text)
{
    std::vector<wchar_t> buffer(kTextCapacity, 0);
    DWORD_PTR copied = 0;
    // The timeout keeps a hung program from blocking the probe. The function's own return value
    // tells success from failure; an empty text is a success with zero characters copied, so
    // copied is not tested.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, kTextCapacity, reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied)) {
        return false;
    }
    // The buffer is filled by another program's window procedure, so the last element is forced to
    // zero before it is read as a string.
    buffer[kTextCapacity - 1] = 0;
    *text = buffer.data();
    return true;
}

static std::string WindowJson(HWND window, bool withId)
{
    wchar_t title[kNameCapacity] = L"";
    // For a window of another process this returns the stored caption and sends no message, so a
    // hung program cannot stall a listing. It also means an edit control's contents do not show up
    // here; ReadWindowText gets those.
    GetWindowTextW(window, title, kNameCapacity);
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    LONG style = GetWindowLongW(window, GWL_STYLE);
    LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    char numbers[400];
    // GA_PARENT gives the true parent, which for a top-level window is the desktop, whereas
    // GetParent could return the owner; the owner is reported separately. The topmost flag is
    // taken from the extended style read above.
    std::snprintf(numbers, sizeof numbers,
                  "\"visible\": %s, \"enabled\": %s, \"iconic\": %s, \"style\": %lu, \"exstyle\": %lu, "
                  "\"owner\": %lu, \"parent\": %lu, \"topmost\": %s, \"pid\": %lu",
                  IsWindowVisible(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
                  IsIconic(window) ? "true" : "false", static_cast<unsigned long>(style),
                  static_cast<unsigned long>(exStyle), WindowNumber(GetWindow(window, GW_OWNER)),
                  WindowNumber(GetAncestor(window, GA_PARENT)), (exStyle & WS_EX_TOPMOST) ? "true" : "false",
                  static_cast<unsigned long>(pid));
    std::string out = "{\"hwnd\": " + std::to_string(WindowNumber(window));
    // The control ID is added only for descendants, since a top-level window has no such ID.
    if (withId) {
        out += ", \"id\": " + std::to_string(static_cast<long>(GetDlgCtrlID(window)));
    }
    out += ", \"class\": " + JsonString(ClassOf(window).c_str());
    out += ", \"title\": " + JsonString(title);
    out += ", \"rect\": " + JsonRect(rect);
    out += ", ";
    out += numbers;
    out += "}";
    return out;
}

static BOOL CALLBACK PrintTopLevel(HWND window, LPARAM)
{
    std::printf("%s\n", WindowJson(window, false).c_str());
    // TRUE keeps the enumeration going; returning FALSE would end the list after this window.
    return TRUE;
}

static BOOL CALLBACK PrintChild(HWND window, LPARAM)
{
    std::printf("%s\n", WindowJson(window, true).c_str());
    return TRUE;
}

static int ListWindows()
{
    EnumWindows(PrintTopLevel, 0);
    return 0;
}

static int ListChildren(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    HWND parent = ParseWindow(argv[0]);
    // This also stops a null handle, for which EnumChildWindows would list the top-level windows
    // instead of failing.
    if (!IsWindow(parent)) {
        std::fprintf(stderr, "no such window\n");
        return 1;
    }
    // The enumeration descends into children of children, so nested controls are printed too, in
    // one flat list; the parent field tells the levels apart.
    EnumChildWindows(parent, PrintChild, 0);
    return 0;
}

static int PrintText(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    HWND window = ParseWindow(argv[0]);
    if (argc >= 2) {
        // GetDlgItem searches direct children only and returns null when no control has the ID;
        // the null is caught below, together with a failed read.
        window = GetDlgItem(window, static_cast<int>(ParseNumber(argv[1])));
    }
    std::wstring text;
    if (window == nullptr || !ReadWindowText(window, &text)) {
        std::fprintf(stderr, "cannot read the window text\n");
        return 1;
    }
    std::printf("%s\n", JsonString(text.c_str()).c_str());
    return 0;
}

// Missing WPARAM and LPARAM count as 0. Posting succeeds as soon as the message is queued, so exit
// code 0 says nothing about its handling; sending waits for the window procedure, at most
// kSendTimeoutMs.
static int PostOrSend(int argc, char** argv, bool send)
{
    if (argc < 2) {
        return Usage();
    }
    HWND window = ParseWindow(argv[0]);
    UINT message = static_cast<UINT>(ParseNumber(argv[1]));
    WPARAM wParam = argc >= 3 ? static_cast<WPARAM>(ParseNumber(argv[2])) : 0;
    LPARAM lParam = argc >= 4 ? static_cast<LPARAM>(ParseNumber(argv[3])) : 0;
    if (!send) {
        return PostMessageW(window, message, wParam, lParam) ? 0 : 1;
    }
    // The message's own result is kept apart from the call's return value, so a window procedure
    // that answers 0 prints "0" and still exits with 0.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
        std::fprintf(stderr, "send failed or timed out\n");
        return 1;
    }
    std::printf("%lu\n", static_cast<unsigned long>(result));
    return 0;
}

static int PostCommand(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    HWND window = ParseWindow(argv[0]);
    WPARAM id = static_cast<WPARAM>(ParseNumber(argv[1]));
    // A zero high word and a zero LPARAM give the message the form of a menu choice. Because it is
    // posted, the probe returns at once even when the command opens a modal dialog.
    return PostMessageW(window, WM_COMMAND, id, 0) ? 0 : 1;
}

// Wine keeps the X window of each of its top-level windows as this property of the window.
static unsigned long XWindowOf(HWND window)
{
    if (window == nullptr) {
        return 0;
    }
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window")));
}

static int PrintXWindow(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    std::printf("%lu\n", XWindowOf(ParseWindow(argv[0])));
    return 0;
}

static BOOL CALLBACK AddXWindow(HWND window, LPARAM list)
{
    unsigned long xWindow = XWindowOf(window);
    if (xWindow != 0) {
        reinterpret_cast<std::vector<unsigned long>*>(list)->push_back(xWindow);
    }
    return TRUE;
}

static std::string ThreadXWindows(HWND window)
{
    std::vector<unsigned long> xWindows;
    if (window != nullptr) {
        EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), AddXWindow,
                          reinterpret_cast<LPARAM>(&xWindows));
    }
    std::string list = "[";
    for (size_t i = 0; i < xWindows.size(); ++i) {
        list += (i == 0 ? "" : ", ") + std::to_string(xWindows[i]);
    }
    return list + "]";
}

static int PrintState()
{
    GUITHREADINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    GetGUIThreadInfo(0, &info);
    std::printf("{\"foreground\": %lu, \"active\": %lu, \"focus\": %lu, \"capture\": %lu, "
                "\"menuowner\": %lu, \"inmenu\": %s, \"popupmenu\": %s, \"caret\": %lu, "
                "\"threadx\": %s}\n",
                WindowNumber(GetForegroundWindow()), WindowNumber(info.hwndActive), WindowNumber(info.hwndFocus),
                WindowNumber(info.hwndCapture), WindowNumber(info.hwndMenuOwner),
                (info.flags & GUI_INMENUMODE) ? "true" : "false",
                (info.flags & GUI_POPUPMENUMODE) ? "true" : "false", WindowNumber(info.hwndCaret),
                ThreadXWindows(GetForegroundWindow()).c_str());
    return 0;
}

static int Foreground(int argc, char** argv)
{
    if (argc >= 1 && !SetForegroundWindow(ParseWindow(argv[0]))) {
        std::fprintf(stderr, "SetForegroundWindow failed\n");
        // The state is printed on failure as well, so the caller can see which window held the
        // foreground; only the exit code differs.
        PrintState();
        return 1;
    }
    return PrintState();
}

struct KeyName {
    const char* name;
    WORD key;
};

// Several names may map to one key, as "esc" and "escape" do. KeyFromName searches this table
// first, so a name listed here wins over the function-key and single-character rules.
static const KeyName kKeyNames[] = {
    {"ctrl", VK_CONTROL},   {"control", VK_CONTROL}, {"alt", VK_MENU},       {"shift", VK_SHIFT},
    {"win", VK_LWIN},       {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},     {"enter", VK_RETURN},
    {"return", VK_RETURN},  {"tab", VK_TAB},         {"space", VK_SPACE},    {"backspace", VK_BACK},
    {"delete", VK_DELETE},  {"insert", VK_INSERT},   {"home", VK_HOME},      {"end", VK_END},
    {"left", VK_LEFT},      {"right", VK_RIGHT},     {"up", VK_UP},          {"down", VK_DOWN},
    {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},   {"apps", VK_APPS},
};

// Tries the table, then F1 to F24, then a single character. The output is written only when the
// result is true.
static bool KeyFromName(const std::string& name, WORD* key)
{
    for (const KeyName& entry : kKeyNames) {
        if (lstrcmpiA(entry.name, name.c_str()) == 0) {
            *key = entry.key;
            return true;
        }
    }
    // The length check lets a lone "f" fall through to the single-character rule and be typed as a
    // letter. "f5" gives VK_F1 + 4; "f0", "f25" and "fx" fail the range test, as atoi turns "fx"
    // into 0, and are then rejected.
    if ((name[0] == 'f' || name[0] == 'F') && name.size() >= 2 && name.size() <= 3) {
        int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 24) {
            *key = static_cast<WORD>(VK_F1 + number - 1);
            return true;
        }
    }
    if (name.size() == 1) {
        SHORT scan = VkKeyScanA(name[0]);
        // VkKeyScanA returns the virtual key in the low byte and the needed shift state in the
        // high byte. Only the key is kept, so "A" presses the same key as "a"; a combo has to name
        // shift itself.
        if (scan != -1) {
            *key = static_cast<WORD>(scan & 0xFF);
            return true;
        }
    }
    return false;
}

// The navigation keys sit on the extended part of the keyboard; without the flag a program
// that looks at it sees the numeric keypad's keys instead.
static bool IsExtendedKey(WORD key)
{
    static const WORD kExtended[] = {VK_LEFT, VK_RIGHT, VK_UP,     VK_DOWN, VK_HOME, VK_END,
                                     VK_PRIOR, VK_NEXT, VK_INSERT, VK_DELETE, VK_LWIN, VK_APPS};
    for (WORD extended : kExtended) {
        if (extended == key) {
            return true;
        }
    }
    return false;
}

static INPUT KeyInput(WORD key, bool up)
{
    INPUT input;
    std::memset(&input, 0, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // The scan code is filled in beside the virtual key for programs that read it from the key
    // message's LPARAM.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// A combo such as "ctrl+shift+a": every key goes down in order and comes up in reverse.
static int SendKeys(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    for (int i = 0; i < argc; ++i) {
        std::vector<WORD> keys;
        std::string combo = argv[i];
        size_t start = 0;
        // Using <= lets a trailing plus produce one more, empty name, which KeyFromName rejects.
        // "ctrl+" is thus an unknown key, while "ctrl+a" ends with start at 7, beyond its size of
        // 6.
        while (start <= combo.size()) {
            // Searching from start + 1 lets a plus sign be a key itself: in "ctrl++" the first
            // name ends at index 4, and the second starts at index 5 and is "+".
            size_t plus = combo.find('+', start + 1);
            if (plus == std::string::npos) {
                plus = combo.size();
            }
            WORD key = 0;
            if (!KeyFromName(combo.substr(start, plus - start), &key)) {
                std::fprintf(stderr, "unknown key in %s\n", combo.c_str());
                // The whole combo is parsed before any of its keys is sent, so no modifier is left
                // down. Combos given earlier on the command line have already been sent.
                return 2;
            }
            keys.push_back(key);
            start = plus + 1;
        }
        // One SendInput call carries the whole combo, so other input cannot slip in between its
        // key presses and releases.
        std::vector<INPUT> inputs;
        for (WORD key : keys) {
            inputs.push_back(KeyInput(key, false));
        }
        for (size_t k = keys.size(); k > 0; --k) {
            inputs.push_back(KeyInput(keys[k - 1], true));
        }
        if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) {
            return 1;
        }
    }
    return 0;
}

static int TypeUnicode(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    const char* hex = argv[0];
    size_t length = std::strlen(hex);
    // The groups are cut at fixed offsets, so a length that is not a multiple of four would make
    // the last one read beyond the string.
    if (length % 4 != 0) {
        return Usage();
    }
    std::vector<INPUT> inputs;
    for (size_t i = 0; i < length; i += 4) {
        char group[5] = {hex[i], hex[i + 1], hex[i + 2], hex[i + 3], 0};
        WORD unit = static_cast<WORD>(std::strtoul(group, nullptr, 16));
        // Each code unit is pressed and released: "00410042" makes four events, down and up for A
        // and then for B. A character outside the basic plane is given as two groups, its
        // surrogate halves.
        for (int up = 0; up < 2; ++up) {
            INPUT input;
            // Zeroing leaves wVk at 0, which KEYEVENTF_UNICODE requires; the character travels in
            // wScan instead.
            std::memset(&input, 0, sizeof input);
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    if (inputs.empty()) {
        return 0;
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size() ? 0 : 1;
}

// Absolute coordinates run from 0 to 65536 across the primary screen; rounding up lands the
// event on exactly the pixel asked for.
static LONG AbsoluteCoordinate(int pixel, int screenSize)
{
    const LONG kAbsoluteRange = 65536;
    // On a screen 800 wide, pixel 1 gives (65536 + 799) / 800 = 82, and 82 * 800 / 65536 is just
    // above 1. Plain division would give 81, which maps back to 0.98 and so to pixel 0. The 64-bit
    // product keeps pixels from 32768 up from overflowing.
    return static_cast<LONG>((static_cast<long long>(pixel) * kAbsoluteRange + screenSize - 1) / screenSize);
}

// Every event of a click carries the point itself: a motion the window system reports late
// (from the previous click, on a busy machine) can move the cursor between a bare move and
// the button events, and the click would land there.
static INPUT MouseInput(DWORD flags, int x, int y)
{
    INPUT input;
    std::memset(&input, 0, sizeof input);
    input.type = INPUT_MOUSE;
    // The move and absolute flags are added to each button event, so the caller passes only the
    // button flag and a point in screen pixels.
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = AbsoluteCoordinate(x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = AbsoluteCoordinate(y, GetSystemMetrics(SM_CYSCREEN));
    return input;
}

// Serves both "click" and "move": with clickAfterMove false it stops once the cursor is placed,
// and a button argument is not looked at.
static int Click(int argc, char** argv, bool clickAfterMove)
{
    if (argc < 2) {
        return Usage();
    }
    int x = static_cast<int>(std::strtol(argv[0], nullptr, 0));
    int y = static_cast<int>(std::strtol(argv[1], nullptr, 0));
    if (!SetCursorPos(x, y)) {
        return 1;
    }
    if (!clickAfterMove) {
        return 0;
    }
    std::string button = argc >= 3 ? argv[2] : "left";
    DWORD down = MOUSEEVENTF_LEFTDOWN;
    DWORD up = MOUSEEVENTF_LEFTUP;
    int clicks = 1;
    if (button == "right") {
        down = MOUSEEVENTF_RIGHTDOWN;
        up = MOUSEEVENTF_RIGHTUP;
    } else if (button == "middle") {
        down = MOUSEEVENTF_MIDDLEDOWN;
        up = MOUSEEVENTF_MIDDLEUP;
    } else if (button == "double") {
        // A double click is two left clicks at the same point; down and up keep their left-button
        // defaults.
        clicks = 2;
    } else if (button != "left") {
        return Usage();
    }
    // All presses and releases go out in one batch, so the two halves of a double click follow
    // each other without a gap for other input.
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i) {
        inputs.push_back(MouseInput(down, x, y));
        inputs.push_back(MouseInput(up, x, y));
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size() ? 0 : 1;
}

static int PrintPixel(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 1;
    }
    COLORREF colour = GetPixel(screen, static_cast<int>(std::strtol(argv[0], nullptr, 0)),
                               static_cast<int>(std::strtol(argv[1], nullptr, 0)));
    ReleaseDC(nullptr, screen);
    // GetPixel returns CLR_INVALID for a point it cannot read, such as one outside the screen. The
    // device context is released before this test, so both ways out leave none held.
    if (colour == CLR_INVALID) {
        return 1;
    }
    // COLORREF keeps red in its lowest byte, so printing the raw value would give BBGGRR; pure red
    // is 0x0000FF there and prints as FF0000 here.
    std::printf("%02X%02X%02X\n", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return 0;
}

// The tray handle has to be set before the enumeration; the tooltips found are added to the
// vector.
struct TooltipSearch {
    HWND tray;
    std::vector<HWND> tooltips;
};

static BOOL CALLBACK CollectTrayTooltip(HWND window, LPARAM param)
{
    TooltipSearch* search = reinterpret_cast<TooltipSearch*>(param);
    // Any program may own tooltip windows, so the class alone is not enough: only those owned by
    // the taskbar window are collected.
    if (GetWindow(window, GW_OWNER) == search->tray && ClassOf(window) == TOOLTIPS_CLASSW) {
        search->tooltips.push_back(window);
    }
    return TRUE;
}

// Tooltip messages carry pointers, which Wine does not marshal between processes: the tool
// record and its text buffer are placed in the shell's own address space.
static bool PrintTooltipTools(HWND tooltip, HANDLE process, char* remote)
{
    LRESULT count = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        TTTOOLINFOA info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        char* remoteText = remote + sizeof info;
        // The tooltip writes the text through this pointer, so it has to be an address in the
        // shell's process, not in the probe's.
        info.lpszText = remoteText;
        char zeros[kTooltipTextCapacity] = {0};
        // The record and the text area are written afresh for each tool, so the text of the
        // previous one cannot show through.
        if (!WriteProcessMemory(process, remote, &info, sizeof info, nullptr) ||
            !WriteProcessMemory(process, remoteText, zeros, sizeof zeros, nullptr)) {
            return false;
        }
        if (!SendMessageW(tooltip, TTM_ENUMTOOLSA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote))) {
            continue;
        }
        char text[kTooltipTextCapacity] = {0};
        if (!ReadProcessMemory(process, remote, &info, sizeof info, nullptr) ||
            !ReadProcessMemory(process, remoteText, text, sizeof text - 1, nullptr)) {
            return false;
        }
        RECT rect = info.rect;
        // The tool's rectangle is relative to the client area of its window. Treating the RECT as
        // two points converts both corners to screen coordinates, which the click command can use.
        MapWindowPoints(info.hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        wchar_t wide[kTooltipTextCapacity] = L"";
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kTooltipTextCapacity);
        std::printf("{\"tooltip\": %lu, \"text\": %s, \"rect\": %s, \"tool\": %lu}\n", WindowNumber(tooltip),
                    JsonString(wide).c_str(), JsonRect(rect).c_str(), WindowNumber(info.hwnd));
    }
    return true;
}

static int ListTrayIcons()
{
    TooltipSearch search;
    search.tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (search.tray == nullptr) {
        std::fprintf(stderr, "no taskbar\n");
        return 1;
    }
    EnumWindows(CollectTrayTooltip, reinterpret_cast<LPARAM>(&search));
    DWORD pid = 0;
    GetWindowThreadProcessId(search.tray, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) {
        std::fprintf(stderr, "cannot open the shell process\n");
        return 1;
    }
    // One block serves all tools of all tooltips in turn; its size matches the layout
    // PrintTooltipTools expects.
    const SIZE_T remoteSize = sizeof(TTTOOLINFOA) + kTooltipTextCapacity;
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, remoteSize, MEM_COMMIT, PAGE_READWRITE));
    int result = 1;
    if (remote != nullptr) {
        result = 0;
        for (HWND tooltip : search.tooltips) {
            if (!PrintTooltipTools(tooltip, process, remote)) {
                // A failing tooltip makes the exit code 1 but does not keep the others from being
                // printed.
                result = 1;
            }
        }
        // MEM_RELEASE requires a size of 0 and frees the whole allocation. It needs the process
        // handle, so it comes before CloseHandle.
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return result;
}

// Wine keeps a virtual desktop only while some process uses it; this one does, doing nothing.
static int Hold()
{
    GetDesktopWindow();
    std::printf("holding\n");
    // The loop below never returns to main's flush, and output to a pipe is buffered, so without
    // this a caller waiting for the line would not see it.
    std::fflush(stdout);
    for (;;) {
        Sleep(INFINITE);
    }
}

// An empty className or title matches any window. The strings are borrowed and must outlive the
// enumeration; found stays null when nothing matches.
struct WindowSearch {
    const char* className;
    const char* title;
    bool mustBeVisible;
    HWND found;
};

static BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    char text[kNameCapacity] = "";
    if (search->className[0] != 0) {
        GetClassNameA(window, text, kNameCapacity);
        // Class and title are compared whole and with case, so part of a title does not match.
        if (std::strcmp(text, search->className) != 0) {
            return TRUE;
        }
    }
    if (search->title[0] != 0) {
        GetWindowTextA(window, text, kNameCapacity);
        if (std::strcmp(text, search->title) != 0) {
            return TRUE;
        }
    }
    if (search->mustBeVisible && !IsWindowVisible(window)) {
        return TRUE;
    }
    search->found = window;
    // FALSE ends the enumeration at the first match. It also makes EnumWindows itself return
    // FALSE, which is why FindTopLevel looks at found and not at that return value.
    return FALSE;
}

static HWND FindTopLevel(const char* className, const char* title, bool mustBeVisible)
{
    WindowSearch search = {className, title, mustBeVisible, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

static int WaitWindow(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[2]));
    bool mustBeVisible = argc >= 4 && std::strcmp(argv[3], "visible") == 0;
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindTopLevel(argv[0], argv[1], mustBeVisible);
        if (window != nullptr) {
            std::printf("%lu\n", WindowNumber(window));
            return 0;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms. The search comes before this test, so even a limit of 0 looks at least
        // once.
        if (GetTickCount() - start > limit) {
            return 1;
        }
        Sleep(kPollIntervalMs);
    }
}

struct Stopwatch {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
};

static void StartStopwatch(Stopwatch* watch)
{
    QueryPerformanceFrequency(&watch->frequency);
    QueryPerformanceCounter(&watch->start);
}

static double ElapsedMs(const Stopwatch& watch)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - watch.start.QuadPart) * kMillisecondsPerSecond /
           static_cast<double>(watch.frequency.QuadPart);
}

static bool ReadWholeFile(const char* path, std::string* bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->append(chunk, got);
    }
    std::fclose(file);
    return true;
}

// ---- launch ------------------------------------------------------------------------

struct IdleWait {
    HANDLE process;
    DWORD limit;
    const Stopwatch* watch;
    double idleMs;
};

// WaitForInputIdle blocks, so it runs beside the polling for the window.
static DWORD WINAPI WaitIdle(LPVOID param)
{
    IdleWait* wait = static_cast<IdleWait*>(param);
    if (WaitForInputIdle(wait->process, wait->limit) == 0) {
        wait->idleMs = ElapsedMs(*wait->watch);
    }
    return 0;
}

// Starts `commandLine` with the stopwatch running from just before; the process handle stays
// the caller's. False, with a message naming `exe`, when it cannot be started.
static bool StartTimed(const std::string& commandLine, const char* exe, PROCESS_INFORMATION* process,
                       Stopwatch* watch)
{
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    StartStopwatch(watch);
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process)) {
        std::fprintf(stderr, "cannot start %s\n", exe);
        return false;
    }
    CloseHandle(process->hThread);
    return true;
}

// With waitForIdle, also the ms until the process's queue is first idle; without it, the
// window's existing is enough.
static int Launch(int argc, char** argv, bool waitForIdle)
{
    if (argc < 4) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[0]));
    std::string commandLine = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) {
        commandLine += std::string(" ") + argv[i];
    }
    PROCESS_INFORMATION process;
    Stopwatch watch;
    if (!StartTimed(commandLine, argv[3], &process, &watch)) {
        return 1;
    }
    IdleWait idle = {process.hProcess, limit, &watch, -1.0};
    HANDLE idleThread = waitForIdle ? CreateThread(nullptr, 0, WaitIdle, &idle, 0, nullptr) : nullptr;
    double existsMs = -1.0;
    double visibleMs = -1.0;
    HWND window = nullptr;
    while (ElapsedMs(watch) < limit) {
        if (window == nullptr) {
            window = FindTopLevel(argv[1], argv[2], false);
            if (window != nullptr) {
                existsMs = ElapsedMs(watch);
            }
        }
        if (window != nullptr && IsWindowVisible(window)) {
            visibleMs = ElapsedMs(watch);
            break;
        }
        Sleep(kPollIntervalMs);
    }
    if (idleThread != nullptr) {
        WaitForSingleObject(idleThread, limit);
        CloseHandle(idleThread);
    }
    if (waitForIdle) {
        std::printf("{\"exists_ms\": %.2f, \"visible_ms\": %.2f, \"idle_ms\": %.2f, \"hwnd\": %lu, \"pid\": %lu}\n",
                    existsMs, visibleMs, idle.idleMs, WindowNumber(window),
                    static_cast<unsigned long>(process.dwProcessId));
    } else {
        std::printf("{\"exists_ms\": %.2f, \"visible_ms\": %.2f, \"hwnd\": %lu, \"pid\": %lu}\n", existsMs,
                    visibleMs, WindowNumber(window), static_cast<unsigned long>(process.dwProcessId));
    }
    CloseHandle(process.hProcess);
    if (!waitForIdle) {
        return existsMs >= 0.0 ? 0 : 1;
    }
    return visibleMs >= 0.0 && idle.idleMs >= 0.0 ? 0 : 1;
}

struct NamedWindow {
    const char* className;
    const char* title;
    HWND window;
};

static int LaunchAll(int argc, char** argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[0]));
    std::vector<NamedWindow> named;
    for (int i = 2; i + 1 < argc; i += 2) {
        named.push_back({argv[i], argv[i + 1], nullptr});
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    PROCESS_INFORMATION process;
    Stopwatch watch;
    if (!StartTimed(commandLine, argv[1], &process, &watch)) {
        return 1;
    }
    IdleWait idle = {process.hProcess, limit, &watch, -1.0};
    HANDLE idleThread = CreateThread(nullptr, 0, WaitIdle, &idle, 0, nullptr);
    double firstMs = -1.0;
    double allMs = -1.0;
    while (ElapsedMs(watch) < limit) {
        size_t visible = 0;
        for (NamedWindow& one : named) {
            if (one.window == nullptr) {
                one.window = FindTopLevel(one.className, one.title, false);
            }
            if (one.window != nullptr && IsWindowVisible(one.window)) {
                ++visible;
            }
        }
        if (firstMs < 0.0 && named[0].window != nullptr && IsWindowVisible(named[0].window)) {
            firstMs = ElapsedMs(watch);
        }
        if (visible == named.size()) {
            allMs = ElapsedMs(watch);
            break;
        }
        Sleep(kPollIntervalMs);
    }
    if (idleThread != nullptr) {
        WaitForSingleObject(idleThread, limit);
        CloseHandle(idleThread);
    }
    std::printf("{\"first_visible_ms\": %.2f, \"visible_ms\": %.2f, \"idle_ms\": %.2f, \"pid\": %lu, \"hwnds\": [",
                firstMs, allMs, idle.idleMs, static_cast<unsigned long>(process.dwProcessId));
    for (size_t i = 0; i < named.size(); ++i) {
        std::printf("%s%lu", i == 0 ? "" : ", ", WindowNumber(named[i].window));
    }
    std::printf("]}\n");
    CloseHandle(process.hProcess);
    return allMs >= 0.0 && idle.idleMs >= 0.0 ? 0 : 1;
}

static int WaitExit(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ParseNumber(argv[0])));
    // A process that cannot be opened counts as ended, which covers one that was already gone
    // before the probe looked.
    if (process == nullptr) {
        return 0;
    }
    DWORD result = WaitForSingleObject(process, static_cast<DWORD>(ParseNumber(argv[1])));
    CloseHandle(process);
    // A timeout gives WAIT_TIMEOUT and so exit code 1; the process is only waited for, not
    // stopped.
    return result == WAIT_OBJECT_0 ? 0 : 1;
}

// ---- run -----------------------------------------------------------------------------

static bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kStepTimeoutMs, &result) != 0;
}

static bool RunStep(const std::vector<std::string>& words)
{
    const std::string& verb = words[0];
    HWND window = words.size() >= 2 ? ParseWindow(words[1].c_str()) : nullptr;
    if (verb == "settext" && words.size() == 4) {
        std::string text;
        HWND control = GetDlgItem(window, static_cast<int>(ParseNumber(words[2].c_str())));
        return control != nullptr && ReadWholeFile(words[3].c_str(), &text) &&
               Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (verb == "close" && words.size() == 2) {
        return Send(window, WM_CLOSE, 0, 0);
    }
    if (verb == "command" && words.size() == 3) {
        return Send(window, WM_COMMAND, static_cast<WPARAM>(ParseNumber(words[2].c_str())), 0);
    }
    if (verb == "click" && words.size() == 4) {
        RECT rect;
        if (!GetWindowRect(window, &rect)) {
            return false;
        }
        int x = rect.left + static_cast<int>(ParseNumber(words[2].c_str()));
        int y = rect.top + static_cast<int>(ParseNumber(words[3].c_str()));
        return Send(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(x, y));
    }
    return false;
}

static std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

static int RunScript(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    std::string script;
    if (!ReadWholeFile(argv[0], &script)) {
        std::fprintf(stderr, "cannot read %s\n", argv[0]);
        return 1;
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    std::printf("started\n");
    std::fflush(stdout);
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) {
            end = script.size();
        }
        std::vector<std::string> words = Words(script.substr(at, end - at));
        at = end + 1;
        if (words.empty()) {
            continue;
        }
        if (!RunStep(words)) {
            std::fprintf(stderr, "step failed: %s\n", words[0].c_str());
            return 1;
        }
    }
    std::printf("done %.2f\n", ElapsedMs(watch));
    return 0;
}

// ---- the rest ------------------------------------------------------------------------

static int PostAndWait(int argc, char** argv)
{
    if (argc < 5) {
        return Usage();
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ParseNumber(argv[3])));
    if (process == nullptr) {
        std::fprintf(stderr, "no such process\n");
        return 1;
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    BOOL posted = PostMessageA(ParseWindow(argv[0]), static_cast<UINT>(ParseNumber(argv[1])),
                               static_cast<WPARAM>(ParseNumber(argv[2])), 0);
    DWORD result = posted ? WaitForSingleObject(process, static_cast<DWORD>(ParseNumber(argv[4]))) : WAIT_FAILED;
    double ms = ElapsedMs(watch);
    CloseHandle(process);
    if (result != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the process did not end\n");
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

static int Show(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    ShowWindow(ParseWindow(argv[0]), static_cast<int>(ParseNumber(argv[1])));
    return 0;
}

static int WriteFloor(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    std::string list;
    HANDLE sideFile = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD sideSize = sideFile != INVALID_HANDLE_VALUE ? GetFileSize(sideFile, nullptr) : 0;
    HANDLE mapping = sideFile != INVALID_HANDLE_VALUE && sideSize > 0
                         ? CreateFileMappingA(sideFile, nullptr, PAGE_READONLY, 0, 0, nullptr)
                         : nullptr;
    const char* side = mapping != nullptr ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                                          : nullptr;
    if (!ReadWholeFile(argv[0], &list) || side == nullptr) {
        std::fprintf(stderr, "cannot read the inputs\n");
        return 1;
    }
    const char* settings = argv[2];
    std::string stem(settings, std::strlen(settings) >= 3 ? std::strlen(settings) - 3 : 0);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string sidePath = std::string(windows) + "\\" + stem + "DAT";
    std::string tempPath = std::string(windows) + "\\" + stem + "$$$";
    std::vector<std::vector<std::string>> keys;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string line = list.substr(at, end - at);
        at = end + 1;
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        keys.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    bool written = true;
    for (const std::vector<std::string>& key : keys) {
        written = WritePrivateProfileStringA(key[0].c_str(), key[1].c_str(), key[2].c_str(), settings) && written;
    }
    HANDLE file = CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD put = 0;
    written = written && file != INVALID_HANDLE_VALUE && WriteFile(file, side, sideSize, &put, nullptr) &&
              put == sideSize && FlushFileBuffers(file);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    // The old file may be replaced only once nothing maps it.
    UnmapViewOfFile(side);
    CloseHandle(mapping);
    CloseHandle(sideFile);
    written = written && MoveFileExA(tempPath.c_str(), sidePath.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    double ms = ElapsedMs(watch);
    if (!written) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

// ---- idle-typing ---------------------------------------------------------------------

static const char kIdleWord[] = "typed ";
static const int kLateKeyWindowMs = 60;
static const int kLateKeyStepMs = 3;
static const DWORD kSaveWaitLimitMs = 30000;

struct FileStamp {
    FILETIME written;
    DWORD sizeLow;
};

static bool ReadStamp(const char* path, FileStamp* stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return false;
    }
    stamp->written = data.ftLastWriteTime;
    stamp->sizeLow = data.nFileSizeLow;
    return true;
}

static bool SameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.sizeLow == b.sizeLow && CompareFileTime(&a.written, &b.written) == 0;
}

// The ms the editor's thread took to take one key: a key that arrives while it saves waits.
static double SendKey(HWND editor, char key)
{
    Stopwatch watch;
    StartStopwatch(&watch);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(editor, WM_CHAR, static_cast<unsigned char>(key), 1, SMTO_NORMAL,
                        kStepTimeoutMs, &ignored);
    return ElapsedMs(watch);
}

static void PrintList(const char* name, const std::vector<double>& values, bool last)
{
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < values.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", values[i]);
    }
    std::printf("]%s", last ? "" : ", ");
}

static int IdleTyping(int argc, char** argv)
{
    if (argc < 4) {
        return Usage();
    }
    HWND editor = GetDlgItem(ParseWindow(argv[0]), 100);
    const char* side = argv[1];
    const int rounds = static_cast<int>(ParseNumber(argv[2]));
    const int delay = static_cast<int>(ParseNumber(argv[3]));
    if (editor == nullptr) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    SendMessageA(editor, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    std::vector<double> wordKeys, lateKeys, toDisk;
    for (int round = 0; round < rounds; ++round) {
        FileStamp before;
        if (!ReadStamp(side, &before)) {
            std::fprintf(stderr, "cannot read %s\n", side);
            return 1;
        }
        for (const char* key = kIdleWord; *key != 0; ++key) {
            wordKeys.push_back(SendKey(editor, *key));
        }
        Stopwatch sinceLastKey;
        StartStopwatch(&sinceLastKey);
        if (round % 2 == 1) {
            const int offset = (round / 2 * kLateKeyStepMs) % kLateKeyWindowMs;
            while (ElapsedMs(sinceLastKey) < delay + offset) {
                Sleep(kPollIntervalMs);
            }
            lateKeys.push_back(SendKey(editor, '.'));
            StartStopwatch(&sinceLastKey);
        }
        FileStamp now = before;
        while (ReadStamp(side, &now) && SameStamp(now, before)) {
            if (ElapsedMs(sinceLastKey) > kSaveWaitLimitMs) {
                std::fprintf(stderr, "no save in round %d\n", round);
                return 1;
            }
            Sleep(kPollIntervalMs);
        }
        if (round % 2 == 0) {
            toDisk.push_back(ElapsedMs(sinceLastKey));
        } else {
            // A late key that came while the save ran is stored by a save of its own: let it
            // land before the next round reads the file's stamp.
            Sleep(static_cast<DWORD>(delay) * 2);
        }
    }
    std::printf("{");
    PrintList("word_keys_ms", wordKeys, false);
    PrintList("late_keys_ms", lateKeys, false);
    PrintList("to_disk_ms", toDisk, true);
    std::printf("}\n");
    return 0;
}

// ---- timed-keys ----------------------------------------------------------------------

static const char kTimedKey = 'a';

static int TimedKeys(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    HWND editor = GetDlgItem(ParseWindow(argv[0]), 100);
    const int count = static_cast<int>(ParseNumber(argv[1]));
    const DWORD pause = static_cast<DWORD>(ParseNumber(argv[2]));
    if (editor == nullptr) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    RECT client;
    GetClientRect(editor, &client);
    const LPARAM corner = MAKELPARAM(client.right - 1, client.bottom - 1);
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, corner);
    SendMessageA(editor, WM_LBUTTONUP, 0, corner);
    std::vector<double> keys;
    for (int i = 0; i < count; ++i) {
        Sleep(pause);
        keys.push_back(SendKey(editor, kTimedKey));
    }
    std::printf("[");
    for (size_t i = 0; i < keys.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", keys[i]);
    }
    std::printf("]\n");
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    std::string command = argv[1];
    int restCount = argc - 2;
    char** rest = argv + 2;
    int result = 2;
    if (command == "windows") {
        result = ListWindows();
    } else if (command == "children") {
        result = ListChildren(restCount, rest);
    } else if (command == "text") {
        result = PrintText(restCount, rest);
    } else if (command == "post") {
        result = PostOrSend(restCount, rest, false);
    } else if (command == "send") {
        result = PostOrSend(restCount, rest, true);
    } else if (command == "command") {
        result = PostCommand(restCount, rest);
    } else if (command == "foreground") {
        result = Foreground(restCount, rest);
    } else if (command == "state") {
        result = PrintState();
    } else if (command == "xwindow") {
        result = PrintXWindow(restCount, rest);
    } else if (command == "keys") {
        result = SendKeys(restCount, rest);
    } else if (command == "type") {
        result = TypeUnicode(restCount, rest);
    } else if (command == "click") {
        result = Click(restCount, rest, true);
    } else if (command == "move") {
        result = Click(restCount, rest, false);
    } else if (command == "pixel") {
        result = PrintPixel(restCount, rest);
    } else if (command == "tray") {
        result = ListTrayIcons();
    } else if (command == "hold") {
        result = Hold();
    } else if (command == "wait-window") {
        result = WaitWindow(restCount, rest);
    } else if (command == "wait-exit") {
        result = WaitExit(restCount, rest);
    } else if (command == "launch-wait") {
        result = Launch(restCount, rest, false);
    } else if (command == "launch") {
        result = Launch(restCount, rest, true);
    } else if (command == "launch-all") {
        result = LaunchAll(restCount, rest);
    } else if (command == "run") {
        result = RunScript(restCount, rest);
    } else if (command == "post-wait") {
        result = PostAndWait(restCount, rest);
    } else if (command == "show") {
        result = Show(restCount, rest);
    } else if (command == "write-floor") {
        result = WriteFloor(restCount, rest);
    } else if (command == "idle-typing") {
        result = IdleTyping(restCount, rest);
    } else if (command == "timed-keys") {
        result = TimedKeys(restCount, rest);
    } else {
        result = Usage();
    }
    std::fflush(stdout);
    return result;
}
