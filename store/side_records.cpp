// Reading the text side file's records, each length checked before it is trusted, and
// forming the side file's, temporary file's and damaged copy's paths.
//   BuildSettingsFilePath, BuildSideFilePaths, BuildDamagedCopyPath, IsMissingFile,
//   LastErrorSaysMissing,
//   OpenSideReader, CloseSideReader, NextSidePair, ReadSideBytes, SkipSideBytes, SeekSide,
//   IsSideKey, HasSidePrefix
#include "store/side_records.h"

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

bool OpenSideReader(const char* path, SideReader* reader, char* cache, DWORD cacheSize) {
  reader->file = _lopen(path, OF_READ);
  reader->size = 0;
  reader->position = 0;
  reader->filePointer = 0;
  reader->cache = cache;
  reader->cacheSize = cache != nullptr ? cacheSize : 0;
  reader->cacheStart = 0;
  reader->cacheLength = 0;
  reader->failed = false;
  if (reader->file == HFILE_ERROR) {
    return false;
  }
  LONG end = _llseek(reader->file, 0, FILE_END);
  if (end < 0) {
    CloseSideReader(reader);
    return false;
  }
  reader->size = (DWORD)end;
  reader->filePointer = (DWORD)end;
  return true;
}

void CloseSideReader(SideReader* reader) {
  if (reader->file != HFILE_ERROR) {
    _lclose(reader->file);
    reader->file = HFILE_ERROR;
  }
}

static DWORD Remaining(const SideReader* reader) {
  return reader->size - reader->position;
}

// A failure here is the file's, not the data's: the reader remembers it, so that nobody
// takes what could not be read for a damaged or a finished file.
static bool ReadFileAt(SideReader* reader, DWORD offset, void* buffer, DWORD count) {
  if (reader->filePointer != offset) {
    if (_llseek(reader->file, (LONG)offset, FILE_BEGIN) != (LONG)offset) {
      reader->failed = true;
      return false;
    }
    reader->filePointer = offset;
  }
  if (_lread(reader->file, buffer, count) != count) {
    reader->failed = true;
    return false;
  }
  reader->filePointer += count;
  return true;
}

bool ReadSideBytes(SideReader* reader, void* buffer, DWORD count) {
  // After a failed read the file's position is unknown, and so is everything after it.
  if (reader->failed || count > Remaining(reader)) {
    return false;
  }
  // Most reads, a length or a key's head, lie wholly in the cache.
  const DWORD cacheOffset = reader->position - reader->cacheStart;
  if (reader->position >= reader->cacheStart && cacheOffset < reader->cacheLength &&
      count <= reader->cacheLength - cacheOffset) {
    memcpy(buffer, reader->cache + cacheOffset, count);
    reader->position += count;
    return true;
  }
  char* target = static_cast<char*>(buffer);
  while (count > 0) {
    DWORD cacheEnd = reader->cacheStart + reader->cacheLength;
    if (reader->position >= reader->cacheStart && reader->position < cacheEnd) {
      DWORD offset = reader->position - reader->cacheStart;
      DWORD piece = count < cacheEnd - reader->position ? count : cacheEnd - reader->position;
      memcpy(target, reader->cache + offset, piece);
      target += piece;
      reader->position += piece;
      count -= piece;
    } else if (count >= reader->cacheSize) {
      // Large pieces skip the cache; a copy loop sizes them to its own buffer.
      if (!ReadFileAt(reader, reader->position, target, count)) {
        return false;
      }
      reader->position += count;
      count = 0;
    } else {
      DWORD fill = Remaining(reader) < reader->cacheSize ? Remaining(reader) : reader->cacheSize;
      if (!ReadFileAt(reader, reader->position, reader->cache, fill)) {
        reader->cacheLength = 0;
        return false;
      }
      reader->cacheStart = reader->position;
      reader->cacheLength = fill;
    }
  }
  return true;
}

bool SeekSide(SideReader* reader, DWORD position) {
  if (position > reader->size) {
    return false;
  }
  reader->position = position;
  return true;
}

bool SkipSideBytes(SideReader* reader, DWORD count) {
  if (count > Remaining(reader)) {
    return false;
  }
  return SeekSide(reader, reader->position + count);
}

static bool ReadLength(SideReader* reader, DWORD* length) {
  unsigned char bytes[kSideLengthSize];
  if (!ReadSideBytes(reader, bytes, sizeof bytes)) {
    return false;
  }
  *length = 0;
  for (DWORD i = kSideLengthSize; i-- > 0;) {
    *length = *length << kBitsPerByte | bytes[i];
  }
  return true;
}

static SidePairStatus Stopped(const SideReader* reader) {
  return reader->failed ? kSideUnreadable : kSideDamaged;
}

SidePairStatus NextSidePair(SideReader* reader, SidePair* pair) {
  if (reader->failed) {
    return kSideUnreadable;
  }
  if (Remaining(reader) == 0) {
    return kSideEndOfFile;
  }
  if (!ReadLength(reader, &pair->keyLength) || pair->keyLength > Remaining(reader)) {
    return Stopped(reader);
  }
  pair->keyOffset = reader->position;
  pair->keyHeadLength =
      pair->keyLength < kSideKeyHeadSize ? pair->keyLength : kSideKeyHeadSize;
  if (!ReadSideBytes(reader, pair->keyHead, pair->keyHeadLength) ||
      !SkipSideBytes(reader, pair->keyLength - pair->keyHeadLength)) {
    return Stopped(reader);
  }
  if (pair->keyLength == kTerminatorLength &&
      memcmp(pair->keyHead, kSideTerminator, kTerminatorLength) == 0) {
    return kSideEnd;
  }
  // A key whose value is missing or runs past the end is not trusted either.
  if (!ReadLength(reader, &pair->valueLength) || pair->valueLength > Remaining(reader)) {
    return Stopped(reader);
  }
  return kSidePair;
}

bool IsSideKey(const SidePair& pair, const char* sideKey) {
  DWORD length = (DWORD)strlen(sideKey) + 1;
  return pair.keyLength == length && length <= pair.keyHeadLength &&
         memcmp(pair.keyHead, sideKey, length) == 0;
}

bool HasSidePrefix(const SidePair& pair, const char* prefix) {
  DWORD length = (DWORD)strlen(prefix);
  return length <= pair.keyHeadLength && memcmp(pair.keyHead, prefix, length) == 0;
}
