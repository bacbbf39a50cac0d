// The note store's portable core: the settings file name, page-text access through the
// settings file and the text side file, the two shared text buffers and the page text forms.
//   ReadProfileText, ReadSideRecord, ReadSideRecords, WriteSideText, WriteSideTextAfterCopy,
//   WriteSideTextsAfterCopy, StartSideRewrite, FinishSideRewrite,
//   WatchSideRewriteWaitsForTests, RecoverSideFile, CanStoreTexts   (side_file.cpp)
//   ResizeTextBuffers, EnsureTextCapacity, FreeTextBuffers, ReleaseIdleTextBuffers,
//   EncodePageText, DecodePageText, StoredFormOf, IsBlankEditText,
//   IsBlankStoredText, ReadWholeStoredText, ReadStoredPageText, ReadGrowingText,
//   AllocateLockedBlock, ReleaseLockedBlock                   (page_text.cpp)
//   ParseLong, ReadSettingsValue, WriteSettingsValue, ReadSettingNumber,
//   WriteSettingNumber, PageTextKey, PageTitleKey, ReadPageTitles,
//   gSettingsFileName, kNoteSections, kPageCount, kTitleSize  (settings.cpp)
//   BeginReadSnapshot, EndReadSnapshot, DropReadSnapshot,
//   ResetStoreState                                           (read_snapshot.cpp)
//   CountSectionEntries, IndexSectionEntries, FindSectionValue,
//   FindSectionText, IsSectionFindable                         (settings_section.cpp)
//   FitTextBuffersToStore, FitPageSizeTo                       (buffer_fit.cpp)
//   BackUpStoreForToday, DropTodaysBackup, ForgetDailyBackupForTests,
//   kBackupFolderName, kBackupDaysKept                         (daily_backup.cpp)
#pragma once
#include "platform/kernel32.h"

// ---- settings.cpp ---------------------------------------------------------------------
// The settings file name from the command line; a bare name lands in the Windows directory.
// Held in a full path-sized buffer so a long name given on the command line is kept whole.
extern char gSettingsFileName[MAX_PATH];
extern const char kDefaultSettingsFileName[];   // "MEMORA.INI"

// The shape of the store: one settings section per note slot, ten pages per note.
const int kNoteSectionCount = 4;
const int kPageCount = 10;       // pages of a note: keys Text0 to Text9 and Title0 to Title9
// A page title's array, NUL included; the slots' section and window names use the same size.
const int kTitleSize = 80;
extern const char kMainSection[];   // the main note's section, which also holds the global keys
// Every note's section in slot order.
extern const char* const kNoteSections[kNoteSectionCount];

// Global keys, in the main section. PageSize and the colours are read with 16-byte buffers;
// ToolWindow is read into the stored buffer.
extern const char kPageSizeKey[];
extern const char kToolWindowKey[];
extern const char kTextColourKey[];
extern const char kBackColourKey[];
const DWORD kGlobalKeyReadSize = 16;

// The keys of a page, "Text%d" and "Title%d".
struct PageKey {
  char text[sizeof "Title9"];
};
PageKey PageTextKey(int page);
PageKey PageTitleKey(int page);
// The ten titles of a section, each read with its array's size; a missing or empty title is
// "Page %d" with the page counted from 1.
void ReadPageTitles(const char* section, char titles[kPageCount][kTitleSize]);

// Leading decimal number of a settings value, as the store reads every number:
// leading blanks and a sign accepted, stops at the first non-digit, no digits give 0.
long ParseLong(const char* text);
// The one way the store reads a settings value: GetPrivateProfileStringA with the default "",
// answered from the read snapshot while one is held (read_snapshot.cpp).
DWORD ReadSettingsValue(const char* section, const char* key, char* buffer, DWORD size,
                        const char* settingsFile);
// The one way the store writes to the settings file; drops the read snapshot first.
BOOL WriteSettingsValue(const char* settingsFile, const char* section, const char* key,
                        const char* value);
// Reads section/key of gSettingsFileName with a buffer of `size`; true and *value set when a
// non-empty value exists.
bool ReadSettingNumber(const char* section, const char* key, DWORD size, long* value);
// Writes value in decimal to section/key of gSettingsFileName; the result is not checked.
void WriteSettingNumber(const char* section, const char* key, long value);

