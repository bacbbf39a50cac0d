// The note-level commands: menus, accelerators and the editor's notices at a created note.
//   OnCommand
#include "dialogs/dialogs.h"
#include "notes/note_window.h"
#include "notes/notes.h"
#include "platform/front_dialogs.h"
#include "print/print.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"
#include "tray/tray.h"

static void OnSelectAll(const NoteSlot* slot) {
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, EM_SETSEL, 0, -1);
}

static void OnCloseCommand(const NoteSlot* slot) {
  PostMessageA(gRunFlags.oneTray ? WorkedInNoteWindow(slot->window) : slot->window, WM_CLOSE, 0, 0);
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
static bool NoteHoldsText(const NoteSlot* slot) {
  if (ReadEditorText(slot->window) == kTextNoMemory || !IsBlankEditText(gDisplayBuffer)) {
    return true;
  }
  for (int page = 0; page < kPageCount; ++page) {
    const StoredPage stored = ReadStoredPage(slot->sectionName, page);
    if (!stored.isBlank || !stored.isWhole) {
      return true;
    }
  }
  return false;
}

// One key takes a coloured note and its ten pages, so a note with text asks first, No
// being the answer a stray Enter gives.
static bool ConfirmRemoval(NoteSlot* slot) {
  if (!NoteHoldsText(slot)) {
    return true;
  }
  HWND window = slot->window;
  const int answer = MessageBoxInFront(window, kRemovalQuestion, slot->windowTitle,
                                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  // The question's own message loop may have removed the note meanwhile.
  return answer == IDYES && FindCreatedSlotOrNull(window) == slot;
}

// Exit on the main note ends the run, whose shutdown stores every note, this one with them,
// in one rewrite of the side file: storing it here first would write a long store twice.
// It goes off screen as a close takes it; should the shutdown not store it, it comes back
// and the run goes on.
static void EndRunFromMainNote(NoteSlot* slot) {
  CancelPageDialog(slot);
  ShowWindow(slot->window, SW_HIDE);
  EndNote(slot);
}

// A coloured note removed only once its close has stored it and its removal from the store
// has been done: otherwise it stays on screen with its text, and keeps its slot, so that it
// does not vanish now only to come back at the next start.
static void CloseAndRemove(NoteSlot* slot) {
  if (SlotIndex(slot) == kMainSlot) {
    EndRunFromMainNote(slot);
    return;
  }
  if (!ConfirmRemoval(slot)) {
    return;
  }
  if (!CloseNote(slot)) {
    return;
  }
  if (!DeleteStoredNote(slot)) {
    KeepOnScreen(slot);
    return;
  }
  EndNote(slot);
}

// In One-tray mode Exit and Destroy act on the note the user worked in last.
static void OnExit(const NoteSlot* slot) { CloseAndRemove(CommandTargetSlot(slot->window)); }

static void OnDestroyCommand(const NoteSlot* slot) {
  CloseAndRemove(CommandTargetSlot(slot->window));
}

// A page the program loads leaves the editor unmarked, wherever the editor tells of it at all;
// while the timer runs, telling the two apart is left to it, which asks the editor once
// rather than at each key.
static void OnEditorChange(NoteSlot* slot) {
  if (slot->isIdleSaveArmed || EditorChanged(slot)) {
    ArmIdleSave(slot);
  }
}

// The editor cuts what goes past its limit; the user is told rather than left to find the
// cut later. The notice is posted: a box shown here would run its message loop inside the
// editor's paste, and the day's reminder could turn the editor to another page from that loop
// while the paste still holds its offsets into the text it started on.
static void OnEditorNotice(NoteSlot* slot, WORD notification) {
  if (notification == EN_CHANGE) {
    OnEditorChange(slot);
  }
  if (notification == EN_MAXTEXT) {
    PostMessageA(slot->window, WM_PAGE_FULL_NOTICE, 0, 0);
  } else if (notification == EN_ERRSPACE) {
    NoteEditorOutOfSpace(slot->window);
  }
}

// Emptying the page is the user's change, though it goes in as a program's text would.
static void OnClear(NoteSlot* slot) {
  SetDlgItemTextA(slot->window, IDE_NOTE_EDITOR, "");
  SendMessageA(NoteEditor(slot), EM_SETMODIFY, TRUE, 0);
  ArmIdleSave(slot);
}

static void OnSave(NoteSlot* slot) { SaveNote(slot->window, slot); }

// In One-tray mode every note opened together is marked shown, so a note the user then
// moves or resizes keeps its new place at the next save.
static void OnOpen(NoteSlot* slot) {
  if (gRunFlags.oneTray) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (gNoteSlots[i].isCreated) {
        ShowNote(&gNoteSlots[i]);
        gNoteSlots[i].wasShown = 1;
      }
    }
    ClickIntoEditor(slot->window);
    return;
  }
  OpenNote(slot);
  ClickIntoEditor(slot->window);
}

