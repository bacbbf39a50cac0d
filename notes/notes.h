// Note windows: the shared window procedure, the custom caption, the page dialogs,
// colours and fonts.
//   MyProc, SaveEveryNote                                     (note_proc_win.cpp)
//   SetUpCaptionLayout, CaptionFilter, RepaintCaptionButtons  (caption_win.cpp)
//   ChoosePageDlgProc, ChosenPageResult, PageOfChooserResult,
//   PageNameDlgProc, CancelPageDialog,
//   ClickIntoEditor, LoadAndShowPage                          (page_dialogs_win.cpp)
//   gColours, SetUpColoursAndBrushes, DeleteColoursAndCaptionFont, OnCtlColorEdit,
//   OnChooseColour, ResetColourState                          (colours_win.cpp)
//   CreateCaptionFont, OnChooseFont, OnSystemFont             (fonts_win.cpp)
//   SaveNote, SaveNotesTogether, SavePageText, SavePageTextInBackground, LoadPageText,
//   ReadEditorText, PutPageInEditor, NoteEditorOutOfSpace,
//   IsFillingEditor                                           (note_store_bridge_win.cpp)
//   TakeOverNoteEditor, EditorMarksEveryChange                (note_editor_win.cpp)
//   ReadNoteTitles, SetPageTitle                              (page_titles_win.cpp)
#pragma once
#include <windows.h>
#include "notes/caption_geometry.h"
#include "notes/colours.h"
#include "store/note_store.h"

struct NoteSlot;

LRESULT CALLBACK MyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Saves every created note, PageSize and the colours when one was chosen, destroying nothing;
// each note that could not be stored is put on screen. True when every note was stored.
bool SaveEveryNote();

// ---- caption --------------------------------------------------------------------------
// Reads the caption metrics of the style (normal or tool window) and sets the caption
// layout (gCaptionLayout).
void SetUpCaptionLayout(bool toolWindow);
// Called first by MyProc for every message. Returns true when the caption consumed the
// message; *result is then MyProc's answer.
bool CaptionFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
void RepaintCaptionButtons(HWND window);   // IDM_CAPTION_REPAINT

// ---- page dialogs ---------------------------------------------------------------------
// The chooser ends with the page picked, as ChosenPageResult gives it, or kNoPageChosen; a
// dialog that could not run gives 0 or -1, which carry no page either.
INT_PTR CALLBACK ChoosePageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
const INT_PTR kNoPageChosen = 0;
inline INT_PTR ChosenPageResult(int page) { return page + 1; }
inline int PageOfChooserResult(INT_PTR result) { return static_cast<int>(result - 1); }
INT_PTR CALLBACK PageNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the note's open page list or page-name editor as Esc would: a note that hides must not
// leave one alone on the desktop, acting on a note the user cannot see.
void CancelPageDialog(const NoteSlot* slot);
void ClickIntoEditor(HWND window);
// Loads the slot's current page into its editor, refreshes the icon's mark and places the
// caret, as every page change does.
void LoadAndShowPage(HWND window, NoteSlot* slot);

// ---- colours and fonts ----------------------------------------------------------------
// The colour scheme on screen: its colours, the brushes painted with them and the caption
// font, all made at start-up and deleted at shutdown.
struct NoteColours {
  ColourScheme scheme;
  HBRUSH noteBrush, captionBrush, shadowBrush;           // in the scheme's three colours
  HBRUSH redBrush, greenBrush, blueBrush, yellowBrush;   // the slots' markers
  HFONT captionFont;                                     // the page titles, the icon-title font
  BYTE coloursChanged;   // a colour was chosen this run: the colours are saved at its end
};
extern NoteColours gColours;
void CreateCaptionFont();
// Screen test, defaults, TextColor/BackColor, derived colours and the seven brushes.
void SetUpColoursAndBrushes();
void DeleteColoursAndCaptionFont();   // shutdown: the caption font and the seven brushes
// gColours and the chooser's custom colours as before any run; nothing is deleted.
void ResetColourState();
LRESULT OnCtlColorEdit(HDC dc);
void OnChooseColour(HWND window, int command);   // IDM_BACK_COLOUR and IDM_TEXT_COLOUR
void OnChooseFont(HWND window);                   // IDM_CHOOSE_FONT
void OnSystemFont(NoteSlot* slot);                // IDM_SYSTEM_FONT

// ---- page titles -----------------------------------------------------------------------
// The note's ten titles from the store, each in both forms: its Unicode record where one
// stands for its plain form, else the plain form as the code page reads it.
void ReadNoteTitles(NoteSlot* slot);
// A title as typed, and its plain form: the code page's form of as much of it as fits.
void SetPageTitle(NoteSlot* slot, int page, const WCHAR* title);

// ---- between a note window and the store ----------------------------------------------
// Saves the current page's title and text; false when the text could not be stored (it then
// stays in the editor and the store keeps the previous text). On return the display buffer
// holds the page in stored form.
bool SavePageText(HWND window, NoteSlot* slot);
// The idle save's: the page taken as SavePageText takes it, and the editor marked unchanged
// then, while the side file is rewritten on a worker thread. Should that rewrite fail, the
// editor is marked changed again and the note kept on screen as the result is taken (any
// access to the store takes it, and the note's WM_IDLE_SAVE_DONE). False when the page could
// not even be taken: it is then as after a failed SavePageText.
bool SavePageTextInBackground(HWND window, NoteSlot* slot);
// Saves the note's settings and then its current page, with the one daily copy of the store
// before either; the result tells whether the page was stored and, if so, whether it is blank.
PageStoreResult SaveNote(HWND window, NoteSlot* slot);
// Exit's save of several notes (at most kSlotCount): each one's settings, then all their
// pages in one rewrite of the side file; results[i] is slots[i]'s, as SaveNote gives it.
void SaveNotesTogether(NoteSlot* const* slots, int count, PageStoreResult* results);
// The current page into the editor, and whether it is empty into the slot; the caller
// refreshes the icon and places the caret.
void LoadPageText(HWND window, NoteSlot* slot);
// The one way a page's text goes into a note's editor: WM_SETTEXT, which carries every length
// the store takes (a creation text does not). The editor is then checked against the text:
// when it refused it, holds another length, or ran out of room on the way, or when the page
// was not read whole, the page is marked cut and the editor made read-only, so that no save
// stores it over the whole page. A Unicode editor takes the page's Unicode text where it has
// one, and its plain form as the code page reads it otherwise. Returns whether it is whole.
bool PutPageInEditor(HWND window, NoteSlot* slot, const StoredPage& page);
// EN_ERRSPACE from the note's editor: a page being put into it counts as cut.
void NoteEditorOutOfSpace(HWND window);
// Whether the note's editor is being filled with a page by the program itself.
bool IsFillingEditor(HWND window);
// Makes a text set whole into a new note editor from outside (WM_SETTEXT) the user's change,
// marked and bringing the pause's save, as typing is. False when the editor stays as it was.
bool TakeOverNoteEditor(HWND editor);
// Whether the editor's change mark stands for every change but a page's loading: only then
// may a save take an unmarked editor for its stored page.
bool EditorMarksEveryChange(HWND editor);
// The note editor's whole text into the display buffer, growing the buffers as it needs;
// kTextNoMemory when it had to be cut.
TextCapacity ReadEditorText(HWND window);
