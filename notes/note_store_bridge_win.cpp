// Between a note window and the store: what a save takes from the window (its rectangle,
// flags, font and editor text) and how a page read from the store goes into the editor.
//   SaveNote, SaveNotesTogether, SavePageText, SavePageTextInBackground, LoadPageText,
//   ReadEditorText, PutPageInEditor, NoteEditorOutOfSpace, IsFillingEditor
#include "notes/notes.h"
#include "notes/note_window.h"

#include <string.h>

#include "platform/wide_text.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/note_store.h"
#include "store/store.h"

static void ReadEditorInto(char* buffer, DWORD size, void* window) {
  GetDlgItemTextA(static_cast<HWND>(window), IDE_NOTE_EDITOR, buffer, static_cast<int>(size));
}

TextCapacity ReadEditorText(HWND window) {
  return ReadGrowingText(ReadEditorInto, window);
}

// The current page as the store takes it. While the page chooser previews another page, or
// the editor holds only the head of this one, the editor does not hold this page; a text
// that could not be read whole must not replace the whole one in the store either. A
// Unicode editor's text is read as it is, into *wide, and its plain form made from it.
// An editor the user has not changed since its page was loaded or stored is not read at all:
// the store holds its page already, and rewriting the side file for it (the whole store, at
// each page step through long pages) would only write the same bytes again.
static PageToStore CollectPage(HWND window, const NoteSlot* slot, WideText* wide) {
  PageToStore page;
  ZeroMemory(&page, sizeof(page));
  page.section = slot->sectionName;
  page.page = slot->currentPage;
  page.title = slot->pageTitles[slot->currentPage];
  HWND editor = GetDlgItem(window, IDE_NOTE_EDITOR);
  const bool isWide = editor != NULL && IsWindowUnicode(editor);
  if (isWide) {
    page.wideTitle = slot->wideTitles[slot->currentPage];
    page.wideTitleUnits = lstrlenW(page.wideTitle);
  }
  if (slot->isPreviewing || slot->isPageCut) {
    page.source = kPageTextInStore;
  } else if (EditorMarksEveryChange(editor) && !EditorChanged(slot)) {
    page.source = kPageTextUnchanged;
    page.isBlank = slot->isStoredPageBlank != 0;
  } else if (!isWide) {
    page.source = ReadEditorText(window) == kTextNoMemory ? kPageTextCut : kPageTextGiven;
  } else if (!ReadWindowWide(editor, wide) ||
             PutPlainFormInDisplayBuffer(wide->text, wide->units) != kTextFits) {
    page.source = kPageTextCut;
  } else {
    page.source = kPageTextGiven;
    page.wideText = wide->text;
    page.wideTextUnits = wide->units;
  }
  page.text = gDisplayBuffer;   // the read may have grown, and so moved, the buffer
  return page;
}

static NoteSettings CollectSettings(HWND window, const NoteSlot* slot) {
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
  return settings;
}

// The editor now matches the store: the idle save and the end of a session skip it until
// the user changes it again. A failed save leaves it marked changed, so the next change or
// close tries again.
static void MarkEditorStored(HWND window, NoteSlot* slot, PageTextSource source,
                             const PageStoreResult& result) {
  if (result.isStored && source == kPageTextGiven) {
    SendDlgItemMessageA(window, IDE_NOTE_EDITOR, EM_SETMODIFY, FALSE, 0);
    slot->isStoredPageBlank = result.isBlank ? 1 : 0;
  }
}

bool SavePageText(HWND window, NoteSlot* slot) {
  WideText wide = {NULL, NULL, 0};
  const PageToStore page = CollectPage(window, slot, &wide);
  const PageStoreResult result = StorePage(page);
  ReleaseWideText(&wide);
  MarkEditorStored(window, slot, page.source, result);
  return result.isStored;
}

// The note of the rewrite under way (at most one), and its window as it was then, since
// the worker that posts to it must not read the slot.
struct IdleSaveOwner {
  NoteSlot* slot;
  HWND window;
};
static IdleSaveOwner sIdleSaveOwner;

static void NudgeIdleSaveOwner(void* context) {
  PostMessageA(static_cast<IdleSaveOwner*>(context)->window, WM_IDLE_SAVE_DONE, 0, 0);
}

// As after a failed idle save made at once: the editor tries again at the next change or
// close, and the note stays up with the text the store does not hold.
static void TakeIdleSave(const PageStoreResult& result, void* context) {
  const IdleSaveOwner* owner = static_cast<IdleSaveOwner*>(context);
  NoteSlot* slot = owner->slot;
  if (result.isStored || !slot->isCreated || slot->window != owner->window) {
    return;
  }
  SendDlgItemMessageA(owner->window, IDE_NOTE_EDITOR, EM_SETMODIFY, TRUE, 0);
  KeepOnScreen(slot);
}

bool SavePageTextInBackground(HWND window, NoteSlot* slot) {
  // The last rewrite's result is taken before the owner changes (the store would take it
  // anyway, with the wrong note to tell), and before this page fills the display buffer.
  FinishSideRewrite();
  WideText wide = {NULL, NULL, 0};
  const PageToStore page = CollectPage(window, slot, &wide);
  sIdleSaveOwner.slot = slot;
  sIdleSaveOwner.window = window;
  const BackgroundPageCalls calls = {NudgeIdleSaveOwner, TakeIdleSave, &sIdleSaveOwner};
  const BackgroundPageStart start = StorePageInBackground(page, calls);
  ReleaseWideText(&wide);
  if (start.isStarted) {
    // Typing from now on is a change the rewrite does not hold.
    const PageStoreResult captured = {true, start.result.isBlank};
    MarkEditorStored(window, slot, page.source, captured);
    return true;
  }
  MarkEditorStored(window, slot, page.source, start.result);
  return start.result.isStored;
}