static void OnNew() {
  for (int i = 0; i < kSlotCount; ++i) {
    if (!gNoteSlots[i].isCreated) {
      gNoteWindowCalls.createNote(i);
      return;
    }
  }
}

// In One-tray mode the main note holds the layer for all, yet the note the command came to
// is the one moved.
static void OnTopMost(NoteSlot* slot) {
  NoteSlot* holder = gRunFlags.oneTray ? &gNoteSlots[kMainSlot] : slot;
  holder->topMost = holder->topMost ? 0 : 1;
  PlaceOnTopLayer(slot, holder->topMost != 0);
  SetMenuItemState(holder->popupMenu, IDM_TOPMOST,
                   holder->topMost ? MFS_CHECKED : MFS_UNCHECKED);
}

static void OnShowStartup() {
  gRunFlags.showStartup = gRunFlags.showStartup ? 0 : 1;
  SetMenuItemState(gNoteSlots[kMainSlot].popupMenu, IDM_SHOW_STARTUP,
                   gRunFlags.showStartup ? MFS_CHECKED : MFS_UNCHECKED);
}

void OnCommand(NoteSlot* slot, WPARAM wParam) {
  HWND window = slot->window;
  switch (static_cast<short>(LOWORD(wParam))) {
    case IDM_SELECT_ALL: OnSelectAll(slot); break;
    case IDM_CLOSE_KEY:
    case IDM_CLOSE: OnCloseCommand(slot); break;
    case IDM_EXIT_ALT_F4:
    case IDM_EXIT_ALT_X:
    case IDM_EXIT: OnExit(slot); break;
    case IDM_CLEAR: OnClear(slot); break;
    case IDM_SYSTEM_FONT: OnSystemFont(slot); break;
    case IDM_SAVE: OnSave(slot); break;
    case IDM_OPEN: OnOpen(slot); break;
    case IDM_ABOUT: OpenAboutDialog(window); break;
    case IDM_HELP: OpenHelpDialog(window); break;
    case IDM_NEW: OnNew(); break;
    case IDM_PRINT: PrintNote(window); break;
    case IDM_TOPMOST: OnTopMost(slot); break;
    case IDM_CHOOSE_FONT: OnChooseFont(window); break;
    case IDM_SHOW_STARTUP: OnShowStartup(); break;
    case IDM_ONE_TRAY: OnOneTrayCommand(window); break;
    case IDM_MEMORY: OpenMemoryMonitor(); break;
    case IDM_CAPTION_REPAINT: RepaintCaptionButtons(window); break;
    case IDM_BACK_COLOUR: OnChooseColour(window, IDM_BACK_COLOUR); break;
    case IDM_TEXT_COLOUR: OnChooseColour(window, IDM_TEXT_COLOUR); break;
    case IDM_DESTROY: OnDestroyCommand(slot); break;
    case IDE_NOTE_EDITOR: OnEditorNotice(slot, HIWORD(wParam)); break;
    default: break;
  }
}
