// The note's editor: the system's EDIT, with one thing added. A text set whole from outside
// the program counts as the user's change, as typing does: a multi-line EDIT clears its change
// mark for a WM_SETTEXT and tells its note nothing, and the saves that pass over an editor
// without the mark (the pause's, Exit's) would pass over that text.
//   TakeOverNoteEditor, EditorMarksEveryChange
#include "notes/note_window.h"
#include "notes/notes.h"
#include "slots/slots.h"

// Every editor of a run is of one kind, Unicode or not, and so has the same class procedure.
static WNDPROC sEditorClassProc = NULL;
static bool sIsEditorWide = false;

static LRESULT CallEditorClass(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  return sIsEditorWide ? CallWindowProcW(sEditorClassProc, editor, message, wParam, lParam)
                       : CallWindowProcA(sEditorClassProc, editor, message, wParam, lParam);
}

static LRESULT OnEditorSetText(HWND editor, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallEditorClass(editor, WM_SETTEXT, wParam, lParam);
  HWND note = GetParent(editor);
  NoteSlot* slot = FindCreatedSlotOrNull(note);
  if (slot != NULL && !IsFillingEditor(note)) {
    SendMessageA(editor, EM_SETMODIFY, TRUE, 0);
    ArmIdleSave(slot);
  }
  return result;
}

static LRESULT CALLBACK NoteEditorProc(HWND editor, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: return OnEditorSetText(editor, wParam, lParam);
    default: return CallEditorClass(editor, message, wParam, lParam);
  }
}

bool TakeOverNoteEditor(HWND editor) {
  if (editor == NULL) {
    return false;
  }
  const LONG_PTR ours = reinterpret_cast<LONG_PTR>(NoteEditorProc);
  const bool isWide = IsWindowUnicode(editor) != FALSE;
  const LONG_PTR previous = isWide ? SetWindowLongPtrW(editor, GWLP_WNDPROC, ours)
                                   : SetWindowLongPtrA(editor, GWLP_WNDPROC, ours);
  if (previous == 0 || previous == ours) {
    return previous == ours;
  }
  sEditorClassProc = reinterpret_cast<WNDPROC>(previous);
  sIsEditorWide = isWide;
  return true;
}

bool EditorMarksEveryChange(HWND editor) {
  const LONG_PTR procedure = editor == NULL ? 0
                             : IsWindowUnicode(editor) ? GetWindowLongPtrW(editor, GWLP_WNDPROC)
                                                       : GetWindowLongPtrA(editor, GWLP_WNDPROC);
  return procedure == reinterpret_cast<LONG_PTR>(NoteEditorProc);
}