// ---- read_snapshot.cpp ----------------------------------------------------------------
// While a read snapshot is held, each settings section is read from disk once, on first
// use, and every read of its keys is answered from memory exactly as the per-key read would
// answer it. Any write through the store drops what was read, so the next read sees the
// file as it is. Holds nest; the last release frees everything.
void BeginReadSnapshot(const char* settingsFile);
void EndReadSnapshot();
void DropReadSnapshot();   // the files are about to change
// As before any run: no snapshot held, no text buffers, the default page size and settings
// file name.
void ResetStoreState();

// ---- settings_section.cpp -------------------------------------------------------------
// A section's entries as GetPrivateProfileSectionA hands them over ("key=value" strings,
// each with its NUL, and an empty string after the last), with an index that tells where
// each entry's name and value lie, blanks around them trimmed, as offsets into the text.
struct SectionEntry {
  DWORD nameAt;
  DWORD nameLength;
  DWORD valueAt;       // kNoEntryValue for a line without "=", a key without a value
  DWORD valueLength;
};
const DWORD kNoEntryValue = 0xFFFFFFFF;
struct SectionEntries {
  const char* text;
  const SectionEntry* index;   // count entries, in the order of the text
  DWORD count;
};
DWORD CountSectionEntries(const char* text);
// index has room for CountSectionEntries(text) entries.
void IndexSectionEntries(const char* text, SectionEntry* index);
// The answer GetPrivateProfileStringA with the default "" gives for `key`: the first entry
// whose name equals the key without regard to case wins, a value in matching quotes loses
// them, and the value is cut to the buffer. Returns the length copied.
DWORD FindSectionValue(const SectionEntries& section, const char* key, char* buffer,
                       DWORD size);
// The same entry's value as a read into a buffer that holds all of it gives it, in place in
// the text; false when the read would give the default.
bool FindSectionText(const SectionEntries& section, const char* key, const char** text,
                     DWORD* length);
// Comment lines (";...") are left out of a section's entries, yet a key read can name them.
bool IsSectionFindable(const char* key);

// ---- page_text.cpp --------------------------------------------------------------------
extern DWORD gPageSize;          // size of each text buffer; only grows during a run
// Edit form (CR LF line ends), except after a save: EncodePageText turns it into the stored
// form in place, and it holds that until the next load.
extern char* gDisplayBuffer;
extern char* gStoredBuffer;      // stored form (0xA3 line-end marks)
const DWORD kDefaultPageSize = 2048;
const DWORD kPageSizeStep = 1024;
const DWORD kPageSizeSlack = 20;
const unsigned char kLineEndMark = 0xA3;   // a line end in the stored form
// The mark as a set for strspn, which counts a run of line ends in one call.
const char kLineEndMarkSet[] = {static_cast<char>(kLineEndMark), '\0'};

