// Page texts through the settings file and the text side file: reading with the settings
// file first, writing by a complete copy that replaces the side file atomically, and
// bringing back a side file an interrupted save left only as its temporary file. A damaged
// side file is set aside whole, under a name of its own, before the first save that would
// leave part of it out.
//   ReadProfileText, WriteSideText, WriteSideTextAfterCopy, RecoverSideFile, CanStoreTexts
#include "store/store.h"
#include "store/read_snapshot.h"
#include "store/side_records.h"

#include <string.h>

static const DWORD kSideKeySize = MAX_PATH;
// Read cache of a lookup, on the stack; a save takes its two halves of a global block.
static const DWORD kReadCacheSize = 4096;
static const DWORD kCopyHalfSize = 8192;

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

// The file a read takes the page texts from: the side file, or, while a save that could not
// put its new side file in place has left the store only as its temporary file, that file.
// False when the store exists but cannot be read; true and no open file when there is none.
static bool OpenStoreForReading(const char* sidePath, const char* tempPath, SideReader* reader,
                                char* cache, DWORD cacheSize) {
  if (OpenSideReader(sidePath, reader, cache, cacheSize)) {
    return true;
  }
  if (!IsMissingFile(sidePath)) {
    return false;
  }
  return OpenSideReader(tempPath, reader, cache, cacheSize) || IsMissingFile(tempPath);
}

bool ReadProfileText(const char* section, const char* key, char* buffer, DWORD size,
                     const char* settingsFile) {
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
  char cache[kReadCacheSize];
  SideReader reader;
  const bool held = OpenHeldSideReader(sidePath, tempPath, &reader);
  const char* value = nullptr;
  DWORD valueLength = 0;
  bool found = false;
  if (held && FindHeldSideValue(sidePath, tempPath, sideKey, &value, &valueLength, &found)) {
    if (found) {
      // A value longer than the buffer is cut to fit, as below.
      DWORD wanted = valueLength < size ? valueLength : size - 1;
      memcpy(buffer, value, wanted);
      buffer[wanted] = '\0';
    }
    return true;
  }
  if (!held && !OpenStoreForReading(sidePath, tempPath, &reader, cache, sizeof cache)) {
    return false;
  }
  if (!held && reader.file == HFILE_ERROR) {
    return true;   // nothing stored yet
  }
  SidePair pair;
  SidePairStatus status;
  while ((status = NextSidePair(&reader, &pair)) == kSidePair) {
    if (IsSideKey(pair, sideKey)) {
      // A value longer than the buffer is cut to fit; the page reads grow the buffers
      // until nothing is cut.
      DWORD wanted = pair.valueLength < size ? pair.valueLength : size - 1;
      if (ReadSideBytes(&reader, buffer, wanted)) {
        buffer[wanted] = '\0';
      } else {
        buffer[0] = '\0';
      }
      break;
    }
    if (!SkipSideBytes(&reader, pair.valueLength)) {
      break;
    }
  }
  bool known = !reader.failed && status != kSideUnreadable;
  CloseSideReader(&reader);
  return known;
}

// ---- writing --------------------------------------------------------------------------

// Output gathers in a buffer so that small records do not cost a system call each.
struct SideWriter {
  HFILE file;
  char* buffer;
  DWORD size;
  DWORD used;
};

static bool FlushWriter(SideWriter* writer) {
  // A zero-byte _lwrite would cut the file, so an empty buffer is not written at all.
  if (writer->used == 0) {
    return true;
  }
  bool written = _lwrite(writer->file, writer->buffer, writer->used) == writer->used;
  writer->used = 0;
  return written;
}

static bool Put(SideWriter* writer, const void* bytes, DWORD count) {
  const char* source = static_cast<const char*>(bytes);
  while (count > 0) {
    if (writer->used == writer->size && !FlushWriter(writer)) {
      return false;
    }
    DWORD room = writer->size - writer->used;
    DWORD piece = count < room ? count : room;
    memcpy(writer->buffer + writer->used, source, piece);
    writer->used += piece;
    source += piece;
    count -= piece;
  }
  return true;
}

static bool PutLength(SideWriter* writer, DWORD length) {
  unsigned char bytes[kSideLengthSize];
  for (DWORD i = 0; i < kSideLengthSize; ++i) {
    bytes[i] = (unsigned char)(length >> (i * kBitsPerByte) & kByteMask);
  }
  return Put(writer, bytes, sizeof bytes);
}

static bool PutRecord(SideWriter* writer, const char* text) {
  DWORD length = (DWORD)strlen(text) + 1;
  return PutLength(writer, length) && Put(writer, text, length);
}

// Records of any length pass through the output buffer piece by piece.
static bool CopyBytes(SideReader* reader, SideWriter* writer, DWORD count) {
  while (count > 0) {
    if (writer->used == writer->size && !FlushWriter(writer)) {
      return false;
    }
    DWORD room = writer->size - writer->used;
    DWORD piece = count < room ? count : room;
    if (!ReadSideBytes(reader, writer->buffer + writer->used, piece)) {
      return false;
    }
    writer->used += piece;
    count -= piece;
  }
  return true;
}

