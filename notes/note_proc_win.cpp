// The window procedure shared by the four note classes, its message handlers and the end of
// a session; the command handlers are in note_commands_win.cpp.
//   MyProc, SaveEveryNote
//   NoteEditor, PlaceOnTopLayer, ShowNote, OpenNote, KeepOnScreen, CloseNote, EndNote,
//   EditorChanged, ArmIdleSave                                 (notes/note_window.h)
#include "notes/note_window.h"
#include "notes/notes.h"
#include "platform/front_dialogs.h"
#include "reminders/reminders.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"
#include "tray/tray.h"

HWND NoteEditor(const NoteSlot* slot) { return GetDlgItem(slot->window, IDE_NOTE_EDITOR); }

void PlaceOnTopLayer(const NoteSlot* slot, bool topMost) {
  SetWindowPos(slot->window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE);
  KeepOwnedWindowsInFront(slot->window);
}

// ---- messages -------------------------------------------------------------------------

// The editor leaves a one-pixel strip of the client area free on the right and at the foot.
static const int kEditorInset = 1;

// A save clears the mark that lets the next one write the note's place and size; a shown note
// the user then moves or sizes is marked again, so the place it is left at is kept. A hidden
// note's window is never the user's doing and leaves the mark alone.
static void MarkShownIfMoved(NoteSlot* slot) {
  if (IsWindowVisible(slot->window) && !IsIconic(slot->window)) {
    slot->wasShown = 1;
  }
}

