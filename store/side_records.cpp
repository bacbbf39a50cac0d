// The text side file's records, each length checked before it is trusted, read from the
// file's bytes, and the new file a write composes of them; the side file's, temporary file's
// and damaged copy's paths.
//   BuildSettingsFilePath, BuildSideFilePaths, BuildDamagedCopyPath, FileNamePart,
//   IsMissingFile, LastErrorSaysMissing,
//   LoadSideFile, OpenSideFile, ReleaseSideFile, LoadStoreForReading, OpenStoreForReading,
//   CloseStoreForReading, SpanSource, WindowSource, NextSourcePair, NextSidePair, IsSideKey,
//   HasSidePrefix, FindSideValue, ReadSideValue, ComposeSideFileFrom, ComposeSideFile
#include "store/side_records.h"
#include "store/read_snapshot.h"
#include "store/store.h"

#include <string.h>

const char kSideTerminator[] = "[End]";
static const DWORD kTerminatorLength = sizeof kSideTerminator;   // NUL included
static const size_t kSuffixLength = 3;

static const char kFolderSeparators[] = "\\/:";

static bool HasDirectoryPart(const char* name) {
  return strpbrk(name, kFolderSeparators) != nullptr;
}

const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = strpbrk(path, kFolderSeparators); p != nullptr;
       p = strpbrk(p + 1, kFolderSeparators)) {
    name = p + 1;
  }
  return name;
}

bool BuildSettingsFilePath(const char* settingsFile, char* settingsPath) {
  if (settingsFile == nullptr || settingsFile[0] == '\0') {
    return false;
  }
  // Where the private-profile functions put the settings file, and so the side file beside
  // it: a name that carries a directory stays there, a bare one goes to the Windows
  // directory.
  if (HasDirectoryPart(settingsFile)) {
    DWORD length = GetFullPathNameA(settingsFile, MAX_PATH, settingsPath, nullptr);
    return length != 0 && length < MAX_PATH;
  }
  UINT length = GetWindowsDirectoryA(settingsPath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || length + 1 + strlen(settingsFile) >= MAX_PATH) {
    return false;
  }
  strcat(settingsPath, "\\");
  strcat(settingsPath, settingsFile);
  return true;
}

bool BuildSideFilePaths(const char* settingsFile, char* sidePath, char* tempPath) {
  if (!BuildSettingsFilePath(settingsFile, sidePath)) {
    return false;
  }
  // The suffix replaces the last three characters wherever they fall (a name without a
  // dot keeps its dotless form), but never reaches back into the directory.
  size_t length = strlen(sidePath);
  if (strlen(FileNamePart(sidePath)) < kSuffixLength) {
    return false;
  }
  strcpy(tempPath, sidePath);
  memcpy(sidePath + length - kSuffixLength, "DAT", kSuffixLength);
  memcpy(tempPath + length - kSuffixLength, "$$$", kSuffixLength);
  return true;
}

void BuildDamagedCopyPath(const char* sidePath, int index, char* damagedPath) {
  size_t length = strlen(sidePath);
  memcpy(damagedPath, sidePath, length + 1);
  memcpy(damagedPath + length - kSuffixLength, "BAD", kSuffixLength);
  if (index > 0 && index < kDamagedCopyCount) {
    damagedPath[length - 1] = static_cast<char>('0' + index);
  }
}

