// Saving and loading a note through the editor, the settings file and the side file.
//   SaveNote, SavePageText, LoadPageText, ReadEditorText,
//   PutPageInEditor, NoteEditorOutOfSpace                      (note_store_win.cpp)
//   ReadNoteSettings, WriteNoteSettings                        (note_settings_win.cpp)
#pragma once
#include <windows.h>
#include "slots/slots.h"
#include "store/store.h"

// ---- note_settings_win.cpp ------------------------------------------------------------
const int kDefaultNoteSize = 200;   // a note's width and height when none is stored

// A number the reader validates itself against the screen, so it must know whether the key
// was there at all.
struct CheckedNumber {
  LONG value;   // the default when the key was not read
  BYTE isRead;
};

// A note's section as stored, page titles and texts aside.
struct NoteSettings {
  BYTE topMost;
  CheckedNumber posX, posY;     // the window rectangle's left and top
  CheckedNumber sizeX, sizeY;   // its outer width and height
  LONG page;                    // the current page; written, never read
  LOGFONTA font;                // lfCharSet has no key and stays 0, the ANSI character set
  BYTE showStartup;             // main note only
  BYTE oneTray;                 // main note only: read for this run, saved for the next
};

// The defaults, then every key of the section that is read and holds a non-empty value.
void ReadNoteSettings(const char* section, bool isMainNote, NoteSettings* settings);
// Every key in the schema's order: the place, size and page only when the note was shown,
// ShowStartup and OneTray only for the main note. Results are not checked.
void WriteNoteSettings(const char* section, bool isMainNote, bool wasShown,
                       const NoteSettings& settings);

// ---- note_store_win.cpp ---------------------------------------------------------------

// Returns false when the page text could not be stored (it then stays in the editor and
// the store keeps the previous text).
bool SavePageText(HWND window, NoteSlot* slot);
bool SaveNote(HWND window, NoteSlot* slot);
// The current page into the editor, and whether it is empty into the slot; the caller
// refreshes the icon and places the caret.
void LoadPageText(HWND window, NoteSlot* slot);
// The one way a page's text goes into a note's editor: WM_SETTEXT, which carries every length
// the store takes (a creation text does not). The editor is then checked against the text:
// when it refused it, holds another length, or ran out of room on the way, or when `isWhole`
// says the text is only what could be read of its page, the page is marked cut and the editor
// made read-only, so that no save stores it over the whole page. Returns whether it is whole.
bool PutPageInEditor(HWND window, NoteSlot* slot, const char* text, bool isWhole);
// EN_ERRSPACE from the note's editor: a page being put into it counts as cut.
void NoteEditorOutOfSpace(HWND window);
// The note editor's whole text into the display buffer, growing the buffers as it needs;
// kTextNoMemory when it had to be cut.
TextCapacity ReadEditorText(HWND window);