static void OnSize(NoteSlot* slot, LPARAM lParam) {
  MarkShownIfMoved(slot);
  const int width = static_cast<short>(LOWORD(lParam));
  const int height = static_cast<short>(HIWORD(lParam));
  SetWindowPos(NoteEditor(slot), NULL, 0, 0, width - kEditorInset, height - kEditorInset,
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
static void OnGetMinMaxInfo(const NoteSlot* slot, MINMAXINFO* info) {
  HWND window = slot->window;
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

// The smallest size the system's own sizing lets the user drag the note to.
static SIZE MinimumNoteSize(const NoteSlot* slot) {
  MINMAXINFO info;
  ZeroMemory(&info, sizeof(info));
  info.ptMinTrackSize.x = GetSystemMetrics(SM_CXMINTRACK);
  info.ptMinTrackSize.y = GetSystemMetrics(SM_CYMINTRACK);
  OnGetMinMaxInfo(slot, &info);
  const SIZE size = {info.ptMinTrackSize.x, info.ptMinTrackSize.y};
  return size;
}

// A minimised note takes the system's size for a minimised window, which the panel shows.
static bool HoldsItsOwnSize(HWND window) {
  return IsWindowVisible(window) && !IsIconic(window) && !IsZoomed(window);
}

// The note being sized by one of its edges, from the sizing command until the user lets go.
struct EdgeSizing {
  HWND window;
  WPARAM edge;   // WMSZ_LEFT .. WMSZ_BOTTOMRIGHT
  RECT start;
};
static EdgeSizing gEdgeSizing;

static bool SizesLeftEdge(WPARAM edge) {
  return edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
}

static bool SizesTopEdge(WPARAM edge) {
  return edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
}

// A window manager sizes a note by itself, asking nothing, and the note then learns the new
// size and place as any other change of its place: that is where the minimum holds. An edge
// dragged past it stops there and the opposite edge stays put, whatever place the manager
// gives the window meanwhile; the manager, whose window now has the size it gave, is then told
// the note's own (posted: while the change is being made it would not take it).
static void OnWindowPosChanging(const NoteSlot* slot, WINDOWPOS* pos) {
  HWND window = slot->window;
  if (!HoldsItsOwnSize(window)) {
    return;
  }
  RECT now;
  GetWindowRect(window, &now);
  const bool sizes = (pos->flags & SWP_NOSIZE) == 0;
  const SIZE minimum = MinimumNoteSize(slot);
  SIZE size = {sizes ? pos->cx : now.right - now.left, sizes ? pos->cy : now.bottom - now.top};
  bool changed = false;
  if (size.cx < minimum.cx || size.cy < minimum.cy) {
    size.cx = size.cx < minimum.cx ? minimum.cx : size.cx;
    size.cy = size.cy < minimum.cy ? minimum.cy : size.cy;
    pos->cx = size.cx;
    pos->cy = size.cy;
    pos->flags &= ~static_cast<UINT>(SWP_NOSIZE);
    changed = true;
  }
  if ((pos->flags & SWP_NOMOVE) == 0 && gEdgeSizing.window == window) {
    const RECT& start = gEdgeSizing.start;
    const int x = SizesLeftEdge(gEdgeSizing.edge) ? start.right - size.cx : start.left;
    const int y = SizesTopEdge(gEdgeSizing.edge) ? start.bottom - size.cy : start.top;
    changed = changed || x != pos->x || y != pos->y;
    pos->x = x;
    pos->y = y;
  }
  if (changed) {
    PostMessageA(window, WM_KEEP_MINIMUM_SIZE, 0, 0);
  }
}

// A place and size set again as they are go to the window manager all the same.
static void OnKeepMinimumSize(const NoteSlot* slot) {
  MSG duplicate;
  while (PeekMessageA(&duplicate, slot->window, WM_KEEP_MINIMUM_SIZE, WM_KEEP_MINIMUM_SIZE,
                      PM_REMOVE)) {
  }
  if (!HoldsItsOwnSize(slot->window)) {
    return;
  }
  SetWindowPos(slot->window, NULL, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system's handling of a sizing command returns once the user has let go of the edge.
static LRESULT OnSysCommand(const NoteSlot* slot, WPARAM wParam, LPARAM lParam) {
  HWND window = slot->window;
  const WPARAM edge = wParam & 0x000F;
  if ((wParam & 0xFFF0) != SC_SIZE || edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT) {
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
  }
  const EdgeSizing outer = gEdgeSizing;
  gEdgeSizing.window = window;
  gEdgeSizing.edge = edge;
  GetWindowRect(window, &gEdgeSizing.start);
  const LRESULT result = DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
  gEdgeSizing = outer;
  return result;
}

// Only keyboard or program activation moves the focus: a click that activates the note
// already lands where the user clicked. Any activation makes it the note the user works in,
// which One-tray commands act on. The system's own handling comes first, because it gives
// the focus to the note window itself: after it, keys typed once a dialog has closed would
// reach no editor. It takes the window, not the slot: a note window whose slot is gone still
// gives its editor the focus, as it always has.
static LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
  if (LOWORD(wParam) != WA_INACTIVE) {
    RememberWorkedInNote(window);
  }
  if (LOWORD(wParam) == WA_ACTIVE) {
    SetFocus(GetDlgItem(window, IDE_NOTE_EDITOR));
  }
  return result;
}

void ShowNote(NoteSlot* slot) {
  ShowWindow(slot->window, SW_SHOWNORMAL);
  PlaceOnTopLayer(slot, slot->topMost != 0);
}

void OpenNote(NoteSlot* slot) {
  ShowNote(slot);
  if (!gRunFlags.oneTray) {
    SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_GRAYED);
    SetMenuItemState(slot->popupMenu, IDM_CLOSE, MFS_ENABLED);
  }
  slot->wasShown = 1;
}

void KeepOnScreen(NoteSlot* slot) {
  if (!IsWindowVisible(slot->window)) {
    OpenNote(slot);
  }
}

bool CloseNote(NoteSlot* slot) {
  HWND window = slot->window;
  const PageStoreResult saved = SaveNote(window, slot);
  if (!saved.isStored) {
    KeepOnScreen(slot);
    return false;
  }
  CancelPageDialog(slot);
  ShowWindow(window, SW_HIDE);
  const BYTE wasEmpty = slot->isEmpty;
  slot->isEmpty = saved.isBlank ? 1 : 0;
  if (gRunFlags.oneTray) {
    UpdateTrayIcon(gNoteSlots[kMainSlot].window, NIM_MODIFY, slot);
  } else {
    // The icon already shows an emptiness that did not change (see LoadAndShowPage).
    if (slot->isEmpty != wasEmpty) {
      UpdateTrayIcon(window, NIM_MODIFY, slot);
    }
    SetMenuItemState(slot->popupMenu, IDM_CLOSE, MFS_GRAYED);
    SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_DEFAULT);
  }
  return true;
}

static LRESULT OnClose(NoteSlot* slot) {
  CloseNote(slot);
  return 0;
}

// The quit code tells the application whether the session ended (kQuitSessionEnded) or the
// user exited (0).
static void EndTheRun(int quitCode) {
  // A tray menu left open would keep its loop running and the quit would never be seen.
  CloseTrayMenu();
  KillTimer(gNoteSlots[kMainSlot].window, HOURLY_TIMER_ID);
  PostQuitMessage(quitCode);
}

// A released note's window goes with its slot: left hidden, it would linger with nothing to
// answer for it.
void EndNote(NoteSlot* slot) {
  if (SlotIndex(slot) == kMainSlot) {
    EndTheRun(0);
  } else {
    HWND window = slot->window;
    gNoteWindowCalls.releaseNote(slot);
    DestroyWindow(window);   // its own WM_DESTROY then finds no slot and goes to the system
  }
}

static LRESULT OnDestroy(NoteSlot* slot) {
  EndNote(slot);
  return 0;
}

// Every note's settings, then all their pages in one rewrite of the side file: a long store
// is written once, not once a note. A note whose page that rewrite did not store stays on
// screen, as after a failed close.
bool SaveEveryNote() {
  NoteSlot* created[kSlotCount];
  int count = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated) {
      created[count++] = &gNoteSlots[i];
    }
  }
  PageStoreResult results[kSlotCount];
  SaveNotesTogether(created, count, results);
  bool stored = true;
  for (int i = 0; i < count; ++i) {
    if (!results[i].isStored) {
      KeepOnScreen(created[i]);
      stored = false;
    }
  }
  WriteSettingNumber(kMainSection, kPageSizeKey, static_cast<long>(gPageSize));
  if (gColours.coloursChanged) {
    const ColourScheme& scheme = gColours.scheme;
    WriteSettingNumber(kMainSection, kBackColourKey, static_cast<long>(scheme.noteColour));
    WriteSettingNumber(kMainSection, kTextColourKey, static_cast<long>(scheme.textColour));
  }
  return stored;
}

