// Page texts through the settings file and the text side file: reading with the settings
// file first, writing by a complete copy that replaces the side file atomically, and
// bringing back a side file an interrupted save left only as its temporary file.
//   ReadProfileText, WriteSideText, RecoverSideFile
#include "store/store.h"
#include "store/side_records.h"

#include <stdio.h>
#include <string.h>

static const DWORD kSideKeySize = MAX_PATH;
static const DWORD kMinimumScratchSize = 512;

// "%s_%s" with a key, the section prefix "%s_" without one.
static bool FormSideKey(const char* section, const char* key, char* sideKey) {
  int length = key != nullptr ? snprintf(sideKey, kSideKeySize, "%s_%s", section, key)
                              : snprintf(sideKey, kSideKeySize, "%s_", section);
  return length > 0 && (DWORD)length < kSideKeySize;
}

void ReadProfileText(const char* section, const char* key, char* buffer, DWORD size,
                     const char* settingsFile) {
  if (buffer == nullptr || size == 0) {
    return;
  }
  buffer[0] = '\0';
  if (section == nullptr || key == nullptr) {
    return;
  }
  if (GetPrivateProfileStringA(section, key, "", buffer, size, settingsFile) != 0) {
    return;
  }
  buffer[0] = '\0';
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char sideKey[kSideKeySize];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !FormSideKey(section, key, sideKey)) {
    return;
  }
  SideReader reader;
  if (!OpenSideReader(sidePath, &reader)) {
    return;
  }
  SidePair pair;
  while (NextSidePair(&reader, &pair) == kSidePair) {
    if (IsSideKey(pair, sideKey)) {
      // A value longer than the buffer is cut to fit; start-up sizing of the buffers
      // keeps real files from needing it.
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
  CloseSideReader(&reader);
}

// ---- writing --------------------------------------------------------------------------

struct CopyState {
  SideReader* reader;
  HFILE target;
  char* scratch;
  DWORD scratchSize;
};

static bool WriteAll(HFILE target, const void* bytes, DWORD count) {
  // A zero-byte _lwrite would cut the file, so empty pieces are not written at all.
  if (count == 0) {
    return true;
  }
  return _lwrite(target, static_cast<const char*>(bytes), count) == count;
}

static bool WriteLength(HFILE target, DWORD length) {
  unsigned char bytes[kSideLengthSize] = {
      (unsigned char)(length & 0xFF), (unsigned char)((length >> 8) & 0xFF),
      (unsigned char)((length >> 16) & 0xFF), (unsigned char)((length >> 24) & 0xFF)};
  return WriteAll(target, bytes, sizeof bytes);
}

static bool WriteRecord(HFILE target, const char* text) {
  DWORD length = (DWORD)strlen(text) + 1;
  return WriteLength(target, length) && WriteAll(target, text, length);
}

// Records of any length pass through the scratch block piece by piece.
static bool CopyBytes(CopyState* state, DWORD count) {
  while (count > 0) {
    DWORD piece = count < state->scratchSize ? count : state->scratchSize;
    if (!ReadSideBytes(state->reader, state->scratch, piece) ||
        !WriteAll(state->target, state->scratch, piece)) {
      return false;
    }
    count -= piece;
  }
  return true;
}

static bool CopyPair(CopyState* state, const SidePair& pair) {
  if (!WriteLength(state->target, pair.keyLength)) {
    return false;
  }
  if (pair.keyLength <= pair.keyHeadLength) {
    if (!WriteAll(state->target, pair.keyHead, pair.keyLength)) {
      return false;
    }
  } else {
    DWORD valueStart = state->reader->position;
    if (!SeekSide(state->reader, pair.keyOffset) || !CopyBytes(state, pair.keyLength) ||
        !SeekSide(state->reader, valueStart)) {
      return false;
    }
  }
  return WriteLength(state->target, pair.valueLength) && CopyBytes(state, pair.valueLength);
}

// Copies every complete pair that the write does not replace. A damaged tail ends the copy
// as a terminator would; the pairs before it are kept.
static bool CopyKeptPairs(CopyState* state, const char* match, bool wholeKey) {
  SidePair pair;
  while (NextSidePair(state->reader, &pair) == kSidePair) {
    bool dropped = wholeKey ? IsSideKey(pair, match) : HasSidePrefix(pair, match);
    if (dropped) {
      if (!SkipSideBytes(state->reader, pair.valueLength)) {
        return false;
      }
    } else if (!CopyPair(state, pair)) {
      return false;
    }
  }
  return true;
}

// Writes the whole new side file into the temporary file and flushes it. The temporary
// file is closed on every path; false means it must not replace anything.
static bool WriteTemporaryFile(const char* sidePath, const char* tempPath, const char* match,
                               bool wholeKey, const char* value) {
  // A side file that exists but cannot be read must not be replaced by one without it.
  SideReader reader;
  bool hasSideFile = OpenSideReader(sidePath, &reader);
  if (!hasSideFile && GetFileAttributesA(sidePath) != INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  HFILE target = _lcreat(tempPath, 0);
  if (target == HFILE_ERROR) {
    CloseSideReader(&reader);
    return false;
  }
  bool written = true;
  if (hasSideFile) {
    DWORD scratchSize = gPageSize > kMinimumScratchSize ? gPageSize : kMinimumScratchSize;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, scratchSize);
    char* scratch = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (scratch == nullptr) {
      written = false;
    } else {
      CopyState state = {&reader, target, scratch, scratchSize};
      written = CopyKeptPairs(&state, match, wholeKey);
      GlobalUnlock(block);
    }
    if (block != nullptr) {
      GlobalFree(block);
    }
    CloseSideReader(&reader);
  }
  if (written && value != nullptr && value[0] != '\0') {
    written = WriteRecord(target, match) && WriteRecord(target, value);
  }
  written = written && WriteRecord(target, kSideTerminator) && FlushFileHandle(target);
  if (_lclose(target) == HFILE_ERROR) {
    written = false;
  }
  return written;
}

bool WriteSideText(const char* section, const char* key, const char* value,
                   const char* settingsFile) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char match[kSideKeySize];
  if (section == nullptr || !BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !FormSideKey(section, key, match)) {
    return false;
  }
  bool wholeKey = key != nullptr;
  if (!WriteTemporaryFile(sidePath, tempPath, match, wholeKey, wholeKey ? value : nullptr) ||
      !MoveFileExA(tempPath, sidePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(tempPath);
    return false;
  }
  // Only now that the side file holds the new state may the settings file's copy go: a
  // failure before this point leaves the old text readable from one file or the other.
  return WritePrivateProfileStringA(section, key, nullptr, settingsFile) != FALSE;
}

// ---- start-up recovery ----------------------------------------------------------------

static bool IsCompleteSideFile(const char* path) {
  SideReader reader;
  if (!OpenSideReader(path, &reader)) {
    return false;
  }
  SidePair pair;
  SidePairStatus status;
  while ((status = NextSidePair(&reader, &pair)) == kSidePair) {
    if (!SkipSideBytes(&reader, pair.valueLength)) {
      status = kSideDamaged;
      break;
    }
  }
  CloseSideReader(&reader);
  return status == kSideEnd;
}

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
  // Saves replace the side file atomically, so a temporary file beside a side file, or an
  // unfinished one, is never the only copy of anything.
  if (GetFileAttributesA(sidePath) != INVALID_FILE_ATTRIBUTES || !IsCompleteSideFile(tempPath)) {
    DeleteFileA(tempPath);
    return;
  }
  // Here it is the only copy: should the rename fail it stays where it is.
  MoveFileExA(tempPath, sidePath, MOVEFILE_WRITE_THROUGH);
}
