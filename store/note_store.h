// A note's settings and its current page, in and out of the store as plain records; the
// note window's side (the editor, the window rectangle) is the notes folder's.
//   ReadNoteSettings, WriteNoteSettings, kDefaultNoteSize       (note_settings.cpp)
//   StoreNote, StorePage, StorePageInBackground, BeginNoteBatch, AddNoteToBatch,
//   StoreNoteBatch, ReadStoredPage, ReleaseStoredPage, ReadWideTitles, MakeWideRecord,
//   ReadMatchingWideRecord, DecodeWideBodyInBlock               (note_store.cpp)
#pragma once
#include <stdint.h>

#include "platform/kernel32.h"
#include "store/store.h"
#include "store/wide_text.h"

// ---- note_settings.cpp ----------------------------------------------------------------
const int kDefaultNoteSize = 200;   // a note's width and height when none is stored
// PosX and PosY when none is stored: the platform places the window (CW_USEDEFAULT).
const LONG kPlatformPlacement = INT32_MIN;
const LONG kDefaultFontWeight = 400;   // FW_NORMAL
const int kFaceNameSize = 32;          // LF_FACESIZE, the NUL included

#ifdef _WIN32
// The platform's own record, so that a note's font goes in and out of the store as it is.
typedef LOGFONTA NoteFont;
#else
// LOGFONTA's members under their own names, for the host build.
struct NoteFont {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[kFaceNameSize];
};
#endif

// A number the reader validates itself against the screen, so it must know whether the key
// was there at all.
struct CheckedNumber {
  LONG value;   // the default when the key was not read
  BYTE isRead;
};

// A note's section as stored, page titles and texts aside.
struct NoteSettings {
  BYTE topMost;
  CheckedNumber posX, posY;     // the window rectangle's left and top
  CheckedNumber sizeX, sizeY;   // its outer width and height
  LONG page;                    // the current page; written, never read
  NoteFont font;                // lfCharSet has no key and stays 0, the ANSI character set
  BYTE isFontHeightStored;      // lfHeight was read: the font is the stored one, not the default
  BYTE showStartup;             // main note only
  BYTE oneTray;                 // main note only: read for this run, saved for the next
};

// The defaults, then every key of the section that is read and holds a non-empty value.
void ReadNoteSettings(const char* section, bool isMainNote, NoteSettings* settings);
// Every key in the schema's order: the place, size and page only when the note was shown,
// ShowStartup and OneTray only for the main note. Results are not checked.
void WriteNoteSettings(const char* section, bool isMainNote, bool wasShown,
                       const NoteSettings& settings);

// ---- note_store.cpp -------------------------------------------------------------------

// Where the text a save stores comes from.
enum PageTextSource {
  kPageTextGiven,       // `text` is the page, in edit form
  // The page could not be had whole (memory ran out on the way): a cut text must not
  // replace the whole one, so the stored text stays and the save fails.
  kPageTextCut,
  // The editor does not hold this page (a preview of another, or only the head of this one):
  // the stored text stays, and the save counts as stored only when the store can be read,
  // since a page cut because its files cannot be reached is stored nowhere it is known.
  kPageTextInStore,
  // The editor holds the page as it was loaded or last stored, untouched since: its text is
  // not written again (only its title, and that title's Unicode record where it needs one).
  kPageTextUnchanged,
};

// The current page of a note, as a save hands it to the store.
// The wide forms are the title and text as typed, where the editor is a Unicode window;
// nullptr where it is not (and the Unicode records then stay as they are: one that still
// matches the plain form still gives its characters back).
struct PageToStore {
  const char* section;
  int page;                  // its Title and Text keys
  const char* title;         // the plain form of the title
  const char* text;          // edit form; may be the display buffer itself (kPageTextGiven)
  PageTextSource source;
  const WideUnit* wideTitle;
  size_t wideTitleUnits;
  const WideUnit* wideText;  // the same text as the editor holds it (kPageTextGiven)
  size_t wideTextUnits;
  bool isBlank;              // kPageTextUnchanged: the page holds nothing but blanks
};

struct NoteToStore {
  bool isMainNote;
  bool wasShown;             // the place, size and page are written only then
  NoteSettings settings;
  PageToStore page;          // in the note's own section
};

// isBlank, when stored: the page as it now stands in the store holds nothing but spaces and
// line ends (the design's "the current page is blank", a tab counting as a space).
struct PageStoreResult {
  bool isStored;
  bool isBlank;
};

