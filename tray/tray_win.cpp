// Notification-area icons: one per created note, or one for all in One-tray mode.
//   UpdateTrayIcon, OnTrayNotify, OnOneTrayCommand, CloseTrayMenu,
//   RegisterTaskbarRestart, IsTaskbarRestart, OnTaskbarRestart, ResetTrayState
#include <stddef.h>
#include <string.h>

#include "tray/tray.h"
#include "platform/front_dialogs.h"
#include "platform/shell_notify.h"
#include "resources/ids.h"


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

// The registered "TaskbarCreated" message; 0 until it is registered.
static UINT sTaskbarCreatedMessage;
// The slot whose pictures the single One-tray icon shows now, for re-adding it as it was.
static NoteSlot* sOneTrayPictureSlot;

static bool AllCreatedNotesEmpty() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated && !gNoteSlots[i].isEmpty) {
      return false;
    }
  }
  return true;
}

// The One-tray icon is marked when any note holds text, a note's own icon when that note does.
static bool ShowsEmpty(const NoteSlot* slot) {
  return gRunFlags.oneTray ? AllCreatedNotesEmpty() : slot->isEmpty != 0;
}

static UINT FlagsFor(DWORD operation) {
  switch (operation) {
    case NIM_ADD: return NIF_MESSAGE | NIF_ICON | NIF_TIP;
    case NIM_MODIFY: return NIF_ICON;
    default: return 0;
  }
}

// An icon waiting for the queue to run empty, by the slot of the window that will own it: the
// pictures it will show, kept as every change since its note was created left them, so that
// it comes up as it would have had it been added at once.
struct PendingIcon {
  NoteSlot* pictures;   // NULL when nothing waits
  bool empty;
};
static PendingIcon sPendingIcons[kSlotCount];

// The icon still to come for the note this window is, or NULL when nothing waits for it.
static PendingIcon* PendingIconFor(HWND window) {
  const NoteSlot* owner = FindCreatedSlotOrNull(window);
  if (owner == NULL || sPendingIcons[SlotIndex(owner)].pictures == NULL) {
    return NULL;
  }
  return &sPendingIcons[SlotIndex(owner)];
}

static BOOL SendTrayIcon(HWND window, DWORD operation, NoteSlot* pictures, bool empty) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = kNotifyIconDataSize;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  data.uFlags = FlagsFor(operation);
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = empty ? pictures->iconEmpty : pictures->iconFull;
  // The single One-tray icon always carries the main note's tip, whatever pictures it shows.
  const NoteSlot* tipSlot = gRunFlags.oneTray ? &gNoteSlots[kMainSlot] : pictures;
  strncpy(data.szTip, tipSlot->windowTitle, sizeof(data.szTip) - 1);
  return ShellNotifyIcon(operation, &data);
}

BOOL UpdateTrayIcon(HWND window, DWORD operation, NoteSlot* slot) {
  const bool empty = ShowsEmpty(slot);
  if (gRunFlags.oneTray && operation != NIM_DELETE) {
    sOneTrayPictureSlot = slot;
  }
  PendingIcon* pending = PendingIconFor(window);
  if (pending != NULL) {
    // Not yet with the shell: a change goes into the icon to come, a removal drops it, and an
    // add (a restarted taskbar) makes it now.
    pending->pictures = NULL;
    if (operation == NIM_MODIFY) {
      pending->pictures = slot;
      pending->empty = empty;
      return TRUE;
    }
    if (operation == NIM_DELETE) {
      return TRUE;
    }
  }
  return SendTrayIcon(window, operation, slot, empty);
}

void AddTrayIconWhenIdle(HWND window, NoteSlot* slot) {
  const NoteSlot* owner = FindCreatedSlotOrNull(window);
  if (owner == NULL) {
    return;
  }
  if (gRunFlags.oneTray) {
    sOneTrayPictureSlot = slot;
  }
  sPendingIcons[SlotIndex(owner)].pictures = slot;
  sPendingIcons[SlotIndex(owner)].empty = ShowsEmpty(slot);
}

void AddPendingTrayIcons() {
  for (int i = 0; i < kSlotCount; ++i) {
    PendingIcon* pending = &sPendingIcons[i];
    if (pending->pictures != NULL) {
      NoteSlot* pictures = pending->pictures;
      pending->pictures = NULL;
      SendTrayIcon(gNoteSlots[i].window, NIM_ADD, pictures, pending->empty);
    }
  }
}

static const int kKeyboardOwnerSize = 1;

// The note whose tray menu is open, so that the end of the run can close the menu first.
static HWND sTrayMenuWindow;

