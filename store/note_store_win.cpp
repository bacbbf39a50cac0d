// Saving and loading a note: its settings, the current page's title and its text, between
// the note window's editor, the settings file and the text side file.
//   SavePageText, SaveNote, LoadPageText, ReadEditorText
#include "store/note_store.h"

#include <stdio.h>

#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tray/tray.h"

static const int kKeySize = 16;

static void FormPageKey(char* key, const char* stem, int page) {
  snprintf(key, kKeySize, "%s%d", stem, page);
}

static void WriteNumber(const NoteSlot* slot, const char* key, long value) {
  WriteSettingNumber(slot->sectionName, key, value);
}

static void ReadEditorInto(char* buffer, DWORD size, void* window) {
  GetDlgItemTextA(static_cast<HWND>(window), IDE_NOTE_EDITOR, buffer, static_cast<int>(size));
}

TextCapacity ReadEditorText(HWND window) {
  return ReadGrowingText(ReadEditorInto, window);
}

bool SavePageText(HWND window, NoteSlot* slot) {
  BackUpStoreForToday(gSettingsFileName);
  char key[kKeySize];
  FormPageKey(key, "Title", slot->currentPage);
  WritePrivateProfileStringA(slot->sectionName, key, slot->pageTitles[slot->currentPage],
                             gSettingsFileName);
  FormPageKey(key, "Text", slot->currentPage);
  if (gDisplayBuffer == nullptr) {
    return false;
  }
  // While the page chooser previews another page the editor does not hold this page; the
  // stored text stays, and callers find it in the display buffer as after any save.
  if (slot->isPreviewing) {
    ReadProfileText(slot->sectionName, key, gDisplayBuffer, gPageSize, gSettingsFileName);
    return true;
  }
  // A cut text must not replace the whole one in the store; the editor keeps it.
  if (ReadEditorText(window) == kTextNoMemory) {
    return false;
  }
  EncodePageText();
  return WriteSideText(slot->sectionName, key, gDisplayBuffer, gSettingsFileName);
}

bool SaveNote(HWND window, NoteSlot* slot) {
  BackUpStoreForToday(gSettingsFileName);
  RECT rect;
  GetWindowRect(window, &rect);
  const LOGFONTA& font = slot->logFont;
  WriteNumber(slot, "TopMost", slot->topMost);
  if (slot->wasShown) {
    WriteNumber(slot, "PosX", rect.left);
    WriteNumber(slot, "PosY", rect.top);
    WriteNumber(slot, "SizeX", rect.right - rect.left);
    WriteNumber(slot, "SizeY", rect.bottom - rect.top);
    WriteNumber(slot, "Page", slot->currentPage);
  }
  WriteNumber(slot, "lfHeight", font.lfHeight);
  WriteNumber(slot, "lfWidth", font.lfWidth);
  WriteNumber(slot, "lfEscapement", font.lfEscapement);
  WriteNumber(slot, "lfOrientation", font.lfOrientation);
  WriteNumber(slot, "lfWeight", font.lfWeight);
  WriteNumber(slot, "lfItalic", font.lfItalic);
  WriteNumber(slot, "lfUnderline", font.lfUnderline);
  WriteNumber(slot, "lfStrikeOut", font.lfStrikeOut);
  WriteNumber(slot, "lfOutPrecision", font.lfOutPrecision);
  WriteNumber(slot, "lfClipPrecision", font.lfClipPrecision);
  WriteNumber(slot, "lfQuality", font.lfQuality);
  WriteNumber(slot, "lfPitchAndFamily", font.lfPitchAndFamily);
  WritePrivateProfileStringA(slot->sectionName, "lfFaceName", font.lfFaceName,
                             gSettingsFileName);
  if (SlotIndex(slot) == kMainSlot) {
    WriteNumber(slot, "ShowStartup", gShowStartup);
    WriteNumber(slot, "OneTray", gOneTrayNext);
  }
  slot->wasShown = 0;
  return SavePageText(window, slot);
}

void LoadPageText(HWND window, NoteSlot* slot) {
  if (gStoredBuffer == nullptr || gDisplayBuffer == nullptr) {
    return;
  }
  ReadStoredPageText(slot->sectionName, slot->currentPage);
  slot->isEmpty = IsBlankEditText(gDisplayBuffer) ? 1 : 0;
  SetDlgItemTextA(window, IDE_NOTE_EDITOR, gDisplayBuffer);
  HWND trayOwner = gOneTray ? gNoteSlots[kMainSlot].window : window;
  UpdateTrayIcon(trayOwner, NIM_MODIFY, slot);
  ClickIntoEditor(window);
}
