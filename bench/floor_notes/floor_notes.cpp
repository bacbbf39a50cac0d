// floor_notes.exe: the least a program must do to show the four notes of a store and to step
// one of them to its next page, so the sizes bench (bench/sizes.py) can set the program's
// figures beside the floor that Wine and the disk impose at each page length.
// Entry point: WinMain. Run in a prefix whose Windows directory holds MEMORA.INI and
// MEMORA.DAT. A step writes them back as the program's save does, through MEMORA.$$$ (the
// bench's pages stay as they were), so the disk sees the same files replaced in both runs.
//
// Start-up: both files are read once, whole. Each of the four notes gets a window with the
// note's frame style at the place and size its settings section gives, and a multi-line
// EDIT child with the note's style, default font and text limit, created empty and filled
// by one WM_SETTEXT of page 0 in edit form (each stored 0xA3 a CR LF); then it is shown. The
// side file's bytes are let go once the editors hold their pages.
//
// Commands, as WM_COMMAND to any of its windows, each done before the send returns:
//   kStepCommand      a page step of that note: the editor's text read back and put in
//                     stored form; the side file read whole, written with that page's record
//                     replaced into MEMORA.$$$, flushed and renamed onto MEMORA.DAT; the
//                     page's title key written to MEMORA.INI; the next page put into the editor by
//                     one WM_SETTEXT
//   kEditorStepCommand  the same with no file written: the editor read back, the side file
//                     read and the next page put into the editor
//   kHideCommand      that note's window hidden, as an Esc hides a note
//   kCaretClickCommand  the caret placed as the program places it after a page step: a
//                     synthetic click (button down and up) sent to the editor at the point
//                     the program uses, the window's lower right corner given in the
//                     editor's own coordinates, with the first visible line read before and
//                     after
//   kTrayIconsCommand  the shell's library loaded and one notification-area icon added for
//                     each note, as the program adds them at start-up, so that the bench can
//                     tell what the icons alone keep resident; sent again, the icons go (the
//                     library stays), so that the floor's other figures are those of the
//                     bare notes
// WM_CLOSE to any of its windows ends the process.
//
// It holds its bytes in blocks of the process heap, not in the C++ library's strings: those
// bring the library's exceptions and their unwinding into the image, which the loader makes
// resident whole, and the floor is to carry no more than the program does.
#include <windows.h>
#include <shellapi.h>

#include <stdlib.h>
#include <string.h>

#include "store/text_builder.h"

static const char kClassName[] = "FloorNoteClass";
static const char* const kSections[] = {"Memora", "Memora Green", "Memora Blue", "Memora Red"};
static const char* const kTitles[] = {"Floor", "Floor Green", "Floor Blue", "Floor Red"};
static const int kNoteCount = 4;
static const int kPageCount = 10;
static const int kEditorId = 100;
static const int kEditorInset = 1;
static const int kDefaultSize = 200;
static const DWORD kNoteStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
static const DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL;
static const WPARAM kEditorTextLimit = 4 * 1024 * 1024 - 21;
static const LONG kFontHeight = 16;
static const unsigned char kLineEndMark = 0xA3;
static const char kEndKey[] = "[End]";
static const WORD kStepCommand = 1001;
static const WORD kEditorStepCommand = 1002;
static const WORD kHideCommand = 1003;
static const WORD kCaretClickCommand = 1004;
static const WORD kTrayIconsCommand = 1005;
static const int kClickFromRight = 10;
static const int kClickFromBottom = 20;

struct FloorNote {
  HWND window;
  HWND editor;
  int page;
};

static FloorNote gNotes[kNoteCount];
static HFONT gFont;
static char gWindowsDir[MAX_PATH];

// Bytes in a heap block of their own, NUL-terminated past `size`.
struct Bytes {
  char* data;
  size_t size;
};

static bool Allocate(size_t size, Bytes* bytes) {
  bytes->data = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size + 1));
  bytes->size = 0;
  if (bytes->data == nullptr) {
    return false;
  }
  bytes->data[0] = '\0';
  return true;
}

