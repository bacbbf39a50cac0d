// Saving a note's settings and its current page, and reading a page, as plain records: the
// note window collects what to save and decides what its editor shows (notes/).
//   StoreNote, StorePage, StorePageInBackground, BeginNoteBatch, AddNoteToBatch,
//   StoreNoteBatch, ReadStoredPage, ReleaseStoredPage, ReadWideTitles, MakeWideRecord,
//   ReadMatchingWideRecord, DecodeWideBodyInBlock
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

bool MakeWideRecord(const WideUnit* wide, size_t units, const char* plain,
                           HGLOBAL* block, char** record) {
  *block = nullptr;
  *record = nullptr;
  if (!NeedsWideRecord(wide, units)) {
    return true;
  }
  const size_t plainLength = strlen(plain);
  const size_t size = WideRecordSize(wide, units, plainLength);
  if (size > 0xFFFFFFFFu) {
    return false;
  }
  *record = AllocateLockedBlock(static_cast<DWORD>(size), block);
  return *record != nullptr &&
         WriteWideRecord(wide, units, plain, plainLength, *record, size) == size - 1;
}

// The title's Unicode record alone, when the text is not written: only one that is needed,
// since a stale one no longer matches its plain form unless that is unchanged too.
static bool StoreWideTitleAlone(const PageToStore& page, const char* titleRecord) {
  if (titleRecord == nullptr) {
    return true;
  }
  const WideKey key = WideTitleKey(page.page);
  const SideTextChange change = {page.section, key.text, titleRecord, false};
  return WriteSideTextsAfterCopy(&change, 1, gSettingsFileName);
}

static void ReleasePreparedPage(PreparedPage* prepared) {
  ReleaseLockedBlock(&prepared->textBlock);
  ReleaseLockedBlock(&prepared->titleBlock);
  ReleaseLockedBlock(&prepared->storedBlock);
  prepared->isPending = false;
}

// The stored form now in the display buffer, in a block of its own, so that another page
// can pass through the buffers before the rewrite; nullptr when no memory could hold it.
static const char* KeepStoredForm(HGLOBAL* block) {
  const size_t length = strlen(gDisplayBuffer);
  char* copy = length < 0xFFFFFFFFu ? AllocateLockedBlock(static_cast<DWORD>(length + 1), block)
                                    : nullptr;
  if (copy != nullptr) {
    memcpy(copy, gDisplayBuffer, length + 1);
  }
  return copy;
}

// Everything a save does before its rewrite of the side file. A page whose text is not
// written (the store's own, or one that could not be had whole) is done here, as is one that
// could not be made ready; otherwise it is left pending with its changes. With keepsText the
// changes hold the text in a block of their own rather than in the display buffer.
static void PreparePage(const PageToStore& page, bool keepsText, PreparedPage* prepared) {
  memset(prepared, 0, sizeof *prepared);
  // A title the settings file did not take is not stored either: the note stays up with it,
  // and its Unicode record is left as it was, still standing for the old title.
  prepared->isTitleStored =
      WriteSettingsValue(gSettingsFileName, page.section, PageTitleKey(page.page).text,
                         page.title) != FALSE;
  prepared->key = PageTextKey(page.page);
  if (gDisplayBuffer == nullptr) {
    return;
  }
  char* titleRecord = nullptr;
  const bool changesWideTitle = page.wideTitle != nullptr && prepared->isTitleStored;
  if (changesWideTitle &&
      !MakeWideRecord(page.wideTitle, page.wideTitleUnits, page.title != nullptr ? page.title : "",
                      &prepared->titleBlock, &titleRecord)) {
    return;
  }
  // The stored text stays; callers find it in the display buffer as after any save.
  if (page.source == kPageTextInStore) {
    prepared->result.isStored = StoreWideTitleAlone(page, titleRecord) &&
                                ReadProfileText(page.section, prepared->key.text,
                                                gDisplayBuffer, gPageSize, gSettingsFileName) &&
                                prepared->isTitleStored;
    prepared->result.isBlank = IsBlankStoredText(gDisplayBuffer);
    ReleasePreparedPage(prepared);
    return;
  }
  // Nothing of the text to write: the side file changes only where the title needs its
  // Unicode record.
  if (page.source == kPageTextUnchanged) {
    prepared->result.isBlank = page.isBlank;
    if (titleRecord == nullptr) {
      prepared->result.isStored = prepared->isTitleStored;
      ReleasePreparedPage(prepared);
      return;
    }
    prepared->wideTitleKey = WideTitleKey(page.page);
    prepared->changes[prepared->count++] = {page.section, prepared->wideTitleKey.text,
                                            titleRecord, false};
    prepared->isPending = true;
    return;
  }
  if (page.source == kPageTextCut || !TakeGivenText(page.text)) {
    StoreWideTitleAlone(page, titleRecord);
    ReleasePreparedPage(prepared);
    return;
  }
  EncodePageText();
  prepared->result.isBlank = IsBlankStoredText(gDisplayBuffer);
  char* textRecord = nullptr;
  const char* stored = gDisplayBuffer;
  if ((page.wideText != nullptr &&
       !MakeWideRecord(page.wideText, page.wideTextUnits, gDisplayBuffer, &prepared->textBlock,
                       &textRecord)) ||
      (keepsText && (stored = KeepStoredForm(&prepared->storedBlock)) == nullptr)) {
    ReleasePreparedPage(prepared);
    return;
  }
  // The plain text and its Unicode records change in one rewrite, so each is the old or
  // the new one together with the others.
  prepared->wideKey = WideTextKey(page.page);
  prepared->wideTitleKey = WideTitleKey(page.page);
  prepared->changes[prepared->count++] = {page.section, prepared->key.text, stored, true};
  if (page.wideText != nullptr) {
    prepared->changes[prepared->count++] = {page.section, prepared->wideKey.text, textRecord,
                                            false};
  }
  if (changesWideTitle) {
    prepared->changes[prepared->count++] = {page.section, prepared->wideTitleKey.text,
                                            titleRecord, false};
  }
  prepared->isPending = true;
}

