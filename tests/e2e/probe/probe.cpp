// probe.exe: looks at and drives the windows of a Wine desktop from inside it, for the
// end-to-end tests. Run with `wine probe.exe COMMAND ARGS...` in the program's prefix; every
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
//                                    CLASS/TITLE exists and until it is visible, as JSON
//   wait-exit PID MS                 waits up to MS ms for the process PID to end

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

static int Usage()
{
    std::fprintf(stderr, "usage: probe COMMAND ARGS... (see the top of probe.cpp)\n");
    return 2;
}

static unsigned long ParseNumber(const char* text)
{
    return std::strtoul(text, nullptr, 0);
}

static HWND ParseWindow(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ParseNumber(text)));
}

static unsigned long WindowNumber(HWND window)
{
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

static std::string JsonRect(const RECT& r)
{
    char text[80];
    std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
    return text;
}

static std::wstring ClassOf(HWND window)
{
    wchar_t name[kNameCapacity] = L"";
    GetClassNameW(window, name, kNameCapacity);
    return name;
}

// WM_GETTEXT is marshalled between processes, so this reads an edit control's contents too.
static bool ReadWindowText(HWND window, std::wstring* text)
{
    std::vector<wchar_t> buffer(kTextCapacity, 0);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, kTextCapacity, reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied)) {
        return false;
    }
    buffer[kTextCapacity - 1] = 0;
    *text = buffer.data();
    return true;
}

static std::string WindowJson(HWND window, bool withId)
{
    wchar_t title[kNameCapacity] = L"";
    GetWindowTextW(window, title, kNameCapacity);
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    LONG style = GetWindowLongW(window, GWL_STYLE);
    LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    char numbers[400];
    std::snprintf(numbers, sizeof numbers,
                  "\"visible\": %s, \"enabled\": %s, \"iconic\": %s, \"style\": %lu, \"exstyle\": %lu, "
                  "\"owner\": %lu, \"parent\": %lu, \"topmost\": %s, \"pid\": %lu",
                  IsWindowVisible(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
                  IsIconic(window) ? "true" : "false", static_cast<unsigned long>(style),
                  static_cast<unsigned long>(exStyle), WindowNumber(GetWindow(window, GW_OWNER)),
                  WindowNumber(GetAncestor(window, GA_PARENT)), (exStyle & WS_EX_TOPMOST) ? "true" : "false",
                  static_cast<unsigned long>(pid));
    std::string out = "{\"hwnd\": " + std::to_string(WindowNumber(window));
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
    if (!IsWindow(parent)) {
        std::fprintf(stderr, "no such window\n");
        return 1;
    }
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
        PrintState();
        return 1;
    }
    return PrintState();
}

struct KeyName {
    const char* name;
    WORD key;
};

static const KeyName kKeyNames[] = {
    {"ctrl", VK_CONTROL},   {"control", VK_CONTROL}, {"alt", VK_MENU},       {"shift", VK_SHIFT},
    {"win", VK_LWIN},       {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},     {"enter", VK_RETURN},
    {"return", VK_RETURN},  {"tab", VK_TAB},         {"space", VK_SPACE},    {"backspace", VK_BACK},
    {"delete", VK_DELETE},  {"insert", VK_INSERT},   {"home", VK_HOME},      {"end", VK_END},
    {"left", VK_LEFT},      {"right", VK_RIGHT},     {"up", VK_UP},          {"down", VK_DOWN},
    {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},   {"apps", VK_APPS},
};

