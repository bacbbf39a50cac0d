// What the note window procedure and its command handlers share: showing, closing and ending
// a note, and the editor's idle save.
//   NoteEditor, PlaceOnTopLayer, ShowNote, OpenNote, KeepOnScreen, CloseNote, EndNote,
//   EditorChanged, ArmIdleSave                                 (note_proc_win.cpp)
//   OnCommand                                                  (note_commands_win.cpp)
#pragma once
#include <windows.h>

struct NoteSlot;

HWND NoteEditor(const NoteSlot* slot);
// A box the note opened before it came up or changed its layer (the start-up alarm is shown
// before its note's Open arrives) goes back over it.
void PlaceOnTopLayer(const NoteSlot* slot, bool topMost);
void ShowNote(NoteSlot* slot);
// One note up, its menu in step, marked shown; the caret is the caller's to place.
void OpenNote(NoteSlot* slot);
// A note whose text the store could not take is kept on screen with it; one already shown
// stays as it is, with its caret where the user left it.
void KeepOnScreen(NoteSlot* slot);
// Saves the note and hides it. Returns whether it was stored; if not, it stays (or comes) on
// screen with the text in its editor, rather than hiding words the store does not hold.
bool CloseNote(NoteSlot* slot);
// The main note's end ends the run; a coloured note's releases its slot and its window.
void EndNote(NoteSlot* slot);
// Whether the user changed the editor since its text was last stored or loaded; a text the
// program sets itself (a page loaded, a preview) leaves the mark clear.
bool EditorChanged(const NoteSlot* slot);
// Each change restarts the note's idle wait, so the save comes once typing pauses.
void ArmIdleSave(NoteSlot* slot);

// WM_COMMAND at a created note: one call per command id.
void OnCommand(NoteSlot* slot, WPARAM wParam);