// The menu loop has the keyboard only while this thread holds the foreground, and a hidden
// note cannot take it (under a window manager not even a shown one can, once the user has
// clicked elsewhere). A small popup of the program's own, shown for the menu's time only,
// always can; the note stays the menu's owner, so the chosen command still reaches it.
static HWND CreateKeyboardOwner() {
  HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0,
                               kKeyboardOwnerSize, kKeyboardOwnerSize, NULL, NULL, gInstance,
                               NULL);
  if (owner == NULL) {
    return NULL;
  }
  // On the screen, where a window must be to take the keyboard, yet with an empty region, so
  // that nothing of it shows.
  SetWindowRgn(owner, CreateRectRgn(0, 0, 0, 0), FALSE);
  ShowWindow(owner, SW_SHOWNA);
  return owner;
}

// Wine puts the request's message time on the X server's clock with an offset learnt from the
// input events it has read, each against a tick count that the Wine server refreshes only every
// 16 ms, and keeps the largest offset it has met: a time taken just now can come out ahead of
// the X server's clock, by a millisecond of rounding or by as much as that refresh, and stays
// ahead so for the rest of the run. The server ignores a request from its future.
static const LONG kRequestTimeLeadMs = 20;
// Each wait lasts a millisecond or more, and the tick count moves at least every 16 ms.
static const int kMaxLeadWaits = 100;

static bool ClockPast(DWORD time) {
  return static_cast<LONG>(GetTickCount() - time) >= kRequestTimeLeadMs;
}

// Under X the request for the keyboard carries the time of the last message this thread took
// from its queue, and the server ignores a request older than its last change of focus. The
// icon's callback is sent, not posted, so that time may be the key that closed the previous
// menu, from before that menu's end moved the focus: a message posted and taken now makes it
// current. The request then waits until that time lies behind the server's clock, or the menu
// would come up with its keys still going to the window that had them.
static void TakeFreshMessageTime(HWND window) {
  if (window == NULL) {
    return;
  }
  PostMessageA(window, WM_NULL, 0, 0);
  MSG message;
  if (!PeekMessageA(&message, window, WM_NULL, WM_NULL, PM_REMOVE)) {
    return;
  }
  for (int i = 0; i < kMaxLeadWaits && !ClockPast(message.time); ++i) {
    Sleep(1);
  }
}

// The foreground goes back to the window that had it: a note the user was typing in, or the
// desktop or another program. Were the popup simply destroyed while it has the foreground, the
// system would hand it to some note, which would then pass for the one the user worked in.
static void EndKeyboardOwner(HWND owner, HWND previous) {
  if (owner == NULL) {
    return;
  }
  const bool hiddenNote = IsNoteWindow(previous) && !IsWindowVisible(previous);
  if (previous != NULL && IsWindow(previous) && !hiddenNote) {
    SetForegroundWindow(previous);
  }
  DestroyWindow(owner);
}

static void OnTrayMenu(HWND window) {
  NoteSlot* slot = FindSlotByWindow(window);
  POINT cursor;
  GetCursorPos(&cursor);
  HWND previous = GetForegroundWindow();
  HWND keyboard = CreateKeyboardOwner();
  TakeFreshMessageTime(keyboard);
  // The menu closes when the user clicks elsewhere only if this thread is in the foreground,
  // and the posted null message lets the menu loop notice that it has ended.
  SetForegroundWindow(keyboard != NULL ? keyboard : window);
  sTrayMenuWindow = window;
  TrackPopupMenu(slot->popupMenu, TPM_RIGHTALIGN, cursor.x, cursor.y, 0, window, NULL);
  sTrayMenuWindow = NULL;
  PostMessageA(window, WM_NULL, 0, 0);
  EndKeyboardOwner(keyboard, previous);
}

void CloseTrayMenu() {
  if (sTrayMenuWindow != NULL) {
    // The system's handling of this message ends the menu that the window owns.
    SendMessageA(sTrayMenuWindow, WM_CANCELMODE, 0, 0);
  }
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
  gRunFlags.oneTrayNext = gRunFlags.oneTrayNext ? 0 : 1;
  SetMenuItemState(gNoteSlots[kMainSlot].popupMenu, IDM_ONE_TRAY,
                   gRunFlags.oneTrayNext ? MFS_CHECKED : MFS_UNCHECKED);
  MessageBoxInFront(window, kOneTrayNotice, kOneTrayNoticeTitle, MB_OK | MB_ICONINFORMATION);
}

void RegisterTaskbarRestart() { sTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated"); }

bool IsTaskbarRestart(UINT message) {
  return sTaskbarCreatedMessage != 0 && message == sTaskbarCreatedMessage;
}

void OnTaskbarRestart() {
  if (gRunFlags.oneTray) {
    NoteSlot* main = &gNoteSlots[kMainSlot];
    NoteSlot* pictures = sOneTrayPictureSlot != NULL ? sOneTrayPictureSlot : main;
    UpdateTrayIcon(main->window, NIM_ADD, pictures);
    return;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      UpdateTrayIcon(gNoteSlots[i].window, NIM_ADD, &gNoteSlots[i]);
    }
  }
}

void ResetTrayState() {
  sTaskbarCreatedMessage = 0;
  sOneTrayPictureSlot = NULL;
  sTrayMenuWindow = NULL;
  ZeroMemory(sPendingIcons, sizeof(sPendingIcons));
}
