// The four note slots, their lookups and the run's flags: what every layer above the store
// shares. Nothing here calls up: what the lower layers need of the application, they ask
// through gNoteWindowCalls, which the application fills in.
//   gNoteSlots, kSlotIdentities, gInstance, gRunFlags, gNoteWindowCalls,
//   FindSlotByWindow, WorkedInNoteWindow, CommandTargetSlot,
//   RememberWorkedInNote, ForgetWorkedInNote, SlotIndex, FindCreatedSlotOrNull, IsNoteWindow,
//   SetMenuItemState, ResetSlotState                           (slots_win.cpp)
#pragma once
#include <windows.h>

#include "store/store.h"   // the store's shape: pages, title size, one section per slot

const int kSlotCount = kNoteSectionCount;
const int kMainSlot = 0;

// One note. A slot's handles are valid while it is created; its icons, once its class is.
struct NoteSlot {
  HICON iconEmpty;                           // the tray picture while the note shows nothing
  HICON iconFull;                            // ... and while it holds text
  HWND window;                               // the note window, its editor a child of it
  HWND pageDialog;                           // the page list or page-name editor open over it
  HMENU popupMenu;                           // the tray and Open/Close menu, in menu
  HMENU menu;                                // the loaded menu resource
  HFONT font;                                // the editor's font, made from logFont
  int currentPage;                           // the page the editor shows, 0..9
  char pageTitles[kPageCount][kTitleSize];   // the titles' plain forms, as stored in Title%d
  // The titles as the caption and the page dialogs show them, where windows are Unicode:
  // each as typed, or as its plain form reads in the code page (SetPageTitle keeps the two).
  WCHAR wideTitles[kPageCount][kTitleSize];
  char sectionName[kTitleSize];              // the note's settings section
  char windowTitle[kTitleSize];              // also the tray tip
  LOGFONTA logFont;                          // the editor's font as stored
  BYTE isEmpty;     // the current page is blank
  // The current page as the store holds it is blank: what a save of an editor the user has
  // not changed since reports, while isEmpty stays what the tray icon shows.
  BYTE isStoredPageBlank;
  BYTE isCreated;   // the slot is in use: its window, font and menu exist
  // The place and size must be saved: the note was opened since its last save.
  BYTE wasShown;
  BYTE topMost;     // the note stays above other windows (TopMost)
  // Set while the page chooser previews other pages in the editor: the editor then does not
  // hold the current page, so saves must not take the text from it.
  BYTE isPreviewing;
  // Set while the editor shows only the head of its page, memory having run out before the
  // page could be read whole: the editor is read-only and saves keep the stored page.
  BYTE isPageCut;
  // The idle-save timer is set: a change while it runs only moves lastChangeTick, since a
  // timer set at every key would cost each keystroke a round trip to the window server.
  BYTE isIdleSaveArmed;
  DWORD lastChangeTick;   // GetTickCount at the user's last change to the editor
};

// The four slots, by index: 0 the yellow main note, then green, blue and red.
extern NoteSlot gNoteSlots[kSlotCount];
// The program's module: the source of every window class, dialog and icon.
extern HINSTANCE gInstance;

// The run's flags.
struct RunFlags {
  BYTE startupDone;    // start-up is over: the start-up notes and the hourly timer exist
  BYTE shuttingDown;   // shutdown has begun: notes no longer answer for themselves
  BYTE toolWindow;     // the notes have tool-window frames (ToolWindow), fixed for the run
  BYTE showStartup;    // ShowStartup: the notes that hold text come up at start
  BYTE oneTray;        // One-tray mode of this run
  BYTE oneTrayNext;    // saved as OneTray for the next run
};
extern RunFlags gRunFlags;
// The code of the quit that ends the run with the session: every note was stored as the end
// was asked for, and nothing more may be written on the way out. Any other quit is an exit.
const int kQuitSessionEnded = 1;

// What the notes, the tray and the reminders need done by the application, which owns the
// creation and release of note windows. RunStartup fills it in.
struct NoteWindowCalls {
  void (*createNote)(int index);         // a note made after start-up (New, a daily reminder)
  void (*releaseNote)(NoteSlot* slot);   // a coloured note's end
};
extern NoteWindowCalls gNoteWindowCalls;

// Fixed per-slot identity; the slot's settings section is kNoteSections[index].
struct SlotIdentity {
  const char* windowTitle;
  const char* className;
  const char* menuName;       // loaded by this (mixed-case) name
};
extern const SlotIdentity kSlotIdentities[kSlotCount];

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

// The slots, the flags, the calls and the note worked in, as before any run.
void ResetSlotState();