// The session may only end once every note is stored; otherwise it waits, the notes that
// could not be stored on screen.
static LRESULT OnQueryEndSession() { return SaveEveryNote() ? TRUE : FALSE; }

bool EditorChanged(const NoteSlot* slot) {
  return SendMessageA(NoteEditor(slot), EM_GETMODIFY, 0, 0) != 0;
}

void ArmIdleSave(NoteSlot* slot) {
  slot->lastChangeTick = GetTickCount();
  if (!slot->isIdleSaveArmed) {
    slot->isIdleSaveArmed =
        SetTimer(slot->window, IDLE_SAVE_TIMER_ID, IDLE_SAVE_DELAY, NULL) != 0 ? 1 : 0;
  }
}

// The query stored everything, but typing may have gone on until this end arrived; only the
// notes changed since are written, as the process may be ended at any moment now.
static void OnEndSession(WPARAM ending) {
  if (!ending) {
    return;
  }
  // An idle save's rewrite still under way may yet fail, and its note then counts as changed.
  FinishSideRewrite();
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated && EditorChanged(slot)) {
      SaveNote(slot->window, slot);
    }
  }
  EndTheRun(kQuitSessionEnded);
}

// The window background shows only in the strip the editor leaves free. It is painted with
// the current note brush: the class brush is deleted when the user picks a new note colour.
static LRESULT OnEraseBackground(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, gColours.noteBrush);
  return 1;
}

// ---- timers and notices ---------------------------------------------------------------

