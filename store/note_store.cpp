// Saving a note's settings and its current page, and reading a page, as plain records: the
// note window collects what to save and decides what its editor shows (notes/).
//   StoreNote, StorePage, ReadStoredPage
// The note's own keys and their order are the schema's (note_settings.cpp).
#include "store/note_store.h"

#include <string.h>

// A given text that is not already the display buffer goes into it as the editor's read
// would put it there, cut to the buffer, so that the buffers grow until it fits.
static void CopyGivenText(char* buffer, DWORD size, void* context) {
  const char* text = static_cast<const char*>(context);
  const size_t length = strlen(text);
  const size_t taken = length < size ? length : size - 1;
  memcpy(buffer, text, taken);
  buffer[taken] = '\0';
}

// The page's text into the display buffer in edit form; false when it cannot be had whole.
static bool TakeGivenText(const char* text) {
  if (text == gDisplayBuffer) {
    return true;
  }
  return ReadGrowingText(CopyGivenText, const_cast<char*>(text != nullptr ? text : "")) !=
         kTextNoMemory;
}

// Every save's page, once the day's copy is made.
static PageStoreResult StorePageAfterCopy(const PageToStore& page) {
  PageStoreResult result = {false, false};
  WriteSettingsValue(gSettingsFileName, page.section, PageTitleKey(page.page).text, page.title);
  const PageKey key = PageTextKey(page.page);
  if (gDisplayBuffer == nullptr) {
    return result;
  }
  // The stored text stays; callers find it in the display buffer as after any save.
  if (page.source == kPageTextInStore) {
    result.isStored = ReadProfileText(page.section, key.text, gDisplayBuffer, gPageSize,
                                      gSettingsFileName);
    result.isBlank = IsBlankStoredText(gDisplayBuffer);
    return result;
  }
  if (page.source == kPageTextCut || !TakeGivenText(page.text)) {
    return result;
  }
  EncodePageText();
  result.isStored = WriteSideTextAfterCopy(page.section, key.text, gDisplayBuffer,
                                           gSettingsFileName);
  result.isBlank = IsBlankStoredText(gDisplayBuffer);
  return result;
}

PageStoreResult StorePage(const PageToStore& page) {
  BackUpStoreForToday(gSettingsFileName);
  return StorePageAfterCopy(page);
}

PageStoreResult StoreNote(const NoteToStore& note) {
  BackUpStoreForToday(gSettingsFileName);
  WriteNoteSettings(note.page.section, note.isMainNote, note.wasShown, note.settings);
  return StorePageAfterCopy(note.page);
}

StoredPage ReadStoredPage(const char* section, int page) {
  StoredPage stored;
  stored.isWhole = true;
  stored.text = ReadStoredPageText(section, page, &stored.isWhole);
  stored.isBlank = IsBlankEditText(stored.text);
  return stored;
}
