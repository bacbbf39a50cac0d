// bare_window.exe: the smallest program shaped like a note (one top-level window with a
// multi-line EDIT child), so the start-up bench can set the program's launch time beside the
// floor that Wine itself imposes. Entry point: WinMain; closes on WM_CLOSE like any window.
// With a file's path as its command line, the EDIT, created empty, is given that file's bytes
// by one WM_SETTEXT before the window shows, as a note shows its page. With "--tray-icon"
// first, the window, once shown, also adds a notification-area icon through the shell's
// library, loaded then, as a note adds its own: what Wine's shell costs a start. The page is
// read into a heap block rather than a C++ string, whose library would bring its exceptions
// into the image, which the loader makes resident whole.

#include <windows.h>
#include <shellapi.h>

#include <string.h>

static const char kClassName[] = "BareWindowClass";
static const char kTitle[] = "Bare window";
static const int kEditorId = 100;
static const int kWidth = 240;
static const int kHeight = 200;
static const char kTrayIconOption[] = "--tray-icon";
static const UINT kTrayIconId = 1;
static const UINT kTrayMessage = WM_APP;

typedef BOOL(WINAPI* NotifyIconCall)(DWORD, PNOTIFYICONDATAA);
static NotifyIconCall gNotifyIcon = nullptr;

static void NotifyIcon(HWND window, DWORD action)
{
    if (gNotifyIcon == nullptr) {
        return;
    }
    NOTIFYICONDATAA data;
    ZeroMemory(&data, sizeof data);
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    strcpy(data.szTip, kTitle);
    gNotifyIcon(action, &data);
}

static void AddTrayIcon(HWND window)
{
    HMODULE shell = LoadLibraryA("shell32.dll");
    gNotifyIcon = shell != nullptr ? reinterpret_cast<NotifyIconCall>(
                                         reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconA")))
                                   : nullptr;
    NotifyIcon(window, NIM_ADD);
}

static LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kEditorId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        NotifyIcon(window, NIM_DELETE);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The file's bytes, NUL-terminated, in a block of the process heap; nullptr when it cannot
// be read whole.
static char* ReadText(const char* path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    DWORD size = GetFileSize(file, nullptr);
    DWORD got = 0;
    char* text = size != INVALID_FILE_SIZE ? static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size + 1)) : nullptr;
    if (text != nullptr && size > 0 && (!ReadFile(file, text, size, &got, nullptr) || got != size)) {
        HeapFree(GetProcessHeap(), 0, text);
        text = nullptr;
    }
    if (text != nullptr) {
        text[size] = '\0';
    }
    CloseHandle(file);
    return text;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    bool withIcon = false;
    if (commandLine != nullptr && strncmp(commandLine, kTrayIconOption, strlen(kTrayIconOption)) == 0) {
        withIcon = true;
        commandLine += strlen(kTrayIconOption);
        while (*commandLine == ' ') {
            ++commandLine;
        }
    }
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass)) {
        return 1;
    }
    HWND window = CreateWindowExA(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, kWidth,
                                  kHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    HWND editor = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0,
                                  0, kWidth, kHeight, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
    if (commandLine != nullptr && commandLine[0] != '\0') {
        char* text = ReadText(commandLine);
        SetWindowTextA(editor, text != nullptr ? text : "");
        if (text != nullptr) {
            HeapFree(GetProcessHeap(), 0, text);
        }
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    if (withIcon) {
        AddTrayIcon(window);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
