// The note windows' classes and the slots' tray pictures, made ready per slot when its first
// note is created: a coloured note that never comes up costs the start-up nothing.
//   PrepareNoteClass, UnregisterNoteClasses, ForgetNoteClasses
#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"

// Unregistration order of the four classes, with the slot each serves.
static const int kClassOrder[kSlotCount] = {0, 3, 1, 2};

struct SlotIcons {
  const char* empty;
  const char* full;
};
static const SlotIcons kSlotIcons[kSlotCount] = {
    {RES_ICON_MAIN_EMPTY, RES_ICON_MAIN_FULL},
    {RES_ICON_GREEN_EMPTY, RES_ICON_GREEN_FULL},
    {RES_ICON_BLUE_EMPTY, RES_ICON_BLUE_FULL},
    {RES_ICON_RED_EMPTY, RES_ICON_RED_FULL},
};

// Whether the slot's class is registered this run.
static BYTE sClassRegistered[kSlotCount];

void PrepareNoteClass(int index) {
  if (sClassRegistered[index]) {
    return;
  }
  sClassRegistered[index] = 1;
  NoteSlot* slot = &gNoteSlots[index];
  slot->iconEmpty = LoadIconA(gInstance, kSlotIcons[index].empty);
  slot->iconFull = LoadIconA(gInstance, kSlotIcons[index].full);
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof(wc));
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MyProc;
  wc.hInstance = gInstance;
  wc.hIcon = slot->iconFull;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.hbrBackground = gColours.noteBrush;
  wc.lpszClassName = kSlotIdentities[index].className;
  RegisterClassA(&wc);
}

void UnregisterNoteClasses() {
  for (int i = 0; i < kSlotCount; ++i) {
    const int index = kClassOrder[i];
    if (sClassRegistered[index]) {
      UnregisterClassA(kSlotIdentities[index].className, gInstance);
      sClassRegistered[index] = 0;
    }
  }
}

void ForgetNoteClasses() { ZeroMemory(sClassRegistered, sizeof(sClassRegistered)); }
