// The window procedure shared by the four note classes, the note-level commands and the
// end of a session.
//   MyProc, SaveEveryNote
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
  NoteSlot* slot = FindCreatedSlotOrNull(window);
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
  const NoteSlot* slot = FindCreatedSlotOrNull(window);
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
// which One-tray commands act on. The system's own handling comes first, because it gives
// the focus to the note window itself: after it, keys typed once a dialog has closed would
// reach no editor.
static LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
  if (LOWORD(wParam) != WA_INACTIVE) {
    RememberWorkedInNote(window);
  }
  if (LOWORD(wParam) == WA_ACTIVE) {
    SetFocus(Editor(window));
  }
  return result;
}

static void ShowNote(NoteSlot* slot) {
  ShowWindow(slot->window, SW_SHOWNORMAL);
  PlaceOnTopLayer(slot->window, slot->topMost != 0);
}

// One note up, its menu in step, marked shown; the caret is the caller's to place.
static void OpenNote(NoteSlot* slot) {
  ShowNote(slot);
  if (!gOneTray) {
    SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_GRAYED);
    SetMenuItemState(slot->popupMenu, IDM_CLOSE, MFS_ENABLED);
  }
  slot->wasShown = 1;
}

// A note whose text the store could not take is kept on screen with it; one already shown
// stays as it is, with its caret where the user left it.
static void KeepOnScreen(NoteSlot* slot) {
  if (!IsWindowVisible(slot->window)) {
    OpenNote(slot);
  }
}

// Saves the note and hides it. Returns whether it was stored; if not, it stays (or comes) on
// screen with the text in its editor, rather than hiding words the store does not hold.
static bool CloseNote(HWND window, NoteSlot* slot) {
  if (!SaveNote(window, slot)) {
    KeepOnScreen(slot);
    return false;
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
  return true;
}

static LRESULT OnClose(HWND window) {
  CloseNote(window, FindSlotByWindow(window));
  return 0;
}

static void EndTheRun() {
  // A tray menu left open would keep its loop running and the quit would never be seen.
  CloseTrayMenu();
  KillTimer(gNoteSlots[kMainSlot].window, HOURLY_TIMER_ID);
  PostQuitMessage(0);
}

// A released note's window goes with its slot: left hidden, anything still posted to it
// would be taken for the main note's, its text and place stored as the main note's.
static LRESULT OnDestroy(NoteSlot* slot) {
  if (SlotIndex(slot) == kMainSlot) {
    EndTheRun();
  } else {
    HWND window = slot->window;
    ReleaseNoteSlot(slot);
    DestroyWindow(window);   // its own WM_DESTROY then finds no slot and goes to the system
  }
  return 0;
}

bool SaveEveryNote() {
  bool stored = true;
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated && !SaveNote(slot->window, slot)) {
      KeepOnScreen(slot);
      stored = false;
    }
  }
  WriteSettingNumber(kMainSection, kPageSizeKey, static_cast<long>(gPageSize));
  if (gColoursChanged) {
    WriteSettingNumber(kMainSection, kBackColourKey, static_cast<long>(noteColour));
    WriteSettingNumber(kMainSection, kTextColourKey, static_cast<long>(textColour));
  }
  return stored;
}

// The session may only end once every note is stored; otherwise it waits, the notes that
// could not be stored on screen.
static LRESULT OnQueryEndSession() { return SaveEveryNote() ? TRUE : FALSE; }

// Whether the user changed the editor since its text was last stored or loaded; a text the
// program sets itself (a page loaded, a preview) leaves the mark clear.
static bool EditorChanged(HWND window) {
  return SendMessageA(Editor(window), EM_GETMODIFY, 0, 0) != 0;
}

// The query stored everything, but typing may have gone on until this end arrived; only the
// notes changed since are written, as the process may be ended at any moment now.
static void OnEndSession(WPARAM ending) {
  if (!ending) {
    return;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated && EditorChanged(slot->window)) {
      SaveNote(slot->window, slot);
    }
  }
  gSessionEnded = 1;
  EndTheRun();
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
  PostMessageA(gOneTray ? WorkedInNoteWindow(window) : window, WM_CLOSE, 0, 0);
}