static NoteToStore CollectNote(HWND window, const NoteSlot* slot, WideText* wide) {
  NoteToStore note;
  note.isMainNote = SlotIndex(slot) == kMainSlot;
  note.wasShown = slot->wasShown != 0;
  note.settings = CollectSettings(window, slot);
  note.page = CollectPage(window, slot, wide);
  return note;
}

PageStoreResult SaveNote(HWND window, NoteSlot* slot) {
  WideText wide = {NULL, NULL, 0};
  const NoteToStore note = CollectNote(window, slot, &wide);
  const PageStoreResult result = StoreNote(note);
  ReleaseWideText(&wide);
  slot->wasShown = 0;
  MarkEditorStored(window, slot, note.page.source, result);
  return result;
}

void SaveNotesTogether(NoteSlot* const* slots, int count, PageStoreResult* results) {
  NoteBatch batch;
  BeginNoteBatch(&batch);
  PageTextSource sources[kSlotCount];
  int added = 0;
  for (; added < count && added < kSlotCount; ++added) {
    NoteSlot* slot = slots[added];
    WideText wide = {NULL, NULL, 0};
    // Exit and the end of a session store every note; a page its editor holds as stored
    // stays as the side file has it, which is then rewritten only for the others.
    const NoteToStore note = CollectNote(slot->window, slot, &wide);
    // The page leaves the display buffer for a block of its own before the next note's
    // fills it; the Unicode forms are copied into their records.
    AddNoteToBatch(&batch, note);
    ReleaseWideText(&wide);
    slot->wasShown = 0;
    sources[added] = note.page.source;
  }
  StoreNoteBatch(&batch, results);
  for (int i = 0; i < added; ++i) {
    MarkEditorStored(slots[i]->window, slots[i], sources[i], results[i]);
  }
}

// The note whose editor a load is filling, and whether that editor said it ran out of room
// meanwhile; the editor tells its note synchronously, from inside WM_SETTEXT.
static HWND sNoteBeingFilled = NULL;
static bool sFillRanOutOfSpace = false;

bool IsFillingEditor(HWND window) { return window != NULL && window == sNoteBeingFilled; }

void NoteEditorOutOfSpace(HWND window) {
  if (window != NULL && window == sNoteBeingFilled) {
    sFillRanOutOfSpace = true;
  }
}

// WM_SETTEXT into the editor; whether it holds all of the text afterwards.
static bool FillEditor(HWND window, HWND editor, const StoredPage& page) {
  sNoteBeingFilled = window;
  sFillRanOutOfSpace = false;
  bool isHeld = false;
  if (!IsWindowUnicode(editor)) {
    const size_t length = strlen(page.text);
    const BOOL isTaken = SetWindowTextA(editor, page.text);
    const LRESULT held = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
    isHeld = isTaken && held >= 0 && static_cast<size_t>(held) == length;
  } else {
    // A page without a Unicode record is read as its plain form in the code page.
    WideText converted = {NULL, NULL, 0};
    const WCHAR* text = page.wide;
    size_t units = page.wideUnits;
    bool isConverted = text != NULL;
    if (!isConverted && ConvertToWide(CP_ACP, page.text, strlen(page.text), &converted)) {
      text = converted.text;
      units = converted.units;
      isConverted = true;
    }
    const BOOL isTaken = SetWindowTextW(editor, isConverted ? text : L"");
    const LRESULT held = SendMessageW(editor, WM_GETTEXTLENGTH, 0, 0);
    isHeld = isConverted && isTaken && held >= 0 && static_cast<size_t>(held) == units;
    ReleaseWideText(&converted);
  }
  sNoteBeingFilled = NULL;
  return isHeld && !sFillRanOutOfSpace;
}

bool PutPageInEditor(HWND window, NoteSlot* slot, const StoredPage& page) {
  HWND editor = GetDlgItem(window, IDE_NOTE_EDITOR);
  const bool isHeld = editor != NULL && page.text != nullptr && FillEditor(window, editor, page);
  slot->isPageCut = page.isWhole && isHeld ? 0 : 1;
  SendMessageA(editor, EM_SETREADONLY, slot->isPageCut ? TRUE : FALSE, 0);
  return slot->isPageCut == 0;
}

void LoadPageText(HWND window, NoteSlot* slot) {
  if (gStoredBuffer == nullptr || gDisplayBuffer == nullptr) {
    return;
  }
  // The buffers grow first, so the page comes in whole; only when memory runs out does the
  // editor get a cut text, and then it is read-only so that nothing typed or saved from it
  // can stand for the whole page.
  StoredPage page = ReadStoredPage(slot->sectionName, slot->currentPage);
  slot->isEmpty = page.isBlank ? 1 : 0;
  slot->isStoredPageBlank = slot->isEmpty;
  PutPageInEditor(window, slot, page);
  ReleaseStoredPage(&page);
}
