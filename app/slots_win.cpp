// The slot table, the run-state flags and the three window-to-slot lookups.
//   gNoteSlots, kSlotIdentities, FindSlotByWindow, WorkedInNoteWindow, CommandTargetSlot,
//   RememberWorkedInNote, ForgetWorkedInNote, SlotIndex, FindCreatedSlotOrNull, IsNoteWindow,
//   ResetRunState
#include "app/slots.h"
#include "dialogs/dialogs.h"
#include "notes/notes.h"
#include "platform/front_dialogs.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tray/tray.h"

NoteSlot gNoteSlots[kSlotCount];
HINSTANCE gInstance;
HACCEL gAccelTable;
BYTE gStartupDone;
BYTE gShuttingDown;
BYTE gSessionEnded;
BYTE gToolWindow;
BYTE gShowStartup = 1;
BYTE gOneTray;
BYTE gOneTrayNext;

const SlotIdentity kSlotIdentities[kSlotCount] = {
    {"Noterra", "MemoraClass", RES_MENU_MAIN},
    {"Noterra Green", "MemoraClassV", RES_MENU_COLOURED},
    {"Noterra Blue", "MemoraClassB", RES_MENU_COLOURED},
    {"Noterra Red", "MemoraClassR", RES_MENU_COLOURED},
};

NoteSlot* FindSlotByWindow(HWND window) {
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (slot->isCreated && (slot->window == window || slot->pageDialog == window)) {
      return slot;
    }
  }
  return &gNoteSlots[kMainSlot];
}

NoteSlot* FindCreatedSlotOrNull(HWND window) {
  if (window == NULL) {
    return NULL;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    if (gNoteSlots[i].isCreated && gNoteSlots[i].window == window) {
      return &gNoteSlots[i];
    }
  }
  return NULL;
}

bool IsNoteWindow(HWND window) { return FindCreatedSlotOrNull(window) != NULL; }

// The note the user last worked in: activated last, by a click, a key or the program. It is
// kept past the activation's end, since a click on the tray icon or on the taskbar takes the
// activation away before the icon's menu is shown.
static NoteSlot* gWorkedInNote;

void RememberWorkedInNote(HWND window) {
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot != NULL) {
    gWorkedInNote = slot;
  }
}

void ForgetWorkedInNote(const NoteSlot* slot) {
  if (gWorkedInNote == slot) {
    gWorkedInNote = NULL;
  }
}

// Only a note still on screen counts: one hidden since is not where the user works now.
static NoteSlot* WorkedInNote() {
  NoteSlot* slot = gWorkedInNote;
  if (slot != NULL && slot->isCreated && IsWindowVisible(slot->window)) {
    return slot;
  }
  return FindCreatedSlotOrNull(GetActiveWindow());
}

HWND WorkedInNoteWindow(HWND window) {
  NoteSlot* worked = WorkedInNote();
  return worked != NULL ? worked->window : window;
}

NoteSlot* CommandTargetSlot(HWND window) {
  if (gOneTray) {
    NoteSlot* worked = WorkedInNote();
    if (worked != NULL) {
      return worked;
    }
  }
  return FindSlotByWindow(window);
}

int SlotIndex(const NoteSlot* slot) { return static_cast<int>(slot - gNoteSlots); }

void SetMenuItemState(HMENU menu, UINT command, UINT state) {
  MENUITEMINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = kMenuItemInfoSize;   // the original record form, without hbmpItem
  info.fMask = MIIM_STATE;
  info.fState = state;
  SetMenuItemInfoA(menu, command, FALSE, &info);
}

void ResetRunState() {
  ZeroMemory(gNoteSlots, sizeof(gNoteSlots));
  gInstance = NULL;
  gAccelTable = NULL;
  gStartupDone = 0;
  gShuttingDown = 0;
  gSessionEnded = 0;
  gToolWindow = 0;
  gShowStartup = 1;
  gOneTray = 0;
  gOneTrayNext = 0;
  gWorkedInNote = NULL;
  ForgetNoteClasses();
  ResetCaptionLayout();
  ResetColourState();
  ResetTrayState();
  ResetReminderState();
  gMemBaseline = 0;
  gMemPeak = 0;
  ResetStoreState();
  ResetDialogsInFront();
  ReleaseSingleInstance();
}
