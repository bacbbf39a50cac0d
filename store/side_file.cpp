// Page texts through the settings file and the text side file: reading with the settings
// file first, writing by a complete copy that replaces the side file atomically (on the
// program's thread, or for the idle save on a worker thread that every other access waits
// for), and bringing back a side file an interrupted save left only as its temporary file.
// A damaged side file is set aside whole, under a name of its own, before the first save
// that would leave part of it out.
//   ReadProfileText, ReadSideRecord, ReadSideRecords, WriteSideText, WriteSideTextAfterCopy,
//   WriteSideTextsAfterCopy, StartSideRewrite, FinishSideRewrite,
//   WatchSideRewriteWaitsForTests, RecoverSideFile, CanStoreTexts
#include "store/store.h"
#include "store/read_snapshot.h"
#include "store/side_records.h"

#include <string.h>

#include <atomic>

static const DWORD kSideKeySize = MAX_PATH;
// A save's output buffer and its window onto the old side file, one global block. The output
// gathers a short store's pairs into a few calls. The window is what a rewrite holds of a
// long store at a time: reading it whole cost a fresh block of the store's size at every
// save. A short store's window is the store's own size, as a larger block costs the heap
// more to find. Should that much memory not be had, a small window still saves.
static const DWORD kWriteBufferSize = 64 * 1024;
static const DWORD kOldFileWindowSize = 256 * 1024;
static const DWORD kSmallOldFileWindowSize = kSideWindowLeast * 2;

static const char kSideKeyJoin = '_';

// "section_key" with a key, the section prefix "section_" without one; every page read forms
// one, so no formatting call.
static bool FormSideKey(const char* section, const char* key, char* sideKey) {
  const size_t sectionLength = strlen(section);
  const size_t keyLength = key != nullptr ? strlen(key) : 0;
  if (sectionLength + 1 + keyLength >= kSideKeySize) {
    return false;
  }
  memcpy(sideKey, section, sectionLength);
  sideKey[sectionLength] = kSideKeyJoin;
  memcpy(sideKey + sectionLength + 1, key != nullptr ? key : "", keyLength + 1);
  return true;
}

bool ReadProfileText(const char* section, const char* key, char* buffer, DWORD size,
                     const char* settingsFile) {
  // A page the worker is writing may also stand in the settings file, which loses that copy
  // only as the result is taken.
  FinishSideRewrite();
  if (buffer == nullptr || size == 0) {
    return false;
  }
  buffer[0] = '\0';
  if (section == nullptr || key == nullptr) {
    return false;
  }
  if (ReadSettingsValue(section, key, buffer, size, settingsFile) != 0) {
    return true;
  }
  buffer[0] = '\0';
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char sideKey[kSideKeySize];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !FormSideKey(section, key, sideKey)) {
    return false;
  }
  StoreReading file;
  const SideLoad load = OpenStoreForReading(settingsFile, sidePath, tempPath, &file);
  if (load == kSideLoaded) {
    ReadSideValue(*file.span, sideKey, buffer, size);
  }
  CloseStoreForReading(&file);
  return load != kSideUnreadable;   // a missing store: nothing stored yet
}

SideRecordRead ReadSideRecord(const char* section, const char* key, const char* settingsFile,
                              HGLOBAL* block, char** value) {
  *block = nullptr;
  *value = nullptr;
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char sideKey[kSideKeySize];
  if (section == nullptr || key == nullptr ||
      !BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !FormSideKey(section, key, sideKey)) {
    return kSideRecordUnreadable;
  }
  StoreReading file;
  const SideLoad load = OpenStoreForReading(settingsFile, sidePath, tempPath, &file);
  if (load != kSideLoaded) {
    CloseStoreForReading(&file);
    return load == kSideMissing ? kSideRecordAbsent : kSideRecordUnreadable;
  }
  const char* found = nullptr;
  DWORD length = 0;
  SideRecordRead result = kSideRecordAbsent;
  if (FindSideValue(*file.span, sideKey, &found, &length)) {
    // The value's own NUL, when the file holds it, is written again at its end.
    const DWORD text = length > 0 && found[length - 1] == '\0' ? length - 1 : length;
    *value = text < 0xFFFFFFFFu ? AllocateLockedBlock(text + 1, block) : nullptr;
    if (*value == nullptr) {
      result = kSideRecordUnreadable;
    } else {
      memcpy(*value, found, text);
      (*value)[text] = '\0';
      result = kSideRecordFound;
    }
  }
  CloseStoreForReading(&file);
  return result;
}

