// A note's page titles in their two forms: the plain one the settings file holds and the
// Unicode one the caption and the page dialogs show.
//   ReadNoteTitles, SetPageTitle
#include "notes/notes.h"

#include <string.h>

#include "slots/slots.h"
#include "store/note_store.h"
#include "store/store.h"

void ReadNoteTitles(NoteSlot* slot) {
  ReadPageTitles(slot->sectionName, slot->pageTitles);
  bool hasWide[kPageCount];
  ReadWideTitles(slot->sectionName, slot->pageTitles, slot->wideTitles, hasWide);
  for (int page = 0; page < kPageCount; ++page) {
    if (!hasWide[page]) {
      // The plain form as the code page reads it; a title never fills more units than bytes.
      const int units = MultiByteToWideChar(CP_ACP, 0, slot->pageTitles[page], -1,
                                            slot->wideTitles[page], kTitleSize);
      if (units == 0) {
        slot->wideTitles[page][0] = 0;
      }
    }
  }
}

// The longest head of `title` whose plain form fits the title's array with its NUL: a
// two-byte character is never split.
static void PlainTitleOf(const WCHAR* title, char* plain) {
  int units = lstrlenW(title);
  for (; units > 0; --units) {
    const int length =
        WideCharToMultiByte(CP_ACP, 0, title, units, plain, kTitleSize - 1, NULL, NULL);
    if (length > 0) {
      plain[length] = '\0';
      return;
    }
  }
  plain[0] = '\0';
}

void SetPageTitle(NoteSlot* slot, int page, const WCHAR* title) {
  lstrcpynW(slot->wideTitles[page], title, kTitleSize);
  PlainTitleOf(slot->wideTitles[page], slot->pageTitles[page]);
}
