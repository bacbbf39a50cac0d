// The slot table, the run-state flags and the three window-to-slot lookups.
//   gNoteSlots, kSlotIdentities, FindSlotByWindow, ActiveNoteWindow, CommandTargetSlot,
//   SlotIndex, SlotOfNoteWindow, IsNoteWindow
#include "app/slots.h"
#include "resources/ids.h"
#include "tray/tray.h"

NoteSlot gNoteSlots[kSlotCount];
HINSTANCE gInstance;
HACCEL gAccelTable;
BYTE gStartupDone;
BYTE gShuttingDown;
BYTE gSessionEnded;
BYTE gToolWindow;
BYTE gShowStartup = 1;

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

NoteSlot* SlotOfNoteWindow(HWND window) {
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

bool IsNoteWindow(HWND window) { return SlotOfNoteWindow(window) != NULL; }

HWND ActiveNoteWindow(HWND window) {
  HWND active = GetActiveWindow();
  return IsNoteWindow(active) ? active : window;
}

NoteSlot* CommandTargetSlot(HWND window) {
  if (gOneTray) {
    NoteSlot* active = SlotOfNoteWindow(GetActiveWindow());
    if (active != NULL) {
      return active;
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