bool ReadSideRecords(const char* section, const char* const* keys, int count,
                     const char* settingsFile, SideValueFound found, void* context) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  if (section == nullptr || !BuildSideFilePaths(settingsFile, sidePath, tempPath)) {
    return false;
  }
  StoreReading file;
  const SideLoad load = OpenStoreForReading(settingsFile, sidePath, tempPath, &file);
  if (load != kSideLoaded) {
    CloseStoreForReading(&file);
    return load == kSideMissing;
  }
  bool formed = true;
  for (int i = 0; i < count; ++i) {
    char sideKey[kSideKeySize];
    const char* value = nullptr;
    DWORD length = 0;
    if (!FormSideKey(section, keys[i], sideKey)) {
      formed = false;
    } else if (FindSideValue(*file.span, sideKey, &value, &length)) {
      found(i, value, length, context);
    }
  }
  CloseStoreForReading(&file);
  return formed;
}

// ---- writing --------------------------------------------------------------------------

// Output gathers in a buffer so that small records do not cost a system call each; a run of
// old pairs larger than the buffer goes out in one call.
struct SideWriter {
  HFILE file;
  char* buffer;
  DWORD size;
  DWORD used;
};

static bool WriteOut(HFILE file, const char* bytes, DWORD count) {
  // A zero-byte _lwrite would cut the file, so nothing is written at all.
  return count == 0 || _lwrite(file, bytes, count) == count;
}

static bool FlushWriter(SideWriter* writer) {
  bool written = WriteOut(writer->file, writer->buffer, writer->used);
  writer->used = 0;
  return written;
}

static bool PutToFile(const char* bytes, DWORD count, void* context) {
  SideWriter* writer = static_cast<SideWriter*>(context);
  if (count > writer->size - writer->used) {
    if (!FlushWriter(writer)) {
      return false;
    }
    if (count > writer->size) {
      return WriteOut(writer->file, bytes, count);
    }
  }
  memcpy(writer->buffer + writer->used, bytes, count);
  writer->used += count;
  return true;
}

