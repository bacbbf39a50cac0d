// Saving and loading a note: its settings, the current page's title and its text, between
// the note window's editor, the settings file and the text side file.
//   SavePageText, SaveNote, LoadPageText, ReadEditorText, PutPageInEditor,
//   NoteEditorOutOfSpace
// The note's own keys and their order are the schema's (note_settings_win.cpp).
#include "store/note_store.h"

#include <string.h>

#include "resources/ids.h"
#include "store/store.h"

static void ReadEditorInto(char* buffer, DWORD size, void* window) {
  GetDlgItemTextA(static_cast<HWND>(window), IDE_NOTE_EDITOR, buffer, static_cast<int>(size));
}

TextCapacity ReadEditorText(HWND window) {
  return ReadGrowingText(ReadEditorInto, window);
}

bool SavePageText(HWND window, NoteSlot* slot) {
  BackUpStoreForToday(gSettingsFileName);
  WriteSettingsValue(gSettingsFileName, slot->sectionName, PageTitleKey(slot->currentPage).text,
                     slot->pageTitles[slot->currentPage]);
  const PageKey key = PageTextKey(slot->currentPage);
  if (gDisplayBuffer == nullptr) {
    return false;
  }
  // While the page chooser previews another page, or the editor holds only the head of this
  // one, the editor does not hold this page; the stored text stays, and callers find it in
  // the display buffer as after any save. It counts as stored only when the store can be
  // read: a page cut because its files cannot be reached is stored nowhere it is known.
  if (slot->isPreviewing || slot->isPageCut) {
    return ReadProfileText(slot->sectionName, key.text, gDisplayBuffer, gPageSize,
                           gSettingsFileName);
  }
  // A cut text must not replace the whole one in the store; the editor keeps it.
  if (ReadEditorText(window) == kTextNoMemory) {
    return false;
  }
  EncodePageText();
  if (!WriteSideText(slot->sectionName, key.text, gDisplayBuffer, gSettingsFileName)) {
    return false;   // still marked changed, so the next change or close tries again
  }
  // The editor now matches the store: the idle save and the end of a session skip it until
  // the user changes it again.
  SendDlgItemMessageA(window, IDE_NOTE_EDITOR, EM_SETMODIFY, FALSE, 0);
  return true;
}

bool SaveNote(HWND window, NoteSlot* slot) {
  BackUpStoreForToday(gSettingsFileName);
  RECT rect;
  GetWindowRect(window, &rect);
  NoteSettings settings;
  ZeroMemory(&settings, sizeof(settings));
  settings.topMost = slot->topMost;
  settings.posX.value = rect.left;
  settings.posY.value = rect.top;
  settings.sizeX.value = rect.right - rect.left;
  settings.sizeY.value = rect.bottom - rect.top;
  settings.page = slot->currentPage;
  settings.font = slot->logFont;
  settings.showStartup = gRunFlags.showStartup;
  settings.oneTray = gRunFlags.oneTrayNext;
  WriteNoteSettings(slot->sectionName, SlotIndex(slot) == kMainSlot, slot->wasShown != 0,
                    settings);
  slot->wasShown = 0;
  return SavePageText(window, slot);
}

// The note whose editor a load is filling, and whether that editor said it ran out of room
// meanwhile; the editor tells its note synchronously, from inside WM_SETTEXT.
static HWND sNoteBeingFilled = NULL;
static bool sFillRanOutOfSpace = false;

void NoteEditorOutOfSpace(HWND window) {
  if (window != NULL && window == sNoteBeingFilled) {
    sFillRanOutOfSpace = true;
  }
}

bool PutPageInEditor(HWND window, NoteSlot* slot, const char* text, bool isWhole) {
  if (text == nullptr) {
    text = "";
  }
  const size_t length = strlen(text);
  sNoteBeingFilled = window;
  sFillRanOutOfSpace = false;
  const BOOL isTaken = SetDlgItemTextA(window, IDE_NOTE_EDITOR, text);
  sNoteBeingFilled = NULL;
  const LRESULT held = SendDlgItemMessageA(window, IDE_NOTE_EDITOR, WM_GETTEXTLENGTH, 0, 0);
  const bool isHeld = isTaken && !sFillRanOutOfSpace && held >= 0 &&
                      static_cast<size_t>(held) == length;
  slot->isPageCut = isWhole && isHeld ? 0 : 1;
  SendDlgItemMessageA(window, IDE_NOTE_EDITOR, EM_SETREADONLY, slot->isPageCut ? TRUE : FALSE,
                      0);
  return slot->isPageCut == 0;
}

void LoadPageText(HWND window, NoteSlot* slot) {
  if (gStoredBuffer == nullptr || gDisplayBuffer == nullptr) {
    return;
  }
  // The buffers grow first, so the page comes in whole; only when memory runs out does the
  // editor get a cut text, and then it is read-only so that nothing typed or saved from it
  // can stand for the whole page.
  bool isWhole = true;
  ReadStoredPageText(slot->sectionName, slot->currentPage, &isWhole);
  slot->isEmpty = IsBlankEditText(gDisplayBuffer) ? 1 : 0;
  PutPageInEditor(window, slot, gDisplayBuffer, isWhole);
}
