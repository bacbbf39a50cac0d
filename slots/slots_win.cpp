// The slot table, the run's flags and the three window-to-slot lookups.
//   gNoteSlots, kSlotIdentities, gInstance, gRunFlags, gNoteWindowCalls,
//   FindSlotByWindow, WorkedInNoteWindow, CommandTargetSlot, RememberWorkedInNote,
//   ForgetWorkedInNote, SlotIndex, FindCreatedSlotOrNull, IsNoteWindow, SetMenuItemState,
//   ResetSlotState
#include "slots/slots.h"
#include "resources/ids.h"

NoteSlot gNoteSlots[kSlotCount];
HINSTANCE gInstance;
static const RunFlags kFirstRunFlags = {0, 0, 0, 1, 0, 0};   // ShowStartup is on by default
RunFlags gRunFlags = kFirstRunFlags;
NoteWindowCalls gNoteWindowCalls;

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
static NoteSlot* sWorkedInNote;

void RememberWorkedInNote(HWND window) {
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot != NULL) {
    sWorkedInNote = slot;
  }
}

void ForgetWorkedInNote(const NoteSlot* slot) {
  if (sWorkedInNote == slot) {
    sWorkedInNote = NULL;
  }
}

// Only a note still on screen counts: one hidden since is not where the user works now.
static NoteSlot* WorkedInNote() {
  NoteSlot* slot = sWorkedInNote;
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
  if (gRunFlags.oneTray) {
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

void ResetSlotState() {
  ZeroMemory(gNoteSlots, sizeof(gNoteSlots));
  gInstance = NULL;
  gRunFlags = kFirstRunFlags;
  gNoteWindowCalls.createNote = NULL;
  gNoteWindowCalls.releaseNote = NULL;
  sWorkedInNote = NULL;
}