// Opens the side file a write copies from. A side file that exists but cannot be read must
// not be replaced by one without it. A temporary file without a side file is the only copy
// of the store, left by a save whose new side file could not be put in place: it comes
// back first, never to be overwritten. kSideMissing when there is no store yet; only
// kSideLoaded leaves *handle open.
static SideLoad OpenStoreForWriting(const char* sidePath, const char* tempPath, HFILE* handle,
                                    DWORD* size) {
  const SideLoad side = OpenSideFile(sidePath, handle, size);
  if (side != kSideMissing) {
    return side;
  }
  DWORD tempAttributes = GetFileAttributesA(tempPath);
  if (tempAttributes == INVALID_FILE_ATTRIBUTES) {
    return LastErrorSaysMissing() ? kSideMissing : kSideUnreadable;
  }
  if ((tempAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !MoveFileExA(tempPath, sidePath, MOVEFILE_WRITE_THROUGH)) {
    return kSideUnreadable;
  }
  return OpenSideFile(sidePath, handle, size) == kSideLoaded ? kSideLoaded : kSideUnreadable;
}

static bool ReadOldFileAt(void* context, DWORD at, char* into, DWORD count) {
  const HFILE file = *static_cast<HFILE*>(context);
  return at <= 0x7FFFFFFFu && _llseek(file, static_cast<LONG>(at), FILE_BEGIN) == static_cast<LONG>(at) &&
         _lread(file, into, count) == count;
}

// The output buffer with the window behind it, the window as large as the old file needs and
// memory allows.
static char* AllocateWriteBlock(DWORD oldSize, HGLOBAL* block, DWORD* windowSize) {
  *windowSize = oldSize < kOldFileWindowSize ? oldSize : kOldFileWindowSize;
  if (*windowSize < kSmallOldFileWindowSize) {
    *windowSize = kSmallOldFileWindowSize;
  }
  char* buffer = AllocateLockedBlock(kWriteBufferSize + *windowSize, block);
  if (buffer == nullptr && *windowSize > kSmallOldFileWindowSize) {
    *windowSize = kSmallOldFileWindowSize;
    buffer = AllocateLockedBlock(kWriteBufferSize + *windowSize, block);
  }
  return buffer;
}

// Writes the whole new side file into the temporary file and flushes it. Every file and
// block are released on every path; false means the temporary file must not replace
// anything. *dropsUnread, which the caller clears, is set when old bytes were left out.
static bool WriteTemporaryFile(const char* sidePath, const char* tempPath,
                               const SideChange* changes, int count, bool* dropsUnread) {
  HFILE oldFile = HFILE_ERROR;
  DWORD oldSize = 0;
  const SideLoad load = OpenStoreForWriting(sidePath, tempPath, &oldFile, &oldSize);
  HGLOBAL block = nullptr;
  DWORD windowSize = 0;
  char* buffer = AllocateWriteBlock(load == kSideLoaded ? oldSize : 0, &block, &windowSize);
  if (buffer == nullptr) {
    if (oldFile != HFILE_ERROR) {
      _lclose(oldFile);
    }
    return false;
  }
  SideWindow window = {ReadOldFileAt, &oldFile, oldSize, buffer + kWriteBufferSize, windowSize,
                       0, 0};
  static const SideSpan kNoStore = {"", 0};
  const SideSource old = load == kSideLoaded ? WindowSource(&window) : SpanSource(&kNoStore);
  SideWriter writer = {HFILE_ERROR, buffer, kWriteBufferSize, 0};
  bool written = load != kSideUnreadable;
  if (written) {
    writer.file = _lcreat(tempPath, 0);
    written = writer.file != HFILE_ERROR;
  }
  written = written && ComposeSideFileFrom(old, changes, count, PutToFile, &writer, dropsUnread) &&
            FlushWriter(&writer);
  // The old file is closed before anything may replace it.
  if (oldFile != HFILE_ERROR) {
    _lclose(oldFile);
  }
  if (writer.file != HFILE_ERROR) {
    written = written && FlushFileHandle(writer.file);
    if (_lclose(writer.file) == HFILE_ERROR) {
      written = false;
    }
  }
  ReleaseLockedBlock(&block);
  return written;
}

// Moves the side file to the first free name of the damaged series. The rename never
// replaces a file, so a copy set aside earlier is never lost; when every name is taken the
// side file stays where it is.
static bool SetDamagedFileAside(const char* sidePath, char* damagedPath) {
  for (int index = 0; index < kDamagedCopyCount; ++index) {
    BuildDamagedCopyPath(sidePath, index, damagedPath);
    if (MoveFileExA(sidePath, damagedPath, MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
  }
  return false;
}

// Puts the new side file in place. When the rewrite leaves out bytes it could not read, the
// old file is first set aside whole as a damaged copy, so that no stored byte is ever
// discarded by a save; its text can still be pieced back by hand.
static bool ReplaceSideFile(const char* sidePath, const char* tempPath, bool dropsUnread) {
  char damagedPath[MAX_PATH];
  if (dropsUnread && !SetDamagedFileAside(sidePath, damagedPath)) {
    DeleteFileA(tempPath);
    return false;
  }
  if (MoveFileExA(tempPath, sidePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // The old file goes back; should even that fail, the complete temporary file is left for
  // the start-up recovery to bring back.
  if (!dropsUnread || MoveFileExA(damagedPath, sidePath, MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(tempPath);
  }
  return false;
}

// The side-file keys of the changes, formed once for every try.
struct SideMatches {
  char keys[kMaxSideTextChanges][kSideKeySize];
  SideChange changes[kMaxSideTextChanges];
};

static bool FormSideMatches(const SideTextChange* changes, int count, SideMatches* matches) {
  if (count < 1 || count > kMaxSideTextChanges) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const SideTextChange& change = changes[i];
    if (change.section == nullptr || !FormSideKey(change.section, change.key, matches->keys[i])) {
      return false;
    }
    matches->changes[i].match = matches->keys[i];
    matches->changes[i].wholeKey = change.key != nullptr;
    matches->changes[i].value = change.key != nullptr ? change.value : nullptr;
  }
  return true;
}

// The side file's part of a write, which touches neither the settings file nor the read
// snapshot, so that a worker thread may run it.
static bool RewriteSideFile(const SideMatches& matches, int count, const char* settingsFile) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath)) {
    return false;
  }
  bool dropsUnread = false;
  if (!WriteTemporaryFile(sidePath, tempPath, matches.changes, count, &dropsUnread)) {
    DeleteFileA(tempPath);
    return false;
  }
  return ReplaceSideFile(sidePath, tempPath, dropsUnread);
}

// Only now that the side file holds the new state may the settings file's copy go: a failure
// before this point leaves the old text readable from one file or the other.
static bool RemoveSettingsCopies(const SideTextChange* changes, int count,
                                 const char* settingsFile) {
  bool removed = true;
  for (int i = 0; i < count; ++i) {
    if (changes[i].isSettingsKey &&
        !WriteSettingsValue(settingsFile, changes[i].section, changes[i].key, nullptr)) {
      removed = false;
    }
  }
  return removed;
}

static bool WriteSideTextsOnce(const SideTextChange* changes, int count,
                               const SideMatches& matches, const char* settingsFile) {
  DropReadSnapshot();
  return RewriteSideFile(matches, count, settingsFile) &&
         RemoveSettingsCopies(changes, count, settingsFile);
}

bool WriteSideTextsAfterCopy(const SideTextChange* changes, int count,
                             const char* settingsFile) {
  FinishSideRewrite();
  SideMatches matches;
  if (!FormSideMatches(changes, count, &matches)) {
    return false;
  }
  if (WriteSideTextsOnce(changes, count, matches, settingsFile)) {
    return true;
  }
  // The day's copy, made just before, may have taken the room this write needed: a save
  // never fails because of the copy.
  return DropTodaysBackup(settingsFile) &&
         WriteSideTextsOnce(changes, count, matches, settingsFile);
}

// ---- the rewrite on a worker thread ---------------------------------------------------

// The one rewrite that may be under way, from its start until the program's thread takes its
// result. The worker touches only the side file, its temporary file and the day's copy,
// which nothing else reaches while the job is pending: every other access waits for it.
struct SideRewriteJob {
  HANDLE worker;         // set until the result is taken
  std::atomic<bool> isRunning;
  bool isWritten;        // the worker's result, read once it has been joined
  SideRewriteCalls calls;
  char settingsFile[MAX_PATH];
  char sections[kMaxSideTextChanges][kSideKeySize];
  char keys[kMaxSideTextChanges][kSideKeySize];
  SideTextChange changes[kMaxSideTextChanges];
  int count;
  SideMatches matches;
};
static SideRewriteJob sRewrite;
static void (*sRewriteWaitWatcher)() = nullptr;

static DWORD WINAPI RunSideRewrite(LPVOID) {
  SideRewriteJob& job = sRewrite;
  job.isWritten = RewriteSideFile(job.matches, job.count, job.settingsFile) ||
                  (DropTodaysBackup(job.settingsFile) &&
                   RewriteSideFile(job.matches, job.count, job.settingsFile));
  job.isRunning = false;
  job.calls.finished(job.calls.context);
  return 0;
}

// The job keeps its own copy of each change's names, so that only the values must outlive
// the call that starts it.
static bool CopyRewriteChanges(const SideTextChange* changes, int count,
                               const char* settingsFile, SideRewriteJob* job) {
  if (count < 1 || count > kMaxSideTextChanges || settingsFile == nullptr ||
      strlen(settingsFile) >= sizeof job->settingsFile) {
    return false;
  }
  strcpy(job->settingsFile, settingsFile);
  for (int i = 0; i < count; ++i) {
    const SideTextChange& change = changes[i];
    if (change.section == nullptr || strlen(change.section) >= kSideKeySize ||
        (change.key != nullptr && strlen(change.key) >= kSideKeySize)) {
      return false;
    }
    strcpy(job->sections[i], change.section);
    job->changes[i] = change;
    job->changes[i].section = job->sections[i];
    if (change.key != nullptr) {
      strcpy(job->keys[i], change.key);
      job->changes[i].key = job->keys[i];
    }
  }
  job->count = count;
  return FormSideMatches(job->changes, count, &job->matches);
}

bool StartSideRewrite(const SideTextChange* changes, int count, const char* settingsFile,
                      const SideRewriteCalls& calls) {
  FinishSideRewrite();
  SideRewriteJob& job = sRewrite;
  if (!CopyRewriteChanges(changes, count, settingsFile, &job)) {
    return false;
  }
  DropReadSnapshot();   // the side file is about to change
  job.calls = calls;
  job.isWritten = false;
  job.isRunning = true;
  // The system's own thread rather than the C++ library's: the library's threads bring its
  // exceptions, strings and their unwinding into the program's image, which the loader
  // makes resident whole.
  job.worker = CreateThread(nullptr, 0, RunSideRewrite, nullptr, 0, nullptr);
  if (job.worker == nullptr) {
    job.isRunning = false;
    return false;
  }
  return true;
}

void FinishSideRewrite() {
  SideRewriteJob& job = sRewrite;
  if (job.worker == nullptr) {
    return;
  }
  if (job.isRunning && sRewriteWaitWatcher != nullptr) {
    sRewriteWaitWatcher();
  }
  WaitForSingleObject(job.worker, INFINITE);
  CloseHandle(job.worker);
  // Cleared before anything else runs, so that the result is applied once, whoever waits.
  job.worker = nullptr;
  bool isStored = job.isWritten;
  if (isStored) {
    isStored = RemoveSettingsCopies(job.changes, job.count, job.settingsFile) ||
               (DropTodaysBackup(job.settingsFile) &&
                RemoveSettingsCopies(job.changes, job.count, job.settingsFile));
  }
  DropReadSnapshot();
  const SideRewriteCalls calls = job.calls;
  calls.taken(isStored, calls.context);
}

void WatchSideRewriteWaitsForTests(void (*waiting)()) { sRewriteWaitWatcher = waiting; }

bool WriteSideTextAfterCopy(const char* section, const char* key, const char* value,
                            const char* settingsFile) {
  const SideTextChange change = {section, key, value, true};
  return WriteSideTextsAfterCopy(&change, 1, settingsFile);
}

bool WriteSideText(const char* section, const char* key, const char* value,
                   const char* settingsFile) {
  BackUpStoreForToday(settingsFile);
  return WriteSideTextAfterCopy(section, key, value, settingsFile);
}

// The file system matches names without regard to case; every path compared here is
// built from the same folder and name, so the ASCII letters of the suffixes decide.
static bool IsSamePath(const char* left, const char* right) {
  for (;; ++left, ++right) {
    unsigned char a = static_cast<unsigned char>(*left);
    unsigned char b = static_cast<unsigned char>(*right);
    if (a >= 'a' && a <= 'z') {
      a = static_cast<unsigned char>(a - 'a' + 'A');
    }
    if (b >= 'a' && b <= 'z') {
      b = static_cast<unsigned char>(b - 'a' + 'A');
    }
    if (a != b) {
      return false;
    }
    if (a == '\0') {
      return true;
    }
  }
}

// Characters no file name may hold: the system refuses every call on such a path, so not
// one page or setting could ever be stored under it.
static bool HasOnlyPathCharacters(const char* name) {
  static const char kForbidden[] = "\"*?<>|";
  if (name == nullptr) {
    return false;
  }
  for (const char* p = name; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) < ' ' || strchr(kForbidden, *p) != nullptr) {
      return false;
    }
  }
  return true;
}