// Destroying a coloured note removes its stored pages and settings; the main note's data
// is never deleted this way, whatever window the command arrives at. False when the store
// still holds the note. The pages go first and the settings section last: the side file's
// rewrite, which lack of room or access stops, then changes nothing when it fails.
static bool DeleteStoredNote(const NoteSlot* slot) {
  if (SlotIndex(slot) == kMainSlot) {
    return true;
  }
  return WriteSideText(slot->sectionName, NULL, NULL, gSettingsFileName);
}

static const char kRemovalQuestion[] = "Delete this note and all its pages?";

// Any text in the editor or in a stored page; a text that cannot be read whole counts.
static bool NoteHoldsText(HWND window, const NoteSlot* slot) {
  if (ReadEditorText(window) == kTextNoMemory || !IsBlankEditText(gDisplayBuffer)) {
    return true;
  }
  for (int page = 0; page < kPageCount; ++page) {
    bool isWhole = true;
    if (!IsBlankEditText(ReadStoredPageText(slot->sectionName, page, &isWhole)) || !isWhole) {
      return true;
    }
  }
  return false;
}

// One key takes a coloured note and its ten pages, so a note with text asks first, No
// being the answer a stray Enter gives.
static bool ConfirmRemoval(HWND window, NoteSlot* slot) {
  if (!NoteHoldsText(window, slot)) {
    return true;
  }
  const int answer = MessageBoxInFront(window, kRemovalQuestion, slot->windowTitle,
                                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  // The question's own message loop may have removed the note meanwhile.
  return answer == IDYES && FindCreatedSlotOrNull(window) == slot;
}

// A note removed or the run ended only once the note's close has stored it and its
// removal from the store has been done: otherwise it stays on screen with its text, and
// keeps its slot, so that it does not vanish now only to come back at the next start.
static void CloseAndRemove(HWND window, NoteSlot* slot) {
  if (SlotIndex(slot) != kMainSlot && !ConfirmRemoval(window, slot)) {
    return;
  }
  if (!CloseNote(window, slot)) {
    return;
  }
  if (!DeleteStoredNote(slot)) {
    KeepOnScreen(slot);
    return;
  }
  SendMessageA(window, WM_DESTROY, 0, 0);
}

static void OnExit(HWND window) {
  CloseAndRemove(gOneTray ? WorkedInNoteWindow(window) : window, CommandTargetSlot(window));
}

static void OnDestroyCommand(HWND window) { CloseAndRemove(window, CommandTargetSlot(window)); }

// Each change restarts the note's one-shot idle timer, so the save comes once typing pauses.
static void ArmIdleSave(HWND window) {
  SetTimer(window, IDLE_SAVE_TIMER_ID, IDLE_SAVE_DELAY, NULL);
}

// Typing reaches the disk without a close or F2: a log-off that ends the X server, a kill or
// a power cut sends no message first. Only the page is written (through the same atomic save
// as a page step); the place, size and font wait for the next close, so that each pause in
// typing rewrites the side file and one settings key, not the whole note's section.
static void OnIdleSaveTimer(HWND window) {
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot == NULL) {
    KillTimer(window, IDLE_SAVE_TIMER_ID);
    return;
  }
  // Keys already waiting go first: the user is typing again, and the save would hold them.
  if (GetInputState()) {
    ArmIdleSave(window);
    return;
  }
  KillTimer(window, IDLE_SAVE_TIMER_ID);
  // A preview is not the current page, and a cut page is never written back; neither is
  // counted as saved, so the save still comes at the next change or close.
  if (slot->isPreviewing || slot->isPageCut || !EditorChanged(window)) {
    return;
  }
  // A failure leaves the editor marked changed and the note on screen, as a failed close does;
  // the next change, close or F2 tries again rather than a timer writing at a full disk.
  if (!SavePageText(window, slot)) {
    KeepOnScreen(slot);
  }
}

static void OnEditorChange(HWND window) {
  if (EditorChanged(window)) {
    ArmIdleSave(window);
  }
}

