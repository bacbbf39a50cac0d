// Saving and loading a note through the editor, the settings file and the side file.
//   SaveNote, SavePageText, LoadPageText, ReadEditorText       (note_store_win.cpp)
#pragma once
#include <windows.h>
#include "app/slots.h"
#include "store/store.h"

// Returns false when the page text could not be stored (it then stays in the editor and
// the store keeps the previous text).
bool SavePageText(HWND window, NoteSlot* slot);
bool SaveNote(HWND window, NoteSlot* slot);
void LoadPageText(HWND window, NoteSlot* slot);
// The note editor's whole text into the display buffer, growing the buffers as it needs;
// kTextNoMemory when it had to be cut.
TextCapacity ReadEditorText(HWND window);
