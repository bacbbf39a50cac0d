// The text side file's records, each length checked before it is trusted, read from the
// file's bytes, and the new file a write composes of them; the side file's, temporary file's
// and damaged copy's paths.
//   BuildSettingsFilePath, BuildSideFilePaths, BuildDamagedCopyPath, FileNamePart,
//   IsMissingFile, LastErrorSaysMissing,
//   LoadSideFile, ReleaseSideFile, LoadStoreForReading, OpenStoreForReading,
//   CloseStoreForReading, NextSidePair, IsSideKey, HasSidePrefix, FindSideValue,
//   ReadSideValue, ComposeSideFile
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

// Read in one call: a walk then passes over memory, and a lookup or a copy costs one system
// call for the whole file rather than several per record.
SideLoad LoadSideFile(const char* path, SideFile* file) {
  file->span.bytes = nullptr;
  file->span.size = 0;
  file->block = nullptr;
  HFILE handle = _lopen(path, OF_READ);
  if (handle == HFILE_ERROR) {
    return IsMissingFile(path) ? kSideMissing : kSideUnreadable;
  }
  LONG end = _llseek(handle, 0, FILE_END);
  char* bytes = nullptr;
  if (end >= 0) {
    const DWORD size = static_cast<DWORD>(end);
    bytes = size <= sizeof file->small ? file->small : AllocateLockedBlock(size, &file->block);
    if (bytes != nullptr && size > 0 &&
        (_llseek(handle, 0, FILE_BEGIN) != 0 || _lread(handle, bytes, size) != size)) {
      bytes = nullptr;
    }
  }
  _lclose(handle);
  if (bytes == nullptr) {
    ReleaseLockedBlock(&file->block);
    return kSideUnreadable;
  }
  file->span.bytes = bytes;
  file->span.size = static_cast<DWORD>(end);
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

// The record whose length starts at *at: false when the length or the bytes it counts run
// past the end. The subtraction never wraps: *at never passes the end.
static bool NextRecord(const SideSpan& side, DWORD* at, DWORD* textAt, DWORD* length) {
  if (side.size - *at < kSideLengthSize) {
    return false;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(side.bytes) + *at;
  DWORD value = 0;
  for (DWORD i = kSideLengthSize; i-- > 0;) {
    value = value << kBitsPerByte | bytes[i];
  }
  if (value > side.size - *at - kSideLengthSize) {
    return false;
  }
  *textAt = *at + kSideLengthSize;
  *length = value;
  *at = *textAt + value;
  return true;
}

SidePairStatus NextSidePair(const SideSpan& side, DWORD* at, SidePair* pair) {
  if (*at == side.size) {
    return kSideEndOfFile;
  }
  DWORD next = *at;
  pair->start = next;
  if (!NextRecord(side, &next, &pair->keyAt, &pair->keyLength)) {
    return kSideDamaged;
  }
  if (pair->keyLength == kTerminatorLength &&
      memcmp(side.bytes + pair->keyAt, kSideTerminator, kTerminatorLength) == 0) {
    *at = next;
    return kSideEnd;
  }
  // A key whose value is missing or runs past the end is not trusted either.
  if (!NextRecord(side, &next, &pair->valueAt, &pair->valueLength)) {
    return kSideDamaged;
  }
  pair->end = next;
  *at = next;
  return kSidePair;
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

// Bytes [from, to) of the old file; nothing when the run is empty.
static bool PutRun(const SideSpan& old, DWORD from, DWORD to, SideOutput output,
                   void* context) {
  return to <= from || output(old.bytes + from, to - from, context);
}

// Whether one of the changes replaces or removes this pair.
static bool IsChanged(const SideSpan& old, const SidePair& pair, const SideChange* changes,
                      int count) {
  for (int i = 0; i < count; ++i) {
    const SideChange& change = changes[i];
    if (change.wholeKey ? IsSideKey(old, pair, change.match)
                        : HasSidePrefix(old, pair, change.match)) {
      return true;
    }
  }
  return false;
}

bool ComposeSideFile(const SideSpan& old, const SideChange* changes, int count,
                     SideOutput output, void* context, bool* dropsUnread) {
  // The pairs between two dropped ones go out as one run of the old bytes.
  DWORD at = 0;
  DWORD runStart = 0;
  DWORD pairsEnd = 0;
  SidePair pair;
  SidePairStatus status;
  while ((status = NextSidePair(old, &at, &pair)) == kSidePair) {
    if (IsChanged(old, pair, changes, count)) {
      if (!PutRun(old, runStart, pair.start, output, context)) {
        return false;
      }
      runStart = pair.end;
    }
    pairsEnd = pair.end;
  }
  if (!PutRun(old, runStart, pairsEnd, output, context)) {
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