// Each save first makes the day's copy of the store (BackUpStoreForToday), so the copy holds
// the files as they stood before it. On return the display buffer holds the page in stored
// form, unless its text was not written (kPageTextUnchanged). A page that is not stored
// leaves the previous text in the store.
PageStoreResult StorePage(const PageToStore& page);
// The note's settings, then its page.
PageStoreResult StoreNote(const NoteToStore& note);

// The idle save's page: everything StorePage does, the text taken into blocks of its own, but
// the rewrite of the side file runs on a worker thread (StartSideRewrite). isStarted: the
// rewrite is under way and its result comes to calls.taken, once, on the program's thread
// (`finished` on the worker as it ends); otherwise `result` is the save's, final, and no
// call is made.
struct BackgroundPageCalls {
  void (*finished)(void* context);
  void (*taken)(const PageStoreResult& result, void* context);
  void* context;
};
struct BackgroundPageStart {
  bool isStarted;
  PageStoreResult result;
};
BackgroundPageStart StorePageInBackground(const PageToStore& page,
                                          const BackgroundPageCalls& calls);

// Exit's save of every note: each note's settings and title as it is added, then every page
// in one rewrite of the side file, so that the store is rewritten once rather than once a
// note. Should that rewrite fail, none of those pages is stored, and none reports stored; a
// page whose text is not written (kPageTextInStore, kPageTextCut, kPageTextUnchanged), or that
// could not be made ready for the rewrite, is done as its note is added, as StoreNote does
// it; an unchanged page joins the rewrite only with its title's Unicode record.
const int kPageSideChanges = 3;   // a page's plain text, its Unicode text and title records
// Its changes point at its own keys, so it is made where it stays and never copied.
struct PreparedPage {
  PageStoreResult result;   // final unless isPending
  bool isPending;           // changes[0..count) are still to be written
  bool isTitleStored;
  PageKey key;
  WideKey wideKey;
  WideKey wideTitleKey;
  HGLOBAL titleBlock;
  HGLOBAL textBlock;
  HGLOBAL storedBlock;      // the stored form, which must outlive the display buffer's turn
  SideTextChange changes[kPageSideChanges];
  int count;
};
struct NoteBatch {
  int count;
  PreparedPage pages[kNoteSectionCount];
};
// Makes the day's copy first, as every save does.
void BeginNoteBatch(NoteBatch* batch);
// The note's settings, then its page made ready; its section must stay valid until the
// batch is stored. False, with nothing written, when the batch already holds a page for
// every note section.
bool AddNoteToBatch(NoteBatch* batch, const NoteToStore& note);
// The one rewrite; results[i] is the i-th added note's, as StoreNote would give it.
void StoreNoteBatch(NoteBatch* batch, PageStoreResult* results);

// A page read whole when memory and the store allow (ReadStoredPageText), in the display
// buffer in edit form. isWhole is false when the text may be cut or missing: then it must
// not be stored back over the page. `wide`, when the page's Unicode record stands for the
// plain form read, is the text as typed, in edit form, in a block of its own that
// ReleaseStoredPage gives back; nullptr otherwise, and the plain form is the page.
struct StoredPage {
  const char* text;
  bool isWhole;
  bool isBlank;   // only spaces, CRs and LFs
  const WideUnit* wide;
  size_t wideUnits;
  HGLOBAL wideBlock;
};
StoredPage ReadStoredPage(const char* section, int page);
void ReleaseStoredPage(StoredPage* page);
// The Unicode form of each of a section's titles, as ReadPageTitles read their plain forms:
// each that its record stands for is written into wide[page], NUL-terminated, and its
// hasWide[page] set; the others are left alone.
void ReadWideTitles(const char* section, const char titles[kPageCount][kTitleSize],
                    WideUnit wide[kPageCount][kTitleSize], bool hasWide[kPageCount]);

// The Unicode record of a text or title in a block of its own (*record inside it): nullptr,
// and no block, for a text the plain form gives back as it is, which needs none. False when
// a record is needed and no memory could hold it.
bool MakeWideRecord(const WideUnit* wide, size_t units, const char* plain, HGLOBAL* block,
                    char** record);
// Page `page`'s Unicode text record, in a block of its own, when it stands for `plain`, the
// page's stored form as just read: kSideRecordFound and *body, the record's text, inside the
// block. kSideRecordAbsent when there is none or it is stale or damaged (no block then).
SideRecordRead ReadMatchingWideRecord(const char* section, int page, const char* plain,
                                      HGLOBAL* block, char** body);
// A record's body as UTF-16 in edit form, in a block of its own; nullptr when it is damaged
// or no memory could hold it.
WideUnit* DecodeWideBodyInBlock(const char* body, size_t* units, HGLOBAL* block);