static void Release(Bytes* bytes) {
  if (bytes->data != nullptr) {
    HeapFree(GetProcessHeap(), 0, bytes->data);
  }
  bytes->data = nullptr;
  bytes->size = 0;
}

// The Windows directory's file of that name.
struct WindowsPath {
  char text[MAX_PATH + 16];
};

static WindowsPath InWindows(const char* name) {
  WindowsPath path;
  TextBuilder text = StartText(path.text, sizeof path.text);
  AddText(&text, gWindowsDir);
  AddChar(&text, '\\');
  AddText(&text, name);
  return path;
}

static bool ReadWhole(const WindowsPath& path, Bytes* bytes) {
  bytes->data = nullptr;
  bytes->size = 0;
  HANDLE file = CreateFileA(path.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD size = GetFileSize(file, nullptr);
  DWORD got = 0;
  bool read = size != INVALID_FILE_SIZE && Allocate(size, bytes) &&
              (size == 0 || (ReadFile(file, bytes->data, size, &got, nullptr) && got == size));
  CloseHandle(file);
  if (read) {
    bytes->size = size;
    bytes->data[size] = '\0';
  } else {
    Release(bytes);
  }
  return read;
}

// Where a page's value record lies in the side file's bytes: its offset and its whole length
// (length field included); false when the page has no record.
static bool FindPage(const Bytes& side, int note, int page, size_t* at, size_t* length) {
  char key[64];
  TextBuilder text = StartText(key, sizeof key);
  AddText(&text, kSections[note]);
  AddText(&text, "_Text");
  AddDecimal(&text, page);
  size_t offset = 0;
  while (offset + 4 <= side.size) {
    DWORD keyLength = 0;
    memcpy(&keyLength, side.data + offset, 4);
    const size_t valueAt = offset + 4 + keyLength;
    if (keyLength == 0 || valueAt + 4 > side.size) {
      return false;
    }
    const char* name = side.data + offset + 4;
    if (strcmp(name, kEndKey) == 0) {
      return false;
    }
    DWORD valueLength = 0;
    memcpy(&valueLength, side.data + valueAt, 4);
    if (valueAt + 4 + valueLength > side.size) {
      return false;
    }
    if (strcmp(name, key) == 0) {
      *at = valueAt;
      *length = 4 + valueLength;
      return true;
    }
    offset = valueAt + 4 + valueLength;
  }
  return false;
}

static bool EditForm(const Bytes& side, size_t at, size_t length, Bytes* text) {
  if (!Allocate(length * 2, text)) {
    return false;
  }
  char* out = text->data;
  for (size_t i = at + 4; i < at + length && side.data[i] != 0; ++i) {
    if (static_cast<unsigned char>(side.data[i]) == kLineEndMark) {
      *out++ = '\r';
      *out++ = '\n';
    } else {
      *out++ = side.data[i];
    }
  }
  *out = '\0';
  text->size = static_cast<size_t>(out - text->data);
  return true;
}

// Empty where the page has no record; false only when no memory could hold it.
static bool PageInEditForm(const Bytes& side, int note, int page, Bytes* text) {
  size_t at = 0;
  size_t length = 0;
  return FindPage(side, note, page, &at, &length) ? EditForm(side, at, length, text)
                                                  : Allocate(0, text);
}

static bool StoredForm(const Bytes& edit, Bytes* stored) {
  if (!Allocate(edit.size, stored)) {
    return false;
  }
  char* out = stored->data;
  for (size_t i = 0; i < edit.size && edit.data[i] != 0; ++i) {
    if (edit.data[i] == '\r' && i + 1 < edit.size && edit.data[i + 1] == '\n') {
      *out++ = static_cast<char>(kLineEndMark);
      ++i;
    } else {
      *out++ = edit.data[i];
    }
  }
  *out = '\0';
  stored->size = static_cast<size_t>(out - stored->data);
  return true;
}

// A settings value from the file's bytes, as the private-profile reader would find it.
static int SettingsNumber(const Bytes& ini, const char* section, const char* key, int fallback) {
  char header[64];
  TextBuilder headerText = StartText(header, sizeof header);
  AddChar(&headerText, '[');
  AddText(&headerText, section);
  AddChar(&headerText, ']');
  const char* at = strstr(ini.data, header);
  if (at == nullptr) {
    return fallback;
  }
  const char* end = strstr(at + strlen(header), "\n[");
  char line[64];
  TextBuilder lineText = StartText(line, sizeof line);
  AddChar(&lineText, '\n');
  AddText(&lineText, key);
  AddChar(&lineText, '=');
  at = strstr(at, line);
  if (at == nullptr || (end != nullptr && at > end)) {
    return fallback;
  }
  return atoi(at + strlen(line));
}

static bool WriteStep(int note, const Bytes& side, const Bytes& stored) {
  size_t at = 0;
  size_t length = 0;
  if (!FindPage(side, note, gNotes[note].page, &at, &length)) {
    return false;
  }
  const WindowsPath temp = InWindows("MEMORA.$$$");
  HANDLE file = CreateFileA(temp.text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD valueLength = static_cast<DWORD>(stored.size + 1);
  DWORD put = 0;
  bool written = WriteFile(file, side.data, static_cast<DWORD>(at), &put, nullptr) &&
                 WriteFile(file, &valueLength, 4, &put, nullptr) &&
                 WriteFile(file, stored.data, valueLength, &put, nullptr) &&
                 WriteFile(file, side.data + at + length,
                           static_cast<DWORD>(side.size - at - length), &put, nullptr) &&
                 FlushFileBuffers(file);
  CloseHandle(file);
  char key[16];
  TextBuilder keyText = StartText(key, sizeof key);
  AddText(&keyText, "Title");
  AddDecimal(&keyText, gNotes[note].page);
  return written &&
         MoveFileExA(temp.text, InWindows("MEMORA.DAT").text,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) &&
         WritePrivateProfileStringA(kSections[note], key, "A page title", "MEMORA.INI");
}

// The side file is read once; the next page comes from those bytes, which the write left as
// they were.
static void StepPage(int note, bool store) {
  FloorNote* n = &gNotes[note];
  const int length = GetWindowTextLengthA(n->editor);
  Bytes edit = {nullptr, 0};
  if (!Allocate(static_cast<size_t>(length) + 1, &edit)) {
    return;
  }
  edit.size = static_cast<size_t>(GetWindowTextA(n->editor, edit.data, length + 1));
  Bytes side = {nullptr, 0};
  Bytes stored = {nullptr, 0};
  Bytes next = {nullptr, 0};
  if (ReadWhole(InWindows("MEMORA.DAT"), &side) &&
      (!store || (StoredForm(edit, &stored) && WriteStep(note, side, stored)))) {
    n->page = (n->page + 1) % kPageCount;
    if (PageInEditForm(side, note, n->page, &next)) {
      SetWindowTextA(n->editor, next.data);
    }
  }
  Release(&next);
  Release(&stored);
  Release(&side);
  Release(&edit);
}

static void ClickCaret(int note) {
  RECT rect;
  GetWindowRect(gNotes[note].window, &rect);
  const LPARAM point = MAKELPARAM(rect.right - kClickFromRight, rect.bottom - kClickFromBottom);
  HWND editor = gNotes[note].editor;
  SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageA(editor, WM_LBUTTONDOWN, 0, point);
  SendMessageA(editor, WM_LBUTTONUP, 0, point);
  SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0);
}

typedef BOOL(WINAPI* NotifyIconCall)(DWORD, NOTIFYICONDATAA*);
static NotifyIconCall gNotifyIcon;

static void NotifyIcons(DWORD message) {
  for (int note = 0; gNotifyIcon != nullptr && note < kNoteCount; ++note) {
    NOTIFYICONDATAA icon;
    ZeroMemory(&icon, sizeof icon);
    icon.cbSize = sizeof icon;
    icon.hWnd = gNotes[note].window;
    icon.uID = static_cast<UINT>(note);
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    lstrcpynA(icon.szTip, kTitles[note], sizeof icon.szTip);
    gNotifyIcon(message, &icon);
  }
}

static bool gHasIcons = false;

static void ToggleTrayIcons() {
  if (gHasIcons) {
    NotifyIcons(NIM_DELETE);
    gHasIcons = false;
    return;
  }
  gHasIcons = true;
  if (gNotifyIcon != nullptr) {
    NotifyIcons(NIM_ADD);
    return;
  }
  HMODULE shell = LoadLibraryA("shell32.dll");
  gNotifyIcon = shell != nullptr
                    ? reinterpret_cast<NotifyIconCall>(
                          reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconA")))
                    : nullptr;
  NotifyIcons(NIM_ADD);
}

static int NoteOf(HWND window) {
  for (int i = 0; i < kNoteCount; ++i) {
    if (gNotes[i].window == window) {
      return i;
    }
  }
  return 0;
}

static LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, kEditorId), 0, 0, LOWORD(lParam) - kEditorInset,
                 HIWORD(lParam) - kEditorInset, TRUE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kStepCommand || LOWORD(wParam) == kEditorStepCommand) {
        StepPage(NoteOf(window), LOWORD(wParam) == kStepCommand);
        return 0;
      }
      if (LOWORD(wParam) == kCaretClickCommand) {
        ClickCaret(NoteOf(window));
        return 0;
      }
      if (LOWORD(wParam) == kTrayIconsCommand) {
        ToggleTrayIcons();
        return 0;
      }
      if (LOWORD(wParam) == kHideCommand) {
        ShowWindow(window, SW_HIDE);
        return 0;
      }
      break;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