// A store file that is the settings file itself would be written over it: the settings
// writes would turn the side file into text, a save would set that text aside as a damaged
// side file, and start-up recovery would delete the settings file as a left-over temporary.
static bool IsAnyStoreFile(const char* settingsPath, const char* sidePath, const char* tempPath) {
  if (IsSamePath(settingsPath, sidePath) || IsSamePath(settingsPath, tempPath)) {
    return true;
  }
  char damagedPath[MAX_PATH];
  for (int index = 0; index < kDamagedCopyCount; ++index) {
    BuildDamagedCopyPath(sidePath, index, damagedPath);
    if (IsSamePath(settingsPath, damagedPath)) {
      return true;
    }
  }
  return false;
}

bool CanStoreTexts(const char* settingsFile) {
  char settingsPath[MAX_PATH];
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  return HasOnlyPathCharacters(settingsFile) &&
         BuildSettingsFilePath(settingsFile, settingsPath) &&
         BuildSideFilePaths(settingsFile, sidePath, tempPath) &&
         !IsAnyStoreFile(settingsPath, sidePath, tempPath);
}

// ---- start-up recovery ----------------------------------------------------------------

void RecoverSideFile(const char* settingsFile) {
  FinishSideRewrite();
  DropReadSnapshot();   // the files may change under a held copy
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath)) {
    return;
  }
  DWORD tempAttributes = GetFileAttributesA(tempPath);
  if (tempAttributes == INVALID_FILE_ATTRIBUTES ||
      (tempAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return;
  }
  // Saves replace the side file atomically, so a temporary file beside a side file is never
  // the only copy of anything. Whether the side file is there may not be known: then both
  // stay for the next start.
  if (GetFileAttributesA(sidePath) != INVALID_FILE_ATTRIBUTES) {
    DeleteFileA(tempPath);
    return;
  }
  if (!LastErrorSaysMissing()) {
    return;
  }
  // Here it is the only copy, whole or cut short, and it becomes the side file. A cut one
  // reads as a damaged side file: every whole pair shows, and the first save sets the whole
  // file aside before it leaves anything out. The rename never replaces a file, and should
  // it fail the temporary file stays where it is.
  MoveFileExA(tempPath, sidePath, MOVEFILE_WRITE_THROUGH);
}
