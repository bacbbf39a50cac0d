// The window procedure shared by the four note classes, and the note-level commands.
//   MyProc
#include "app/slots.h"
#include "dialogs/dialogs.h"
#include "notes/notes.h"
#include "platform/front_dialogs.h"
#include "print/print.h"
#include "reminders/reminders.h"
#include "resources/ids.h"
#include "store/note_store.h"
#include "store/store.h"
#include "tray/tray.h"

static HWND Editor(HWND window) { return GetDlgItem(window, IDE_NOTE_EDITOR); }

// A box the note opened before it came up or changed its layer (the start-up alarm is shown
// before its note's Open arrives) goes back over it.
static void PlaceOnTopLayer(HWND window, bool topMost) {
  SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE);
  KeepOwnedWindowsInFront(window);
}

// ---- messages -------------------------------------------------------------------------

// The editor leaves a one-pixel strip of the client area free on the right and at the foot.
static const int kEditorInset = 1;

// A save clears the mark that lets the next one write the note's place and size; a shown note
// the user then moves or sizes is marked again, so the place it is left at is kept. A hidden
// note's window is never the user's doing and leaves the mark alone.
static void MarkShownIfMoved(HWND window) {
  NoteSlot* slot = SlotOfNoteWindow(window);
  if (slot != NULL && IsWindowVisible(window) && !IsIconic(window)) {
    slot->wasShown = 1;
  }
}

static void OnSize(HWND window, LPARAM lParam) {
  MarkShownIfMoved(window);
  const int width = static_cast<short>(LOWORD(lParam));
  const int height = static_cast<short>(HIWORD(lParam));
  SetWindowPos(Editor(window), NULL, 0, 0, width - kEditorInset, height - kEditorInset,
               SWP_NOZORDER | SWP_NOMOVE);
}

static int EditorLineHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  if (dc == NULL) {
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics;
  ZeroMemory(&metrics, sizeof(metrics));
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// However small the user drags a note, its caption keeps the marker and the close box and its
// editor one whole line in the note's font. The system's own minimum stays when it is larger.
static void OnGetMinMaxInfo(HWND window, MINMAXINFO* info) {
  const NoteSlot* slot = SlotOfNoteWindow(window);
  if (slot == NULL) {
    return;
  }
  RECT frame = {0, 0, 0, EditorLineHeight(window, slot->font) + kEditorInset};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  // The caption's width is the window's own, frame included.
  const LONG width = CaptionMarkerAndCloseWidth();
  const LONG height = frame.bottom - frame.top;
  if (info->ptMinTrackSize.x < width) {
    info->ptMinTrackSize.x = width;
  }
  if (info->ptMinTrackSize.y < height) {
    info->ptMinTrackSize.y = height;
  }
}

// Only keyboard or program activation moves the focus: a click that activates the note
// already lands where the user clicked. Any activation makes it the note the user works in,
// which One-tray commands act on.
static void OnActivate(HWND window, WPARAM wParam) {
  if (LOWORD(wParam) != WA_INACTIVE) {
    RememberWorkedInNote(window);
  }
  if (LOWORD(wParam) == WA_ACTIVE) {
    SetFocus(Editor(window));
  }
}

// Whether the last close could store its note; an exit does not end the run on a failed one.
static bool gLastCloseSaved = true;

static LRESULT OnClose(HWND window) {
  NoteSlot* slot = FindSlotByWindow(window);
  gLastCloseSaved = SaveNote(window, slot);
  if (!gLastCloseSaved) {
    // The page could not be stored: the note stays (or comes) on screen with the text in its
    // editor, rather than hiding words the store does not hold.
    ShowWindow(window, SW_SHOWNORMAL);
    return 0;
  }
  CancelPageDialog(slot);
  ShowWindow(window, SW_HIDE);
  slot->isEmpty = IsBlankStoredText(gDisplayBuffer) ? 1 : 0;
  if (gOneTray) {
    UpdateTrayIcon(gNoteSlots[kMainSlot].window, NIM_MODIFY, slot);
  } else {
    UpdateTrayIcon(window, NIM_MODIFY, slot);
    SetMenuItemState(slot->popupMenu, IDM_CLOSE, MFS_GRAYED);
    SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_DEFAULT);
  }
  return 0;
}

static LRESULT OnDestroy(HWND window) {
  NoteSlot* slot = FindSlotByWindow(window);
  if (SlotIndex(slot) == kMainSlot) {
    KillTimer(gNoteSlots[kMainSlot].window, HOURLY_TIMER_ID);
    // A tray menu left open would keep its loop running and the quit would never be seen.
    CloseTrayMenu();
    PostQuitMessage(0);
  } else {
    ReleaseNoteSlot(slot);
  }
  return 0;
}

// The window background shows only in the strip the editor leaves free. It is painted with
// the current note brush: the class brush is deleted when the user picks a new note colour.
static LRESULT OnEraseBackground(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, gNoteBrush);
  return 1;
}

// ---- commands -------------------------------------------------------------------------

static void OnSelectAll(HWND window) {
  SendDlgItemMessageA(window, IDE_NOTE_EDITOR, EM_SETSEL, 0, -1);
}

static void OnCloseCommand(HWND window) {
  PostMessageA(gOneTray ? ActiveNoteWindow(window) : window, WM_CLOSE, 0, 0);
}

// Destroying a coloured note removes its stored pages and settings; the main note's data
// is never deleted this way, whatever window the command arrives at.
static void DeleteStoredNote(const NoteSlot* slot) {
  if (SlotIndex(slot) != kMainSlot) {
    WriteSideText(slot->sectionName, NULL, NULL, gSettingsFileName);
  }
}

