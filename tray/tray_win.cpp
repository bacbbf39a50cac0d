// Notification-area icons: one per created note, or one for all in One-tray mode.
//   UpdateTrayIcon, OnTrayNotify, OnOneTrayCommand,
//   RegisterTaskbarRestart, IsTaskbarRestart, OnTaskbarRestart
#include <stddef.h>
#include <string.h>

#include "tray/tray.h"
#include "resources/ids.h"

BYTE gOneTray;
BYTE gOneTrayNext;

// The first, 88-byte form of the record: every shell since the first accepts it.
static const DWORD kNotifyIconDataSize = 88;
static_assert(offsetof(NOTIFYICONDATAA, szTip) + 64 <= sizeof(NOTIFYICONDATAA),
              "tip field of the first record form");
#if defined(_M_IX86) || defined(__i386__)
static_assert(offsetof(NOTIFYICONDATAA, szTip) + 64 == kNotifyIconDataSize,
              "the 32-bit record's first form is 88 bytes");
#endif

static const char kOneTrayNotice[] = "Change will take place\nat next launch of NOTERRA.EXE";
static const char kOneTrayNoticeTitle[] = "Warning !";

static UINT gTaskbarCreatedMessage;
// The slot whose pictures the single One-tray icon shows now, for re-adding it as it was.
static NoteSlot* gOneTrayPictureSlot;

static bool AllCreatedNotesEmpty() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated && !gNoteSlots[i].isEmpty) {
      return false;
    }
  }
  return true;
}

static UINT FlagsFor(DWORD operation) {
  switch (operation) {
    case NIM_ADD: return NIF_MESSAGE | NIF_ICON | NIF_TIP;
    case NIM_MODIFY: return NIF_ICON;
    default: return 0;
  }
}

BOOL UpdateTrayIcon(HWND window, DWORD operation, NoteSlot* slot) {
  const bool empty = gOneTray ? AllCreatedNotesEmpty() : slot->isEmpty != 0;
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = kNotifyIconDataSize;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  data.uFlags = FlagsFor(operation);
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = empty ? slot->iconEmpty : slot->iconFull;
  // The single One-tray icon always carries the main note's tip, whatever pictures it shows.
  const NoteSlot* tipSlot = gOneTray ? &gNoteSlots[kMainSlot] : slot;
  strncpy(data.szTip, tipSlot->windowTitle, sizeof(data.szTip) - 1);
  if (gOneTray && operation != NIM_DELETE) {
    gOneTrayPictureSlot = slot;
  }
  return Shell_NotifyIconA(operation, &data);
}

static void OnTrayMenu(HWND window) {
  NoteSlot* slot = FindSlotByWindow(window);
  POINT cursor;
  GetCursorPos(&cursor);
  // The menu closes when the user clicks elsewhere only if this thread is in the foreground,
  // and the posted null message lets the menu loop notice that it has ended. The taskbar
  // never activates the program, so in One-tray mode the note the user was working in is
  // still the active one: it is the one brought forward, so that the menu's commands, which
  // act on the active note in that mode, reach it and not the main note.
  HWND previous = GetActiveWindow();
  SetForegroundWindow(gOneTray && IsNoteWindow(previous) ? previous : window);
  TrackPopupMenu(slot->popupMenu, TPM_RIGHTALIGN, cursor.x, cursor.y, 0, window, NULL);
  PostMessageA(window, WM_NULL, 0, 0);
}

LRESULT OnTrayNotify(HWND window, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == TRAY_ICON_ID) {
    switch (LOWORD(lParam)) {
      case WM_LBUTTONUP:
        // The taskbar never activates the program; without this the note would open
        // without the keyboard.
        SetForegroundWindow(window);
        PostMessageA(window, WM_COMMAND, IDM_OPEN, 0);
        break;
      case WM_RBUTTONUP:
        OnTrayMenu(window);
        break;
      default:
        break;
    }
  }
  return DefWindowProcA(window, WM_TRAYNOTIFY, wParam, lParam);
}

void OnOneTrayCommand(HWND window) {
  gOneTrayNext = gOneTrayNext ? 0 : 1;
  SetMenuItemState(gNoteSlots[kMainSlot].popupMenu, IDM_ONE_TRAY,
                   gOneTrayNext ? MFS_CHECKED : MFS_UNCHECKED);
  MessageBoxA(window, kOneTrayNotice, kOneTrayNoticeTitle, MB_OK | MB_ICONINFORMATION);
}

void RegisterTaskbarRestart() { gTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated"); }

bool IsTaskbarRestart(UINT message) {
  return gTaskbarCreatedMessage != 0 && message == gTaskbarCreatedMessage;
}

void OnTaskbarRestart() {
  if (gOneTray) {
    NoteSlot* main = &gNoteSlots[kMainSlot];
    NoteSlot* pictures = gOneTrayPictureSlot != NULL ? gOneTrayPictureSlot : main;
    UpdateTrayIcon(main->window, NIM_ADD, pictures);
    return;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      UpdateTrayIcon(gNoteSlots[i].window, NIM_ADD, &gNoteSlots[i]);
    }
  }
}
