// The four note slots and the application's run state.
//   CreateNoteWindow, ReleaseNoteSlot, IsStartupAlarmSlot      (note_window_win.cpp)
//   FindSlotByWindow, WorkedInNoteWindow, CommandTargetSlot,
//   RememberWorkedInNote, ForgetWorkedInNote, SlotIndex, FindCreatedSlotOrNull, IsNoteWindow,
//   SetMenuItemState                                           (slots_win.cpp)
//   RunStartup, RunMessageLoop, RunShutdown,
//   ReleaseSingleInstance, kInstanceMutexName                  (startup_win.cpp)
//   PrepareNoteClass, UnregisterNoteClasses, ForgetNoteClasses (note_classes_win.cpp)
//   ResetRunState                                              (slots_win.cpp)
#pragma once
#include <windows.h>

#include "store/store.h"   // the store's shape: pages, title size, one section per slot

const int kSlotCount = kNoteSectionCount;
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
  char pageTitles[kPageCount][kTitleSize];
  char sectionName[kTitleSize];
  char windowTitle[kTitleSize];
  LOGFONTA logFont;
  BYTE isEmpty;     // the current page is blank
  BYTE isCreated;
  // The place and size must be saved: the note was opened since its last save.
  BYTE wasShown;
  BYTE topMost;
  int chosenPage;
  // Set while the page chooser previews other pages in the editor: the editor then does not
  // hold the current page, so saves must not take the text from it.
  BYTE isPreviewing;
  // Set while the editor shows only the head of its page, memory having run out before the
  // page could be read whole: the editor is read-only and saves keep the stored page.
  BYTE isPageCut;
};

extern NoteSlot gNoteSlots[kSlotCount];
extern HINSTANCE gInstance;
extern HACCEL gAccelTable;
extern BYTE gStartupDone;
extern BYTE gShuttingDown;
// Set when the session ends: every note was stored as the end was asked for, and nothing more
// is written on the way out.
extern BYTE gSessionEnded;
extern BYTE gToolWindow;
extern BYTE gShowStartup;
extern BYTE gOneTray;       // One-tray mode of this run
extern BYTE gOneTrayNext;   // saved as OneTray for the next run

// Fixed per-slot identity; the slot's settings section is kNoteSections[index].
struct SlotIdentity {
  const char* windowTitle;
  const char* className;
  const char* menuName;       // loaded by this (mixed-case) name
};
extern const SlotIdentity kSlotIdentities[kSlotCount];

void CreateNoteWindow(int index);
void ReleaseNoteSlot(NoteSlot* slot);
// True for the slot the start-up reminder scan fired in, while start-up lasts.
bool IsStartupAlarmSlot(int index);
// The created slot whose note window or open page dialog this is; never fails, the main note
// standing in for any other window. The page dialogs and the tray rely on that; the note
// window procedure and its handlers look up with FindCreatedSlotOrNull, which can fail.
NoteSlot* FindSlotByWindow(HWND window);
// The note the user worked in last, while it is on screen (else the active note, else the
// given window); One-tray commands act on it.
HWND WorkedInNoteWindow(HWND window);
NoteSlot* CommandTargetSlot(HWND window);
// Called as a note is activated, and as a slot is released.
void RememberWorkedInNote(HWND window);
void ForgetWorkedInNote(const NoteSlot* slot);
int SlotIndex(const NoteSlot* slot);
// The created slot whose note window this is; NULL for a window still being created, a
// dialog or one no slot knows.
NoteSlot* FindCreatedSlotOrNull(HWND window);
bool IsNoteWindow(HWND window);          // the window of a created slot
// Replaces an item's whole state (MIIM_STATE, by command id) in the 44-byte record form.
void SetMenuItemState(HMENU menu, UINT command, UINT state);
const UINT kMenuItemInfoSize = 44;

// The phases of WinMain. RunStartup returns false for a second instance (nothing done).
bool RunStartup(HINSTANCE instance, const char* commandLine);
void RunMessageLoop();
// False, with the run to go on, when a note could not be stored: it is on screen with its text.
bool RunShutdown();
// The named mutex RunStartup takes first and RunShutdown (or a refused start) releases. One
// name for every settings file: one instance runs at a time, whatever file it keeps.
extern const char kInstanceMutexName[];
void ReleaseSingleInstance();

// Loads the slot's two icons and registers its window class, once per run; the slot's
// icons are valid from then on. UnregisterNoteClasses undoes the registrations at shutdown.
void PrepareNoteClass(int index);
void UnregisterNoteClasses();
// A new run registers every class afresh (ResetRunState).
void ForgetNoteClasses();
// Every global of a run, in every folder, as before the first: one process may run the
// program more than once (the GUI tests do). Frees the text buffers; deletes no window or
// GDI object. A date pinned for tests stays pinned.
void ResetRunState();