// Allocates both buffers at gPageSize. Returns false, leaving any existing buffers in place,
// when the memory cannot be had.
bool ResizeTextBuffers();
void FreeTextBuffers();
// Between uses the buffers' memory goes back to the system, or two buffers of the longest
// page would stay resident for the whole run: buffers of the size the system maps apart
// from its heap are traded for a fresh pair of the same size, untouched, and smaller ones
// (or large ones when memory runs out) have their whole pages let go in place. Both keep
// their size and hold an empty text; only call it when no one holds a text in them.
void ReleaseIdleTextBuffers();
// kTextUnreadable: the store could not be read, so the text is not known.
enum TextCapacity { kTextFits, kTextGrown, kTextNoMemory, kTextUnreadable };
// kTextFits when strlen(text) < gPageSize - 20; otherwise grows gPageSize by 1024 and the
// buffers (the caller must fetch its text again) or reports that no memory was left.
TextCapacity EnsureTextCapacity(const char* text);
void EncodePageText();   // display buffer, in place, edit form -> stored form
void DecodePageText();   // stored buffer -> display buffer, edit form
// The stored form of one edit-form byte other than LF (which has none in the stored form).
unsigned char StoredFormOf(unsigned char byte);
bool IsBlankEditText(const char* text);     // only spaces, CR and LF
bool IsBlankStoredText(const char* text);   // only spaces and 0xA3
// Key `key` of `section` as the store holds it (settings file, then side file), whole, in
// the stored buffer. The buffers first grow until the text and its edit form both fit them
// with the 20-byte slack: they double while a read fills them (the text was cut, its length
// unknown), then grow at once to what the whole text needs; always to a whole number of
// 1024-byte steps, as at start-up. kTextFits; kTextNoMemory
// when they could not grow, or kTextUnreadable when the store could not be read: the text
// may then be cut or missing and must not be stored back.
TextCapacity ReadWholeStoredText(const char* section, const char* key);
// Page `pageIndex` of `section` read whole (ReadWholeStoredText) and decoded into the
// display buffer; the empty text when neither file holds it or there are no buffers.
// *isWhole, when given, is false when memory ran out or the store could not be read, so
// that the text shown may be cut or missing.
const char* ReadStoredPageText(const char* section, int pageIndex, bool* isWhole = nullptr);
// Fills the display buffer through `read(buffer, size, context)` (an editor-style read that
// cuts to the size) until the text fits with the slack, growing the buffers between reads.
// kTextFits, or kTextNoMemory when no more could be had: the display buffer then holds what
// the last read left there, cut to the buffer.
typedef void (*TextBufferReader)(char* buffer, DWORD size, void* context);
// The plain form of a Unicode text (edit form, `units` UTF-16 units): the ANSI code page's
// best form of it, as the system converts it, put into the display buffer, which grows to
// fit. kTextFits, or kTextNoMemory with the buffer as it was.
TextCapacity PutPlainFormInDisplayBuffer(const WCHAR* text, size_t units);
// Grows the buffers, in whole steps, until a text of `length` bytes fits them with the slack;
// false, with the buffers as they were, when the memory cannot be had.
bool GrowTextBuffersFor(unsigned long long length);
TextCapacity ReadGrowingText(TextBufferReader read, void* context);
// A movable global block of `size` bytes, locked; nullptr (and *block nullptr) when it cannot
// be had. ReleaseLockedBlock unlocks and frees it and clears *block; safe on nullptr.
char* AllocateLockedBlock(DWORD size, HGLOBAL* block);
void ReleaseLockedBlock(HGLOBAL* block);

// ---- buffer_fit.cpp -------------------------------------------------------------------
// Bounds a PageSize taken from the settings file to these, since the capacity test wraps at
// 20 or less and an absurd size would fail to allocate.
const DWORD kMinimumPageSize = 2048;
const DWORD kMaximumPageSize = 4 * 1024 * 1024;
// Start-up, right after PageSize was read into gPageSize: bounds it, grows it in 1024-byte
// steps until every stored page text of the side file and of the settings file fits the
// stored buffer and its edit form fits the display buffer with the 20-byte slack, and
// allocates both buffers (ResizeTextBuffers). False when the buffers could not be had.
bool FitTextBuffersToStore(const char* settingsFile);
// The same for texts of which the largest needs buffers of `largest` bytes.
bool FitPageSizeTo(DWORD largest);

// ---- side_file.cpp --------------------------------------------------------------------
// Value of section/key from the settings file, else from the side file; "" when neither.
// False when the side file could not be read: the "" then does not mean an empty page.
bool ReadProfileText(const char* section, const char* key, char* buffer, DWORD size,
                     const char* settingsFile);
// Replaces (or, with an empty value, removes) one pair; with key == nullptr removes every
// pair of the section and the whole settings section. Returns false when the side file could
// not be safely replaced; the old value then stays readable.
// The day's copy of the store (BackUpStoreForToday) comes first, as for every save.
bool WriteSideText(const char* section, const char* key, const char* value,
                   const char* settingsFile);
// The same write for a save that made the day's copy itself before it touched any file.
bool WriteSideTextAfterCopy(const char* section, const char* key, const char* value,
                            const char* settingsFile);