static const char kPageFullText[] = "This page is full. The text that did not fit was not added.";

// The editor cuts what goes past its limit; the user is told rather than left to find the
// cut later. The notice is posted: a box shown here would run its message loop inside the
// editor's paste, and the day's reminder could turn the editor to another page from that loop
// while the paste still holds its offsets into the text it started on.
static void OnEditorNotice(HWND window, WORD notification) {
  if (notification == EN_CHANGE) {
    OnEditorChange(window);
  }
  if (notification == EN_MAXTEXT) {
    PostMessageA(window, WM_PAGE_FULL_NOTICE, 0, 0);
  } else if (notification == EN_ERRSPACE) {
    NoteEditorOutOfSpace(window);
  }
}

// One box for the notices that came together (a paste and the keys typed behind it).
static void OnPageFullNotice(HWND window) {
  MSG duplicate;
  while (PeekMessageA(&duplicate, window, WM_PAGE_FULL_NOTICE, WM_PAGE_FULL_NOTICE, PM_REMOVE)) {
  }
  const NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot != NULL) {
    MessageBoxInFront(window, kPageFullText, slot->windowTitle, MB_OK | MB_ICONWARNING);
  }
}

// Emptying the page is the user's change, though it goes in as a program's text would.
static void OnClear(HWND window) {
  SetDlgItemTextA(window, IDE_NOTE_EDITOR, "");
  SendMessageA(Editor(window), EM_SETMODIFY, TRUE, 0);
  ArmIdleSave(window);
}

static void OnSave(HWND window) { SaveNote(window, FindSlotByWindow(window)); }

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
  OpenNote(FindSlotByWindow(window));
  ClickIntoEditor(window);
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
    case IDE_NOTE_EDITOR: OnEditorNotice(window, HIWORD(wParam)); break;
    default: break;
  }
}

// ---- dispatch -------------------------------------------------------------------------

// The hourly tick: a tag that fell due brings its note up at the tag's page.
static void OnHourlyTimer() {
  NoteSlot* due = OnReminderTimer();
  if (due == NULL) {
    return;
  }
  LoadAndShowPage(due->window, due);
  SendMessageA(due->window, WM_COMMAND, IDM_OPEN, 0);
}

static void OnTimer(HWND window, WPARAM timerId) {
  if (timerId == IDLE_SAVE_TIMER_ID) {
    OnIdleSaveTimer(window);
  } else if (timerId == HOURLY_TIMER_ID) {
    OnHourlyTimer();
  }
}

LRESULT CALLBACK MyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (CaptionFilter(window, message, wParam, lParam, &result)) {
    return result;
  }
  switch (message) {
    case WM_DESTROY:
      // Only a created slot's window: a released note's own destruction ends nothing.
      if (!gShuttingDown && FindCreatedSlotOrNull(window) != NULL) {
        return OnDestroy(FindCreatedSlotOrNull(window));
      }
      break;
    case WM_SIZE: OnSize(window, lParam); break;
    case WM_MOVE: MarkShownIfMoved(window); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(window, reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_ACTIVATE: return OnActivate(window, wParam, lParam);
    case WM_CLOSE:
      if (!gShuttingDown) {
        return OnClose(window);
      }
      break;
    case WM_QUERYENDSESSION:
      if (!gShuttingDown) {
        return OnQueryEndSession();
      }
      break;
    case WM_ENDSESSION:
      if (!gShuttingDown) {
        OnEndSession(wParam);
        return 0;
      }
      break;
    case WM_COMMAND: OnCommand(window, wParam); break;
    case WM_TIMER:
      if (!gShuttingDown) {
        OnTimer(window, wParam);
      }
      break;
    case WM_CTLCOLOREDIT: return OnCtlColorEdit(reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_TRAYNOTIFY: return OnTrayNotify(window, wParam, lParam);
    case WM_PAGE_FULL_NOTICE:
      if (!gShuttingDown) {
        OnPageFullNotice(window);
      }
      return 0;
    default:
      if (IsTaskbarRestart(message) && window == gNoteSlots[kMainSlot].window) {
        OnTaskbarRestart();
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