static void OnExit(HWND window) {
  NoteSlot* slot = CommandTargetSlot(window);
  HWND target = gOneTray ? ActiveNoteWindow(window) : window;
  SendMessageA(target, WM_CLOSE, 0, 0);
  if (!gLastCloseSaved && SlotIndex(slot) == kMainSlot) {
    return;   // ending now would lose what the store could not take; the note stays up
  }
  SendMessageA(target, WM_DESTROY, 0, 0);
  DeleteStoredNote(slot);
}

static void OnDestroyCommand(HWND window) {
  NoteSlot* slot = CommandTargetSlot(window);
  SendMessageA(window, WM_CLOSE, 0, 0);
  SendMessageA(window, WM_DESTROY, 0, 0);
  DeleteStoredNote(slot);
}

static void OnClear(HWND window) { SetDlgItemTextA(window, IDE_NOTE_EDITOR, ""); }

static void OnSave(HWND window) { SaveNote(window, FindSlotByWindow(window)); }

static void ShowNote(NoteSlot* slot) {
  ShowWindow(slot->window, SW_SHOWNORMAL);
  PlaceOnTopLayer(slot->window, slot->topMost != 0);
}

// In One-tray mode every note opened together is marked shown, so a note the user then
// moves or resizes keeps its new place at the next save.
static void OnOpen(HWND window) {
  if (gOneTray) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (gNoteSlots[i].isCreated) {
        ShowNote(&gNoteSlots[i]);
        gNoteSlots[i].wasShown = 1;
      }
    }
    ClickIntoEditor(window);
    return;
  }
  NoteSlot* slot = FindSlotByWindow(window);
  ShowNote(slot);
  ClickIntoEditor(window);
  SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_GRAYED);
  SetMenuItemState(slot->popupMenu, IDM_CLOSE, MFS_ENABLED);
  slot->wasShown = 1;
}

static void OnNew() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (!gNoteSlots[i].isCreated) {
      CreateNoteWindow(i);
      return;
    }
  }
}

static void OnTopMost(HWND window) {
  NoteSlot* slot = gOneTray ? &gNoteSlots[kMainSlot] : FindSlotByWindow(window);
  slot->topMost = slot->topMost ? 0 : 1;
  PlaceOnTopLayer(window, slot->topMost != 0);
  SetMenuItemState(slot->popupMenu, IDM_TOPMOST, slot->topMost ? MFS_CHECKED : MFS_UNCHECKED);
}

static void OnShowStartup() {
  gShowStartup = gShowStartup ? 0 : 1;
  SetMenuItemState(gNoteSlots[kMainSlot].popupMenu, IDM_SHOW_STARTUP,
                   gShowStartup ? MFS_CHECKED : MFS_UNCHECKED);
}

static void OnCommand(HWND window, WPARAM wParam) {
  switch (static_cast<short>(LOWORD(wParam))) {
    case IDM_SELECT_ALL: OnSelectAll(window); break;
    case IDM_CLOSE_KEY:
    case IDM_CLOSE: OnCloseCommand(window); break;
    case IDM_EXIT_ALT_F4:
    case IDM_EXIT_ALT_X:
    case IDM_EXIT: OnExit(window); break;
    case IDM_CLEAR: OnClear(window); break;
    case IDM_SYSTEM_FONT: OnSystemFont(window); break;
    case IDM_SAVE: OnSave(window); break;
    case IDM_OPEN: OnOpen(window); break;
    case IDM_ABOUT: OpenAboutDialog(window); break;
    case IDM_HELP: OpenHelpDialog(window); break;
    case IDM_NEW: OnNew(); break;
    case IDM_PRINT: PrintNote(window); break;
    case IDM_TOPMOST: OnTopMost(window); break;
    case IDM_CHOOSE_FONT: OnChooseFont(window); break;
    case IDM_SHOW_STARTUP: OnShowStartup(); break;
    case IDM_ONE_TRAY: OnOneTrayCommand(window); break;
    case IDM_MEMORY: OpenMemoryMonitor(); break;
    case IDM_CAPTION_REPAINT: RepaintCaptionButtons(window); break;
    case IDM_BACK_COLOUR: OnChooseColour(window, IDM_BACK_COLOUR); break;
    case IDM_TEXT_COLOUR: OnChooseColour(window, IDM_TEXT_COLOUR); break;
    case IDM_DESTROY: OnDestroyCommand(window); break;
    default: break;
  }
}

// ---- dispatch -------------------------------------------------------------------------

LRESULT CALLBACK MyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (CaptionFilter(window, message, wParam, lParam, &result)) {
    return result;
  }
  switch (message) {
    case WM_DESTROY:
      if (!gShuttingDown) {
        return OnDestroy(window);
      }
      break;
    case WM_SIZE: OnSize(window, lParam); break;
    case WM_MOVE: MarkShownIfMoved(window); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(window, reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_ACTIVATE: OnActivate(window, wParam); break;
    case WM_CLOSE:
      if (!gShuttingDown) {
        return OnClose(window);
      }
      break;
    case WM_COMMAND: OnCommand(window, wParam); break;
    case WM_TIMER:
      if (!gShuttingDown) {
        OnReminderTimer(window);
      }
      break;
    case WM_CTLCOLOREDIT: return OnCtlColorEdit(reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_TRAYNOTIFY: return OnTrayNotify(window, wParam, lParam);
    default:
      if (IsTaskbarRestart(message) && window == gNoteSlots[kMainSlot].window) {
        OnTaskbarRestart();
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