static bool CopyPair(SideReader* reader, SideWriter* writer, const SidePair& pair) {
  if (!PutLength(writer, pair.keyLength)) {
    return false;
  }
  if (pair.keyLength <= pair.keyHeadLength) {
    if (!Put(writer, pair.keyHead, pair.keyLength)) {
      return false;
    }
  } else {
    DWORD valueStart = reader->position;
    if (!SeekSide(reader, pair.keyOffset) || !CopyBytes(reader, writer, pair.keyLength) ||
        !SeekSide(reader, valueStart)) {
      return false;
    }
  }
  return PutLength(writer, pair.valueLength) && CopyBytes(reader, writer, pair.valueLength);
}

// Copies every complete pair that the write does not replace. A damaged tail ends the copy
// as a terminator would; the pairs before it are kept, and *dropsUnread tells that bytes of
// the old file (a damaged record, anything after the terminator) did not come across.
static bool CopyKeptPairs(SideReader* reader, SideWriter* writer, const char* match,
                          bool wholeKey, bool* dropsUnread) {
  SidePair pair;
  SidePairStatus status;
  while ((status = NextSidePair(reader, &pair)) == kSidePair) {
    bool dropped = wholeKey ? IsSideKey(pair, match) : HasSidePrefix(pair, match);
    if (dropped) {
      if (!SkipSideBytes(reader, pair.valueLength)) {
        return false;
      }
    } else if (!CopyPair(reader, writer, pair)) {
      return false;
    }
  }
  // What could not be read is not damaged: it must not be left out as if it were.
  if (status == kSideUnreadable) {
    return false;
  }
  *dropsUnread = status == kSideDamaged || (status == kSideEnd && reader->position < reader->size);
  return true;
}

// Opens the side file a write copies from. A side file that exists but cannot be read must
// not be replaced by one without it. A temporary file without a side file is the only copy
// of the store, left by a save whose new side file could not be put in place: it comes
// back first, never to be overwritten. *hasSideFile tells whether there is a file to copy.
static bool OpenStoreForWriting(const char* sidePath, const char* tempPath, SideReader* reader,
                                char* cache, DWORD cacheSize, bool* hasSideFile) {
  *hasSideFile = OpenSideReader(sidePath, reader, cache, cacheSize);
  if (*hasSideFile) {
    return true;
  }
  if (!IsMissingFile(sidePath)) {
    return false;
  }
  DWORD tempAttributes = GetFileAttributesA(tempPath);
  if (tempAttributes == INVALID_FILE_ATTRIBUTES) {
    return LastErrorSaysMissing();
  }
  if ((tempAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !MoveFileExA(tempPath, sidePath, MOVEFILE_WRITE_THROUGH)) {
    return false;
  }
  *hasSideFile = OpenSideReader(sidePath, reader, cache, cacheSize);
  return *hasSideFile;
}

// Writes the whole new side file into the temporary file and flushes it. Every file and
// the block are released on every path; false means the temporary file must not replace
// anything. *dropsUnread, which the caller clears, is set when old bytes were left out.
static bool WriteTemporaryFile(const char* sidePath, const char* tempPath, const char* match,
                               bool wholeKey, const char* value, bool* dropsUnread) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * kCopyHalfSize);
  char* scratch = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (scratch == nullptr) {
    if (block != nullptr) {
      GlobalFree(block);
    }
    return false;
  }
  SideReader reader;
  bool hasSideFile = false;
  bool written = OpenStoreForWriting(sidePath, tempPath, &reader, scratch, kCopyHalfSize,
                                     &hasSideFile);
  SideWriter writer = {HFILE_ERROR, scratch + kCopyHalfSize, kCopyHalfSize, 0};
  if (written) {
    writer.file = _lcreat(tempPath, 0);
    written = writer.file != HFILE_ERROR;
  }
  if (written && hasSideFile) {
    written = CopyKeptPairs(&reader, &writer, match, wholeKey, dropsUnread);
  }
  CloseSideReader(&reader);
  if (written && value != nullptr && value[0] != '\0') {
    written = PutRecord(&writer, match) && PutRecord(&writer, value);
  }
  written = written && PutRecord(&writer, kSideTerminator) && FlushWriter(&writer);
  if (writer.file != HFILE_ERROR) {
    written = written && FlushFileHandle(writer.file);
    if (_lclose(writer.file) == HFILE_ERROR) {
      written = false;
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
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

static bool WriteSideTextOnce(const char* section, const char* key, const char* value,
                   const char* settingsFile) {
  DropReadSnapshot();
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char match[kSideKeySize];
  if (section == nullptr || !BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !FormSideKey(section, key, match)) {
    return false;
  }
  bool wholeKey = key != nullptr;
  bool dropsUnread = false;
  if (!WriteTemporaryFile(sidePath, tempPath, match, wholeKey, wholeKey ? value : nullptr,
                          &dropsUnread)) {
    DeleteFileA(tempPath);
    return false;
  }
  if (!ReplaceSideFile(sidePath, tempPath, dropsUnread)) {
    return false;
  }
  // Only now that the side file holds the new state may the settings file's copy go: a
  // failure before this point leaves the old text readable from one file or the other.
  return WriteSettingsValue(settingsFile, section, key, nullptr) != FALSE;
}

bool WriteSideTextAfterCopy(const char* section, const char* key, const char* value,
                            const char* settingsFile) {
  if (WriteSideTextOnce(section, key, value, settingsFile)) {
    return true;
  }
  // The day's copy, made just before, may have taken the room this write needed: a save
  // never fails because of the copy.
  return DropTodaysBackup(settingsFile) && WriteSideTextOnce(section, key, value, settingsFile);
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