bool LastErrorSaysMissing() {
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsMissingFile(const char* path) {
  return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && LastErrorSaysMissing();
}

SideLoad OpenSideFile(const char* path, HFILE* handle, DWORD* size) {
  *handle = _lopen(path, OF_READ);
  if (*handle == HFILE_ERROR) {
    return IsMissingFile(path) ? kSideMissing : kSideUnreadable;
  }
  const LONG end = _llseek(*handle, 0, FILE_END);
  if (end < 0) {
    _lclose(*handle);
    *handle = HFILE_ERROR;
    return kSideUnreadable;
  }
  *size = static_cast<DWORD>(end);
  return kSideLoaded;
}

// Read in one call: a walk then passes over memory, and a lookup costs one system call for
// the whole file rather than several per record.
SideLoad LoadSideFile(const char* path, SideFile* file) {
  file->span.bytes = nullptr;
  file->span.size = 0;
  file->block = nullptr;
  HFILE handle = HFILE_ERROR;
  DWORD size = 0;
  const SideLoad open = OpenSideFile(path, &handle, &size);
  if (open != kSideLoaded) {
    return open;
  }
  char* bytes = size <= sizeof file->small ? file->small : AllocateLockedBlock(size, &file->block);
  if (bytes != nullptr && size > 0 &&
      (_llseek(handle, 0, FILE_BEGIN) != 0 || _lread(handle, bytes, size) != size)) {
    bytes = nullptr;
  }
  _lclose(handle);
  if (bytes == nullptr) {
    ReleaseLockedBlock(&file->block);
    return kSideUnreadable;
  }
  file->span.bytes = bytes;
  file->span.size = size;
  return kSideLoaded;
}

void ReleaseSideFile(SideFile* file) {
  ReleaseLockedBlock(&file->block);
  file->span.bytes = nullptr;
  file->span.size = 0;
}

SideLoad LoadStoreForReading(const char* sidePath, const char* tempPath, SideFile* file) {
  const SideLoad side = LoadSideFile(sidePath, file);
  return side == kSideMissing ? LoadSideFile(tempPath, file) : side;
}

SideLoad OpenStoreForReading(const char* settingsFile, const char* sidePath,
                             const char* tempPath, StoreReading* reading) {
  FinishSideRewrite();   // the worker may be replacing the file
  reading->isOwnLoad = false;
  SideLoad load = kSideMissing;
  if (FindHeldStore(settingsFile, sidePath, tempPath, &load, &reading->span)) {
    return load;
  }
  load = LoadStoreForReading(sidePath, tempPath, &reading->own);
  reading->isOwnLoad = load == kSideLoaded;
  reading->span = &reading->own.span;
  return load;
}

void CloseStoreForReading(StoreReading* reading) {
  if (reading->isOwnLoad) {
    ReleaseSideFile(&reading->own);
    reading->isOwnLoad = false;
  }
  reading->span = nullptr;
}

static bool SeeInSpan(void* context, DWORD at, DWORD, DWORD most, const char** bytes,
                      DWORD* got) {
  const SideSpan* span = static_cast<const SideSpan*>(context);
  const DWORD there = span->size - at;
  *bytes = span->bytes + at;
  *got = there < most ? there : most;
  return true;
}

SideSource SpanSource(const SideSpan* span) {
  const SideSource source = {span->size, SeeInSpan, const_cast<SideSpan*>(span)};
  return source;
}

// What the window holds is given while it holds `least` bytes from `at`; otherwise it is
// filled from `at` on, so that a walk forward reads each byte about once.
static bool SeeInWindow(void* context, DWORD at, DWORD least, DWORD most, const char** bytes,
                        DWORD* got) {
  SideWindow* window = static_cast<SideWindow*>(context);
  const bool holds = at >= window->start && at - window->start <= window->length &&
                     window->length - (at - window->start) >= least;
  if (!holds) {
    const DWORD left = window->size - at;
    const DWORD wanted = left < window->capacity ? left : window->capacity;
    window->length = 0;
    if (least > wanted || !window->readAt(window->context, at, window->buffer, wanted)) {
      return false;
    }
    window->start = at;
    window->length = wanted;
  }
  const DWORD there = window->length - (at - window->start);
  *bytes = window->buffer + (at - window->start);
  *got = there < most ? there : most;
  return true;
}

SideSource WindowSource(SideWindow* window) {
  window->start = 0;
  window->length = 0;
  const SideSource source = {window->size, SeeInWindow, window};
  return source;
}

static bool SeeExactly(const SideSource& side, DWORD at, DWORD count, const char** bytes) {
  DWORD got = 0;
  return side.see(side.context, at, count, count, bytes, &got);
}

// The record whose length starts at *at: kSideDamaged when the length or the bytes it counts
// run past the end. The subtraction never wraps: *at never passes the end.
static SidePairStatus NextRecord(const SideSource& side, DWORD* at, DWORD* textAt,
                                 DWORD* length) {
  if (side.size - *at < kSideLengthSize) {
    return kSideDamaged;
  }
  const char* seen = nullptr;
  if (!SeeExactly(side, *at, kSideLengthSize, &seen)) {
    return kSideUnread;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(seen);
  DWORD value = 0;
  for (DWORD i = kSideLengthSize; i-- > 0;) {
    value = value << kBitsPerByte | bytes[i];
  }
  if (value > side.size - *at - kSideLengthSize) {
    return kSideDamaged;
  }
  *textAt = *at + kSideLengthSize;
  *length = value;
  *at = *textAt + value;
  return kSidePair;
}

SidePairStatus NextSourcePair(const SideSource& side, DWORD* at, SidePair* pair) {
  if (*at == side.size) {
    return kSideEndOfFile;
  }
  DWORD next = *at;
  pair->start = next;
  SidePairStatus status = NextRecord(side, &next, &pair->keyAt, &pair->keyLength);
  if (status != kSidePair) {
    return status;
  }
  if (pair->keyLength == kTerminatorLength) {
    const char* key = nullptr;
    if (!SeeExactly(side, pair->keyAt, kTerminatorLength, &key)) {
      return kSideUnread;
    }
    if (memcmp(key, kSideTerminator, kTerminatorLength) == 0) {
      *at = next;
      return kSideEnd;
    }
  }
  // A key whose value is missing or runs past the end is not trusted either.
  status = NextRecord(side, &next, &pair->valueAt, &pair->valueLength);
  if (status != kSidePair) {
    return status;
  }
  pair->end = next;
  *at = next;
  return kSidePair;
}

SidePairStatus NextSidePair(const SideSpan& side, DWORD* at, SidePair* pair) {
  return NextSourcePair(SpanSource(&side), at, pair);
}

bool IsSideKey(const SideSpan& side, const SidePair& pair, const char* sideKey) {
  const size_t length = strlen(sideKey) + 1;
  return pair.keyLength == length && memcmp(side.bytes + pair.keyAt, sideKey, length) == 0;
}

bool HasSidePrefix(const SideSpan& side, const SidePair& pair, const char* prefix) {
  const size_t length = strlen(prefix);
  return pair.keyLength >= length && memcmp(side.bytes + pair.keyAt, prefix, length) == 0;
}

bool FindSideValue(const SideSpan& side, const char* sideKey, const char** value,
                   DWORD* valueLength) {
  DWORD at = 0;
  SidePair pair;
  while (NextSidePair(side, &at, &pair) == kSidePair) {
    if (IsSideKey(side, pair, sideKey)) {
      *value = side.bytes + pair.valueAt;
      *valueLength = pair.valueLength;
      return true;
    }
  }
  return false;
}

bool ReadSideValue(const SideSpan& side, const char* sideKey, char* buffer, DWORD size) {
  const char* value = nullptr;
  DWORD valueLength = 0;
  buffer[0] = '\0';
  if (!FindSideValue(side, sideKey, &value, &valueLength)) {
    return false;
  }
  // A value longer than the buffer is cut to fit; the page reads grow the buffers until
  // nothing is cut.
  const DWORD wanted = valueLength < size ? valueLength : size - 1;
  memcpy(buffer, value, wanted);
  buffer[wanted] = '\0';
  return true;
}

static bool PutRecord(const char* text, SideOutput output, void* context) {
  const DWORD length = static_cast<DWORD>(strlen(text)) + 1;
  char lengthBytes[kSideLengthSize];
  for (DWORD i = 0; i < kSideLengthSize; ++i) {
    lengthBytes[i] = static_cast<char>(length >> (i * kBitsPerByte) & kByteMask);
  }
  return output(lengthBytes, kSideLengthSize, context) && output(text, length, context);
}

// Bytes [from, to) of the old file, as the source gives them; nothing when the run is empty.
static bool PutRun(const SideSource& old, DWORD from, DWORD to, SideOutput output,
                   void* context) {
  while (from < to) {
    const char* bytes = nullptr;
    DWORD got = 0;
    if (!old.see(old.context, from, 1, to - from, &bytes, &got) || !output(bytes, got, context)) {
      return false;
    }
    from += got;
  }
  return true;
}

// The most of a key that any change compares: the match, and for a whole key its NUL.
static DWORD ComparedKeyLength(const SideChange* changes, int count) {
  DWORD longest = 0;
  for (int i = 0; i < count; ++i) {
    const DWORD length = static_cast<DWORD>(strlen(changes[i].match)) + (changes[i].wholeKey ? 1 : 0);
    if (length > longest) {
      longest = length;
    }
  }
  return longest;
}

// Whether one of the changes replaces or removes this pair, into *changed; false when the key
// could not be read. Only the key's head that a change compares is read.
static bool IsChanged(const SideSource& old, const SidePair& pair, const SideChange* changes,
                      int count, DWORD compared, bool* changed) {
  *changed = false;
  const DWORD seen = pair.keyLength < compared ? pair.keyLength : compared;
  const char* key = "";
  if (seen > 0 && !SeeExactly(old, pair.keyAt, seen, &key)) {
    return false;
  }
  for (int i = 0; i < count && !*changed; ++i) {
    const SideChange& change = changes[i];
    const DWORD length = static_cast<DWORD>(strlen(change.match));
    *changed = change.wholeKey
                   ? pair.keyLength == length + 1 && memcmp(key, change.match, length + 1) == 0
                   : pair.keyLength >= length && memcmp(key, change.match, length) == 0;
  }
  return true;
}

bool ComposeSideFileFrom(const SideSource& old, const SideChange* changes, int count,
                         SideOutput output, void* context, bool* dropsUnread) {
  // Each kept pair goes out as soon as it is found whole, so that a window onto the file
  // reads each byte once, in order.
  const DWORD compared = ComparedKeyLength(changes, count);
  DWORD at = 0;
  SidePair pair;
  SidePairStatus status;
  while ((status = NextSourcePair(old, &at, &pair)) == kSidePair) {
    bool changed = false;
    if (!IsChanged(old, pair, changes, count, compared, &changed) ||
        (!changed && !PutRun(old, pair.start, pair.end, output, context))) {
      return false;
    }
  }
  if (status == kSideUnread) {
    return false;
  }
  *dropsUnread = status == kSideDamaged || (status == kSideEnd && at < old.size);
  for (int i = 0; i < count; ++i) {
    const SideChange& change = changes[i];
    if (change.wholeKey && change.value != nullptr && change.value[0] != '\0' &&
        !(PutRecord(change.match, output, context) && PutRecord(change.value, output, context))) {
      return false;
    }
  }
  return PutRecord(kSideTerminator, output, context);
}

bool ComposeSideFile(const SideSpan& old, const SideChange* changes, int count,
                     SideOutput output, void* context, bool* dropsUnread) {
  return ComposeSideFileFrom(SpanSource(&old), changes, count, output, context, dropsUnread);
}