static bool ShowNote(int note, const Bytes& ini, const Bytes& side, HINSTANCE instance) {
  const char* section = kSections[note];
  FloorNote* n = &gNotes[note];
  n->window = CreateWindowExA(0, kClassName, kTitles[note], kNoteStyle,
                              SettingsNumber(ini, section, "PosX", CW_USEDEFAULT),
                              SettingsNumber(ini, section, "PosY", CW_USEDEFAULT),
                              SettingsNumber(ini, section, "SizeX", kDefaultSize),
                              SettingsNumber(ini, section, "SizeY", kDefaultSize), nullptr,
                              nullptr, instance, nullptr);
  if (n->window == nullptr) {
    return false;
  }
  RECT client = {0, 0, 0, 0};
  GetClientRect(n->window, &client);
  n->editor = CreateWindowExA(0, "EDIT", "", kEditorStyle, 0, 0, client.right - kEditorInset,
                              client.bottom - kEditorInset, n->window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)),
                              instance, nullptr);
  if (n->editor == nullptr) {
    return false;
  }
  SendMessageA(n->editor, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), 0);
  SendMessageA(n->editor, EM_SETLIMITTEXT, kEditorTextLimit, 0);
  Bytes page = {nullptr, 0};
  if (!PageInEditForm(side, note, 0, &page)) {
    return false;
  }
  SetWindowTextA(n->editor, page.data);
  Release(&page);
  ShowWindow(n->window, SW_SHOWNORMAL);
  return true;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  GetWindowsDirectoryA(gWindowsDir, MAX_PATH);
  Bytes ini = {nullptr, 0};
  Bytes side = {nullptr, 0};
  if (!ReadWhole(InWindows("MEMORA.INI"), &ini) || !ReadWhole(InWindows("MEMORA.DAT"), &side)) {
    return 1;
  }
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) {
    return 1;
  }
  LOGFONTA font;
  ZeroMemory(&font, sizeof font);
  font.lfHeight = kFontHeight;
  font.lfWeight = FW_NORMAL;
  gFont = CreateFontIndirectA(&font);
  for (int note = 0; note < kNoteCount; ++note) {
    if (!ShowNote(note, ini, side, instance)) {
      return 1;
    }
  }
  Release(&side);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (gHasIcons) {
    NotifyIcons(NIM_DELETE);
  }
  for (int note = 0; note < kNoteCount; ++note) {
    DestroyWindow(gNotes[note].window);
  }
  DeleteObject(gFont);
  return 0;
}