// One pair of a write that changes several in one rewrite of the side file (a page and its
// Unicode records): as WriteSideText's arguments. isSettingsKey: the key may also stand in
// the settings file, which it then leaves once the side file holds the new state.
struct SideTextChange {
  const char* section;
  const char* key;
  const char* value;
  bool isSettingsKey;
};
const int kMaxSideTextChanges = 16;
// Every change in one rewrite: each pair is its old or its new value together with all the
// others. False, with the old values readable, as for WriteSideTextAfterCopy.
bool WriteSideTextsAfterCopy(const SideTextChange* changes, int count,
                             const char* settingsFile);
// A rewrite of the side file on a worker thread, for a save the user did not ask for (the
// pause in typing), so that a long store does not hold the editor while it is written. At
// most one is under way. Every access to the store's files from the program's own thread
// (each read and write of the side file, page reads through the settings file, the day's
// copy, start-up recovery) first waits for it and takes its result, so the files change in
// the order the saves were made and none composes its file from one still being replaced.
// `finished` is called on the worker as it ends (to have the result taken soon); `taken`
// once, on the program's thread, by whichever wait comes first: isStored as
// WriteSideTextsAfterCopy would return it.
struct SideRewriteCalls {
  void (*finished)(void* context);
  void (*taken)(bool isStored, void* context);
  void* context;
};
// The changes' values must stay valid until the result is taken; their names are copied.
// False, with nothing started and no call to come, when no thread could be had (or the
// changes could never be written): the caller then writes them itself.
bool StartSideRewrite(const SideTextChange* changes, int count, const char* settingsFile,
                      const SideRewriteCalls& calls);
// Waits for the rewrite under way, if any, and takes its result; nothing when none is.
void FinishSideRewrite();
// Tests: called on the program's thread when a wait finds the worker still writing.
void WatchSideRewriteWaitsForTests(void (*waiting)());
// Value of section/key from the side file alone, whole and NUL-terminated, in a block of
// its own (*value; release *block with ReleaseLockedBlock).
enum SideRecordRead { kSideRecordFound, kSideRecordAbsent, kSideRecordUnreadable };
SideRecordRead ReadSideRecord(const char* section, const char* key, const char* settingsFile,
                              HGLOBAL* block, char** value);
// Each of `count` keys of the section looked up in one read of the side file alone: `found`
// gets the index and the value (`length` bytes, a NUL among them only when the file holds
// it) of each that has one, while the file is held. False when the side file could not be
// read; true, with no call, when there is none.
typedef void (*SideValueFound)(int index, const char* value, DWORD length, void* context);
bool ReadSideRecords(const char* section, const char* const* keys, int count,
                     const char* settingsFile, SideValueFound found, void* context);
// Start-up: makes a temporary file that an interrupted save left alone the side file; one
// beside a side file is deleted.
void RecoverSideFile(const char* settingsFile);
// Whether pages can be stored under this settings file name: a side file path (and its
// temporary file's) can be formed by the rule every read and write uses, the name holds no
// character a file name may not, and neither those files nor the damaged side file's
// set-aside copies would be the settings file itself (paths compared without regard to
// case).
bool CanStoreTexts(const char* settingsFile);

// ---- daily_backup.cpp -----------------------------------------------------------------
// Called first by every save. On the first call of a day for this settings file it copies
// the settings file and the side file, as they stand, into the day's folder (YYYY-MM-DD) in
// NoterraBackup beside them; a complete copy already there, from an earlier run that day, is
// kept. A copy is made only when the disk has room for it and then for the save; one that
// fails is removed whole. Then the newest kBackupDaysKept complete copies dated up to today
// are kept and older copies go; empty folders, folders holding anything else and days after
// today are left alone. Every failure is passed over: the save goes on whatever happens
// here. The day is TodayLocalDate().
extern const char kBackupFolderName[];   // "NoterraBackup"
const int kBackupDaysKept = 7;
void BackUpStoreForToday(const char* settingsFile);
// A save that failed after this run made today's copy for this settings file drops that
// copy, which may have taken the room the save needed, and tries once more. True when a copy
// was removed; the day is not copied again in this run.
bool DropTodaysBackup(const char* settingsFile);
// Tests: the next call copies again, as the first call of a new run would.
void ForgetDailyBackupForTests();
