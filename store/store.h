// The note store's portable core: the settings file name, page-text access through the
// settings file and the text side file, the two shared text buffers and the page text forms.
//   ReadProfileText, WriteSideText, RecoverSideFile          (side_file.cpp)
//   ResizeTextBuffers, EnsureTextCapacity, FreeTextBuffers,
//   EncodePageText, DecodePageText, StoredFormOf, IsBlankEditText,
//   IsBlankStoredText, ReadStoredPageText, ReadGrowingText,
//   AllocateLockedBlock, ReleaseLockedBlock                   (page_text.cpp)
//   ParseLong, ReadSettingNumber, WriteSettingNumber,
//   gSettingsFileName, kNoteSections                          (settings.cpp)
//   FitTextBuffersToStore                                      (buffer_fit.cpp)
//   BackUpStoreForToday, ForgetDailyBackupForTests,
//   kBackupFolderName, kBackupDaysKept                         (daily_backup.cpp)
#pragma once
#include "platform/kernel32.h"

// ---- settings.cpp ---------------------------------------------------------------------
// The settings file name from the command line; a bare name lands in the Windows directory.
// Held in a full path-sized buffer so a long name given on the command line is kept whole.
extern char gSettingsFileName[MAX_PATH];
extern const char kDefaultSettingsFileName[];   // "MEMORA.INI"
extern const char kMainSection[];               // "Memora"
const int kNoteSectionCount = 4;
const int kNotePageCount = 10;                  // keys Text0 to Text9, Title0 to Title9
// Every note's section in slot order, for the start-up work that runs before any note exists.
extern const char* const kNoteSections[kNoteSectionCount];

// Leading decimal number of a settings value, as the store reads every number:
// leading blanks and a sign accepted, stops at the first non-digit, no digits give 0.
long ParseLong(const char* text);
// Reads section/key from gSettingsFileName; true and *value set when a non-empty value exists.
bool ReadSettingNumber(const char* section, const char* key, long* value);
// Writes value in decimal to section/key of gSettingsFileName; the result is not checked.
void WriteSettingNumber(const char* section, const char* key, long value);

// ---- page_text.cpp --------------------------------------------------------------------
extern DWORD gPageSize;          // size of each text buffer; only grows during a run
extern char* gDisplayBuffer;     // edit form (CR LF line ends)
extern char* gStoredBuffer;      // stored form (0xA3 line-end marks)
const DWORD kDefaultPageSize = 2048;
const DWORD kPageSizeStep = 1024;
const DWORD kPageSizeSlack = 20;
const unsigned char kLineEndMark = 0xA3;   // a line end in the stored form

// Allocates both buffers at gPageSize. Returns false, leaving any existing buffers in place,
// when the memory cannot be had.
bool ResizeTextBuffers();
void FreeTextBuffers();
enum TextCapacity { kTextFits, kTextGrown, kTextNoMemory };
// kTextFits when strlen(text) < gPageSize - 20; otherwise grows gPageSize by 1024 and the
// buffers (the caller must fetch its text again) or reports that no memory was left.
TextCapacity EnsureTextCapacity(const char* text);
void EncodePageText();   // display buffer, in place, edit form -> stored form
void DecodePageText();   // stored buffer -> display buffer, edit form
// The stored form of one edit-form byte other than LF (which has none in the stored form).
unsigned char StoredFormOf(unsigned char byte);
bool IsBlankEditText(const char* text);     // only spaces, CR and LF
bool IsBlankStoredText(const char* text);   // only spaces and 0xA3
// Page `pageIndex` of `section` as the store holds it (settings file, then side file),
// decoded into the display buffer; the empty text when neither holds it or there are no
// buffers.
const char* ReadStoredPageText(const char* section, int pageIndex);
// Fills the display buffer through `read(buffer, size, context)` (an editor-style read that
// cuts to the size) until the text fits with the slack, growing the buffers between reads.
// kTextFits, or kTextNoMemory when no more could be had: the display buffer then holds what
// the last read left there, cut to the buffer.
typedef void (*TextBufferReader)(char* buffer, DWORD size, void* context);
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

// ---- side_file.cpp --------------------------------------------------------------------
// Value of section/key from the settings file, else from the side file; "" when neither.
void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size,
                     const char* settingsFile);
// Replaces (or, with an empty value, removes) one pair; with key == nullptr removes every
// pair of the section and the whole settings section. Returns false when the side file could
// not be safely replaced; the old value then stays readable.
bool WriteSideText(const char* section, const char* key, const char* value,
                   const char* settingsFile);
// Start-up: brings back a complete temporary file left by an interrupted save.
void RecoverSideFile(const char* settingsFile);

// ---- daily_backup.cpp -----------------------------------------------------------------
// Called first by every save. On the first call of a day for this settings file it copies
// the settings file and the side file, as they stand, into the day's folder (YYYY-MM-DD) in
// NoterraBackup beside them; a copy already there, from an earlier run that day, is kept.
// Then all but the newest kBackupDaysKept day folders go, today's always kept. Every failure
// is passed over: the save goes on whatever happens here. The day is TodayLocalDate().
extern const char kBackupFolderName[];   // "NoterraBackup"
const int kBackupDaysKept = 7;
void BackUpStoreForToday(const char* settingsFile);
// Tests: the next call copies again, as the first call of a new run would.
void ForgetDailyBackupForTests();