// Every save's page, once the day's copy is made.
static PageStoreResult StorePageAfterCopy(const PageToStore& page) {
  PreparedPage prepared;
  PreparePage(page, false, &prepared);
  if (prepared.isPending) {
    prepared.result.isStored =
        WriteSideTextsAfterCopy(prepared.changes, prepared.count, gSettingsFileName) &&
        prepared.isTitleStored;
  }
  ReleasePreparedPage(&prepared);
  return prepared.result;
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

// The page of the rewrite under way, whose blocks the worker reads until it is taken.
static PreparedPage sBackgroundPage;
static BackgroundPageCalls sBackgroundCalls;

static void TakeBackgroundPage(bool isStored, void*) {
  PreparedPage* prepared = &sBackgroundPage;
  prepared->result.isStored = isStored && prepared->isTitleStored;
  const PageStoreResult result = prepared->result;
  ReleasePreparedPage(prepared);
  const BackgroundPageCalls calls = sBackgroundCalls;
  calls.taken(result, calls.context);
}

BackgroundPageStart StorePageInBackground(const PageToStore& page,
                                          const BackgroundPageCalls& calls) {
  // Its blocks are the page's own until then.
  FinishSideRewrite();
  BackUpStoreForToday(gSettingsFileName);
  BackgroundPageStart start = {false, {false, false}};
  PreparedPage* prepared = &sBackgroundPage;
  PreparePage(page, true, prepared);
  if (!prepared->isPending) {
    start.result = prepared->result;
    ReleasePreparedPage(prepared);
    return start;
  }
  sBackgroundCalls = calls;
  const SideRewriteCalls rewrite = {calls.finished, TakeBackgroundPage, calls.context};
  start.isStarted =
      StartSideRewrite(prepared->changes, prepared->count, gSettingsFileName, rewrite);
  if (!start.isStarted) {
    // No worker to be had: the page is written here, as StorePage writes it.
    prepared->result.isStored =
        WriteSideTextsAfterCopy(prepared->changes, prepared->count, gSettingsFileName) &&
        prepared->isTitleStored;
    start.result = prepared->result;
    ReleasePreparedPage(prepared);
    return start;
  }
  start.result.isBlank = prepared->result.isBlank;
  return start;
}

void BeginNoteBatch(NoteBatch* batch) {
  memset(batch, 0, sizeof *batch);
  BackUpStoreForToday(gSettingsFileName);
}

bool AddNoteToBatch(NoteBatch* batch, const NoteToStore& note) {
  if (batch->count >= kNoteSectionCount) {
    return false;
  }
  WriteNoteSettings(note.page.section, note.isMainNote, note.wasShown, note.settings);
  PreparePage(note.page, true, &batch->pages[batch->count++]);
  return true;
}

void StoreNoteBatch(NoteBatch* batch, PageStoreResult* results) {
  SideTextChange changes[kMaxSideTextChanges];
  int count = 0;
  for (int i = 0; i < batch->count; ++i) {
    const PreparedPage& page = batch->pages[i];
    for (int change = 0; page.isPending && change < page.count; ++change) {
      changes[count++] = page.changes[change];
    }
  }
  const bool isWritten =
      count == 0 || WriteSideTextsAfterCopy(changes, count, gSettingsFileName);
  for (int i = 0; i < batch->count; ++i) {
    PreparedPage* page = &batch->pages[i];
    if (page->isPending) {
      page->result.isStored = isWritten && page->isTitleStored;
    }
    results[i] = page->result;
    ReleasePreparedPage(page);
  }
  batch->count = 0;
}

SideRecordRead ReadMatchingWideRecord(const char* section, int page, const char* plain,
                                      HGLOBAL* block, char** body) {
  char* record = nullptr;
  *body = nullptr;
  const SideRecordRead read =
      ReadSideRecord(section, WideTextKey(page).text, gSettingsFileName, block, &record);
  if (read != kSideRecordFound) {
    return read;
  }
  // A record that does not stand for this plain form is stale (a writer that knows only the
  // plain keys changed the page) or damaged: the plain form is the page.
  const char* found = FindWideRecordBody(record, plain, strlen(plain));
  if (found == nullptr || WideBodyUnits(found) == kNotWideBody) {
    ReleaseLockedBlock(block);
    return kSideRecordAbsent;
  }
  *body = record + (found - record);
  return kSideRecordFound;
}

WideUnit* DecodeWideBodyInBlock(const char* body, size_t* units, HGLOBAL* block) {
  *block = nullptr;
  *units = WideBodyUnits(body);
  const unsigned long long size =
      (static_cast<unsigned long long>(*units) + 1) * sizeof(WideUnit);
  if (*units == kNotWideBody || size > 0xFFFFFFFFu) {
    return nullptr;
  }
  WideUnit* wide =
      reinterpret_cast<WideUnit*>(AllocateLockedBlock(static_cast<DWORD>(size), block));
  if (wide != nullptr) {
    DecodeWideBody(body, wide, *units);
  }
  return wide;
}

// The page's Unicode record, when it stands for the plain form just read into the stored
// buffer, decoded into a block of its own. False when the record could not be read or held:
// the plain form may then not be the whole page.
static bool ReadWidePage(const char* section, int page, StoredPage* stored) {
  HGLOBAL recordBlock = nullptr;
  char* body = nullptr;
  const SideRecordRead read =
      ReadMatchingWideRecord(section, page, gStoredBuffer, &recordBlock, &body);
  if (read != kSideRecordFound) {
    return read == kSideRecordAbsent;
  }
  stored->wide = DecodeWideBodyInBlock(body, &stored->wideUnits, &stored->wideBlock);
  ReleaseLockedBlock(&recordBlock);
  return stored->wide != nullptr;
}

StoredPage ReadStoredPage(const char* section, int page) {
  StoredPage stored;
  stored.isWhole = true;
  stored.wide = nullptr;
  stored.wideUnits = 0;
  stored.wideBlock = nullptr;
  // The plain form and its Unicode record come from one read of the side file.
  BeginReadSnapshot(gSettingsFileName);
  stored.text = ReadStoredPageText(section, page, &stored.isWhole);
  stored.isBlank = IsBlankEditText(stored.text);
  if (stored.isWhole && gStoredBuffer != nullptr && !ReadWidePage(section, page, &stored)) {
    stored.isWhole = false;
  }
  EndReadSnapshot();
  return stored;
}

void ReleaseStoredPage(StoredPage* page) {
  ReleaseLockedBlock(&page->wideBlock);
  page->wide = nullptr;
  page->wideUnits = 0;
}

struct WideTitleRead {
  const char (*titles)[kTitleSize];
  WideUnit (*wide)[kTitleSize];
  bool* hasWide;
};

static void TakeWideTitle(int page, const char* value, DWORD length, void* context) {
  WideTitleRead* read = static_cast<WideTitleRead*>(context);
  // A value is taken only as a terminated string, as every record this program writes is.
  if (length == 0 || value[length - 1] != '\0') {
    return;
  }
  const char* plain = read->titles[page];
  const char* body = FindWideRecordBody(value, plain, strlen(plain));
  const size_t units = body != nullptr ? WideBodyUnits(body) : kNotWideBody;
  if (units != kNotWideBody && units < kTitleSize &&
      DecodeWideBody(body, read->wide[page], kTitleSize - 1) == units) {
    read->hasWide[page] = true;
  }
}

void ReadWideTitles(const char* section, const char titles[kPageCount][kTitleSize],
                    WideUnit wide[kPageCount][kTitleSize], bool hasWide[kPageCount]) {
  WideKey keys[kPageCount];
  const char* names[kPageCount];
  for (int page = 0; page < kPageCount; ++page) {
    hasWide[page] = false;
    keys[page] = WideTitleKey(page);
    names[page] = keys[page].text;
  }
  WideTitleRead read = {titles, wide, hasWide};
  ReadSideRecords(section, names, kPageCount, gSettingsFileName, TakeWideTitle, &read);
}
