// The text side file's records as the store reads them: paths, and a reader that checks
// every length against the bytes left in the file before trusting it.
//   BuildSettingsFilePath, BuildSideFilePaths, BuildDamagedCopyPath, FileNamePart,
//   IsMissingFile, LastErrorSaysMissing,
//   OpenSideReader, CloseSideReader, NextSidePair, ReadSideBytes, SkipSideBytes, SeekSide,
//   IsSideKey, HasSidePrefix, kSideTerminator
#pragma once
#include "platform/kernel32.h"

extern const char kSideTerminator[];   // "[End]"
const DWORD kSideLengthSize = 4;   // little-endian, unsigned
const DWORD kBitsPerByte = 8;
const DWORD kByteMask = 0xFF;
// A key longer than this cannot equal any key the store builds, so only its head is kept.
const DWORD kSideKeyHeadSize = MAX_PATH + 1;

// The settings file's full path as the private-profile functions resolve the name (a
// MAX_PATH buffer); false when it would not fit.
bool BuildSettingsFilePath(const char* settingsFile, char* settingsPath);
// Side file and temporary file paths for a settings file name (MAX_PATH buffers each).
// False when a path would not fit or the name is too short to take the positional suffix.
bool BuildSideFilePaths(const char* settingsFile, char* sidePath, char* tempPath);
// The part of a path after its last folder separator ("\\", "/" or a drive's ":").
const char* FileNamePart(const char* path);

// Where damaged side files are set aside, a bounded series so that no copy ever replaces an
// earlier one: the side path with "BAD" in place of "DAT" for index 0, then "BA1" to "BA9".
// damagedPath is a MAX_PATH buffer.
const int kDamagedCopyCount = 10;
void BuildDamagedCopyPath(const char* sidePath, int index, char* damagedPath);

// True only when the file is known not to exist. A file that cannot be reached (a failing
// disk, no access) is not missing: nothing may be written as though it were not there.
bool IsMissingFile(const char* path);
// Whether the last failing file call failed because its file or folder does not exist.
bool LastErrorSaysMissing();

// Reads go through the caller's cache block, so a file of small records costs a few system
// calls rather than several per record; seeking within the file is free until the next read.
struct SideReader {
  HFILE file;
  DWORD size;          // length of the file
  DWORD position;      // offset of the next byte to read
  DWORD filePointer;   // where the file's own position stands
  char* cache;
  DWORD cacheSize;
  DWORD cacheStart;    // file offset of cache[0]
  DWORD cacheLength;   // bytes of the file held in the cache
  bool failed;         // a read or seek of the file itself failed: the rest is unknown
};

// False when the file does not exist or cannot be opened; reader->file is then HFILE_ERROR.
// The cache may be null (cacheSize 0): every read then goes to the file.
bool OpenSideReader(const char* path, SideReader* reader, char* cache, DWORD cacheSize);
void CloseSideReader(SideReader* reader);

enum SidePairStatus {
  kSidePair,         // a whole pair lies ahead; the reader stands at the value's first byte
  kSideEnd,          // the "[End]" record
  kSideEndOfFile,    // the file ends before a terminator (damaged), at a record boundary
  kSideDamaged,      // a record is cut short or its length runs past the end of the file
  kSideUnreadable,   // the file could not be read on: what follows is not known
};

struct SidePair {
  DWORD keyOffset;                 // offset of the key record's text
  DWORD keyLength;                 // as stored, NUL included
  char keyHead[kSideKeyHeadSize];  // the first bytes of the key record
  DWORD keyHeadLength;
  DWORD valueLength;               // as stored, NUL included
};

SidePairStatus NextSidePair(SideReader* reader, SidePair* pair);
bool ReadSideBytes(SideReader* reader, void* buffer, DWORD count);
bool SkipSideBytes(SideReader* reader, DWORD count);
bool SeekSide(SideReader* reader, DWORD position);

bool IsSideKey(const SidePair& pair, const char* sideKey);       // whole key, byte for byte
bool HasSidePrefix(const SidePair& pair, const char* prefix);    // key begins with prefix