static bool KeyFromName(const std::string& name, WORD* key)
{
    for (const KeyName& entry : kKeyNames) {
        if (lstrcmpiA(entry.name, name.c_str()) == 0) {
            *key = entry.key;
            return true;
        }
    }
    if ((name[0] == 'f' || name[0] == 'F') && name.size() >= 2 && name.size() <= 3) {
        int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 24) {
            *key = static_cast<WORD>(VK_F1 + number - 1);
            return true;
        }
    }
    if (name.size() == 1) {
        SHORT scan = VkKeyScanA(name[0]);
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
        while (start <= combo.size()) {
            size_t plus = combo.find('+', start + 1);
            if (plus == std::string::npos) {
                plus = combo.size();
            }
            WORD key = 0;
            if (!KeyFromName(combo.substr(start, plus - start), &key)) {
                std::fprintf(stderr, "unknown key in %s\n", combo.c_str());
                return 2;
            }
            keys.push_back(key);
            start = plus + 1;
        }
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
    if (length % 4 != 0) {
        return Usage();
    }
    std::vector<INPUT> inputs;
    for (size_t i = 0; i < length; i += 4) {
        char group[5] = {hex[i], hex[i + 1], hex[i + 2], hex[i + 3], 0};
        WORD unit = static_cast<WORD>(std::strtoul(group, nullptr, 16));
        for (int up = 0; up < 2; ++up) {
            INPUT input;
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
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = AbsoluteCoordinate(x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = AbsoluteCoordinate(y, GetSystemMetrics(SM_CYSCREEN));
    return input;
}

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
        clicks = 2;
    } else if (button != "left") {
        return Usage();
    }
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
    if (colour == CLR_INVALID) {
        return 1;
    }
    std::printf("%02X%02X%02X\n", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return 0;
}

struct TooltipSearch {
    HWND tray;
    std::vector<HWND> tooltips;
};

static BOOL CALLBACK CollectTrayTooltip(HWND window, LPARAM param)
{
    TooltipSearch* search = reinterpret_cast<TooltipSearch*>(param);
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
        info.lpszText = remoteText;
        char zeros[kTooltipTextCapacity] = {0};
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
    const SIZE_T remoteSize = sizeof(TTTOOLINFOA) + kTooltipTextCapacity;
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, remoteSize, MEM_COMMIT, PAGE_READWRITE));
    int result = 1;
    if (remote != nullptr) {
        result = 0;
        for (HWND tooltip : search.tooltips) {
            if (!PrintTooltipTools(tooltip, process, remote)) {
                result = 1;
            }
        }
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
    std::fflush(stdout);
    for (;;) {
        Sleep(INFINITE);
    }
}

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
        if (GetTickCount() - start > limit) {
            return 1;
        }
        Sleep(kPollIntervalMs);
    }
}

static double MillisecondsSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

static int LaunchAndWait(int argc, char** argv)
{
    if (argc < 4) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[0]));
    std::string commandLine = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) {
        commandLine += std::string(" ") + argv[i];
    }
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 1;
    }
    CloseHandle(process.hThread);
    double existsMs = -1.0;
    double visibleMs = -1.0;
    HWND window = nullptr;
    while (MillisecondsSince(start, frequency) < limit) {
        if (window == nullptr) {
            window = FindTopLevel(argv[1], argv[2], false);
            if (window != nullptr) {
                existsMs = MillisecondsSince(start, frequency);
            }
        }
        if (window != nullptr && IsWindowVisible(window)) {
            visibleMs = MillisecondsSince(start, frequency);
            break;
        }
        Sleep(kPollIntervalMs);
    }
    std::printf("{\"exists_ms\": %.2f, \"visible_ms\": %.2f, \"hwnd\": %lu, \"pid\": %lu}\n", existsMs, visibleMs,
                WindowNumber(window), static_cast<unsigned long>(process.dwProcessId));
    CloseHandle(process.hProcess);
    return existsMs >= 0.0 ? 0 : 1;
}

static int WaitExit(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ParseNumber(argv[0])));
    if (process == nullptr) {
        return 0;
    }
    DWORD result = WaitForSingleObject(process, static_cast<DWORD>(ParseNumber(argv[1])));
    CloseHandle(process);
    return result == WAIT_OBJECT_0 ? 0 : 1;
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
        result = LaunchAndWait(restCount, rest);
    } else {
        result = Usage();
    }
    std::fflush(stdout);
    return result;
}