// Typing reaches the disk without a close or F2: a log-off that ends the X server, a kill or
// a power cut sends no message first. Only the page is written (through the same atomic save
// as a page step); the place, size and font wait for the next close, so that each pause in
// typing rewrites the side file and one settings key, not the whole note's section.
// The side file is rewritten on a worker thread, so that a key typed meanwhile is not held
// while a long store is written; every other save or read waits for that rewrite first.
static void OnIdleSaveTimer(NoteSlot* slot) {
  // Keys already waiting go first: the user is typing again, and the save would hold them.
  if (GetInputState()) {
    slot->lastChangeTick = GetTickCount();
  }
  // The timer was set at the first change of a run of typing; the pause counts from the last.
  const DWORD sinceChange = GetTickCount() - slot->lastChangeTick;
  if (sinceChange < IDLE_SAVE_DELAY &&
      SetTimer(slot->window, IDLE_SAVE_TIMER_ID, IDLE_SAVE_DELAY - sinceChange, NULL) != 0) {
    return;
  }
  KillTimer(slot->window, IDLE_SAVE_TIMER_ID);
  slot->isIdleSaveArmed = 0;
  // A preview is not the current page, and a cut page is never written back; neither is
  // counted as saved, so the save still comes at the next change or close.
  if (slot->isPreviewing || slot->isPageCut || !EditorChanged(slot)) {
    return;
  }
  // A failure leaves the editor marked changed and the note on screen, as a failed close does;
  // the next change, close or F2 tries again rather than a timer writing at a full disk.
  if (!SavePageTextInBackground(slot->window, slot)) {
    KeepOnScreen(slot);
  }
}

// The hourly tick: a tag that fell due brings its note up at the tag's page.
static void OnHourlyTimer() {
  NoteSlot* due = OnReminderTimer();
  if (due == NULL) {
    return;
  }
  LoadAndShowPage(due->window, due);
  SendMessageA(due->window, WM_COMMAND, IDM_OPEN, 0);
}

static void OnTimer(NoteSlot* slot, WPARAM timerId) {
  if (timerId == IDLE_SAVE_TIMER_ID) {
    OnIdleSaveTimer(slot);
  } else if (timerId == HOURLY_TIMER_ID) {
    OnHourlyTimer();
  }
}

static const char kPageFullText[] = "This page is full. The text that did not fit was not added.";

// One box for the notices that came together (a paste and the keys typed behind it).
static void OnPageFullNotice(const NoteSlot* slot) {
  MSG duplicate;
  while (PeekMessageA(&duplicate, slot->window, WM_PAGE_FULL_NOTICE, WM_PAGE_FULL_NOTICE,
                      PM_REMOVE)) {
  }
  MessageBoxInFront(slot->window, kPageFullText, slot->windowTitle, MB_OK | MB_ICONWARNING);
}

// ---- dispatch -------------------------------------------------------------------------

// The messages that belong to a created note. Once the run is ending (shuttingDown) the note's
// own end, close, timers and notices go to the system.
static LRESULT NoteMessage(NoteSlot* slot, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (!gRunFlags.shuttingDown) {
        return OnDestroy(slot);
      }
      break;
    case WM_SIZE: OnSize(slot, lParam); break;
    case WM_MOVE: MarkShownIfMoved(slot); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(slot, reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(slot, reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_KEEP_MINIMUM_SIZE: OnKeepMinimumSize(slot); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(slot, wParam, lParam);
    case WM_CLOSE:
      if (!gRunFlags.shuttingDown) {
        return OnClose(slot);
      }
      break;
    case WM_COMMAND: OnCommand(slot, wParam); break;
    case WM_TIMER:
      if (!gRunFlags.shuttingDown) {
        OnTimer(slot, wParam);
      }
      break;
    case WM_PAGE_FULL_NOTICE:
      if (!gRunFlags.shuttingDown) {
        OnPageFullNotice(slot);
      }
      return 0;
    case WM_SAVE_PAGE: return SavePageText(slot->window, slot) ? TRUE : FALSE;
    case WM_IDLE_SAVE_DONE: FinishSideRewrite(); return 0;
    default: break;
  }
  return DefWindowProcA(slot->window, message, wParam, lParam);
}

// A window no created slot owns is one still being created (its slot learns the window only
// once CreateWindowEx returns), a released note's window on its way out, or one left after
// the run's end: it gets only what needs no note, and the system's handling.
LRESULT CALLBACK MyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  LRESULT result = 0;
  if (CaptionFilter(window, message, wParam, lParam, &result)) {
    return result;
  }
  switch (message) {
    case WM_ACTIVATE: return OnActivate(window, wParam, lParam);
    case WM_QUERYENDSESSION:
      if (!gRunFlags.shuttingDown) {
        return OnQueryEndSession();
      }
      break;
    case WM_ENDSESSION:
      if (!gRunFlags.shuttingDown) {
        OnEndSession(wParam);
        return 0;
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
  if (slot == NULL) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return NoteMessage(slot, message, wParam, lParam);
}
