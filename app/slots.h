// The four note slots and the application's run state.
//   CreateNoteWindow, ReleaseNoteSlot, IsStartupAlarmSlot      (note_window_win.cpp)
//   FindSlotByWindow, ActiveNoteWindow, CommandTargetSlot,
//   RememberWorkedInNote, ForgetWorkedInNote, SlotIndex, SlotOfNoteWindow, IsNoteWindow,
//   SetMenuItemState                                           (slots_win.cpp)
//   RunStartup, RunMessageLoop, RunShutdown                    (startup_win.cpp)
#pragma once
#include <windows.h>

const int kSlotCount = 4;
const int kPageCount = 10;
const int kTextLength = 80;   // titles, names and paths
const int kMainSlot = 0;

struct NoteSlot {
  HICON iconEmpty;
  HICON iconFull;
  HWND window;
  HWND pageDialog;
  HMENU popupMenu;
  HMENU menu;
  HFONT font;
  int currentPage;
  char pageTitles[kPageCount][kTextLength];
  char sectionName[kTextLength];
  char windowTitle[kTextLength];
  LOGFONTA logFont;
  BYTE isEmpty;
  BYTE isCreated;
  BYTE wasShown;
  BYTE topMost;
  int chosenPage;
  // Set while the page chooser previews other pages in the editor: the editor then does not
  // hold the current page, so saves must not take the text from it.
  BYTE isPreviewing;
};

extern NoteSlot gNoteSlots[kSlotCount];
extern HINSTANCE gInstance;
extern HACCEL gAccelTable;
extern BYTE gStartupDone;
extern BYTE gShuttingDown;
extern BYTE gToolWindow;
extern BYTE gShowStartup;

// Fixed per-slot identity.
struct SlotIdentity {
  const char* sectionName;
  const char* windowTitle;
  const char* className;
  const char* menuName;       // loaded by this (mixed-case) name
};
extern const SlotIdentity kSlotIdentities[kSlotCount];

void CreateNoteWindow(int index);
void ReleaseNoteSlot(NoteSlot* slot);
// True for the slot the start-up reminder scan fired in, while start-up lasts.
bool IsStartupAlarmSlot(int index);
NoteSlot* FindSlotByWindow(HWND window);
// The note the user worked in last, while it is on screen (else the active note, else the
// given window); One-tray commands act on it.
HWND ActiveNoteWindow(HWND window);
NoteSlot* CommandTargetSlot(HWND window);
// Called as a note is activated, and as a slot is released.
void RememberWorkedInNote(HWND window);
void ForgetWorkedInNote(const NoteSlot* slot);
int SlotIndex(const NoteSlot* slot);
// The created slot whose note window this is; NULL for a window still being created, a
// dialog or one no slot knows.
NoteSlot* SlotOfNoteWindow(HWND window);
bool IsNoteWindow(HWND window);          // the window of a created slot
// Replaces an item's whole state (MIIM_STATE, by command id) in the 44-byte record form.
void SetMenuItemState(HMENU menu, UINT command, UINT state);
const UINT kMenuItemInfoSize = 44;

// The phases of WinMain. RunStartup returns false for a second instance (nothing done).
bool RunStartup(HINSTANCE instance, const char* commandLine);
void RunMessageLoop();
void RunShutdown();
