// The text side file's format: paths, the file's bytes read whole, and the one walker of its
// records, which checks every length against the bytes left before trusting it; the new file
// a write makes is composed from the old one's bytes.
//   BuildSettingsFilePath, BuildSideFilePaths, BuildDamagedCopyPath, FileNamePart,
//   IsMissingFile, LastErrorSaysMissing,
//   LoadSideFile, ReleaseSideFile, LoadStoreForReading, OpenStoreForReading,
//   CloseStoreForReading, OpenSideFile, SpanSource, WindowSource, NextSourcePair,
//   NextSidePair, IsSideKey, HasSidePrefix, FindSideValue, ReadSideValue, ComposeSideFile,
//   ComposeSideFileFrom, kSideTerminator
//   LargestSideNeed                                            (buffer_fit.cpp)
#pragma once
#include "platform/kernel32.h"

extern const char kSideTerminator[];   // "[End]"
const DWORD kSideLengthSize = 4;   // little-endian, unsigned
const DWORD kBitsPerByte = 8;
const DWORD kByteMask = 0xFF;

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

// A side file's bytes.
struct SideSpan {
  const char* bytes;
  DWORD size;
};

// A side file read whole. A small one needs no block, so that a short store reads even when
// memory has run out.
const DWORD kSmallSideFileSize = 4096;
struct SideFile {
  SideSpan span;
  HGLOBAL block;
  char small[kSmallSideFileSize];
};
enum SideLoad { kSideLoaded, kSideMissing, kSideUnreadable };
// kSideMissing only when the file is known not to exist; kSideUnreadable when it exists but
// could not be opened or read whole, or no memory could hold it. Only kSideLoaded needs a
// ReleaseSideFile.
SideLoad LoadSideFile(const char* path, SideFile* file);
// The side file opened for reading, with its size; only kSideLoaded leaves *handle open.
SideLoad OpenSideFile(const char* path, HFILE* handle, DWORD* size);
void ReleaseSideFile(SideFile* file);
// The store a read takes the page texts from: the side file, or, while a save that could not
// put its new side file in place has left the store only as its temporary file, that file.
// kSideMissing when there is neither.
SideLoad LoadStoreForReading(const char* sidePath, const char* tempPath, SideFile* file);

// A read's view of that store: the read snapshot's copy while one is held for the settings
// file, else a load of its own. `span` is valid when the open gave kSideLoaded, until
// CloseStoreForReading, which every open needs whatever it gave.
struct StoreReading {
  const SideSpan* span;
  bool isOwnLoad;
  SideFile own;
};
SideLoad OpenStoreForReading(const char* settingsFile, const char* sidePath,
                             const char* tempPath, StoreReading* reading);
void CloseStoreForReading(StoreReading* reading);

// Where a walk takes a side file's bytes from: all of them in memory, or a window onto the
// file that is read as the walk moves on, so that a rewrite of a long store need not hold it
// whole. `see` points *bytes at no fewer than `least` and no more than `most` of the bytes
// from `at` (the caller keeps at + least within size, least at least 1) and tells how many
// in *got; false when they could not be read. The bytes stay valid until the next call.
struct SideSource {
  DWORD size;
  bool (*see)(void* context, DWORD at, DWORD least, DWORD most, const char** bytes, DWORD* got);
  void* context;
};
// A source over span, which must outlive it.
SideSource SpanSource(const SideSpan* span);
// A window of `capacity` bytes onto a file of `size` bytes that readAt reads from (exactly
// count bytes at `at`, or false). The capacity must hold the longest key a walk compares
// (kSideWindowLeast).
struct SideWindow {
  bool (*readAt)(void* context, DWORD at, char* into, DWORD count);
  void* context;
  DWORD size;
  char* buffer;
  DWORD capacity;
  DWORD start;    // what the buffer holds: [start, start + length) of the file
  DWORD length;
};
const DWORD kSideWindowLeast = MAX_PATH;
SideSource WindowSource(SideWindow* window);

enum SidePairStatus {
  kSidePair,         // a whole pair
  kSideEnd,          // the "[End]" record; *at is past it
  kSideEndOfFile,    // the bytes end before a terminator (damaged), at a record boundary
  kSideDamaged,      // a record is cut short or its length runs past the end of the bytes
  kSideUnread,       // the source could not read the bytes (a file's, never a span's)
};

// Where one pair lies: [start, end) holds both records, their lengths included.
struct SidePair {
  DWORD start;
  DWORD keyAt;         // the key record's text
  DWORD keyLength;     // as stored, NUL included
  DWORD valueAt;
  DWORD valueLength;   // as stored, NUL included
  DWORD end;
};

// The pair whose key record starts at *at; on kSidePair and kSideEnd *at moves past it.
SidePairStatus NextSourcePair(const SideSource& side, DWORD* at, SidePair* pair);
SidePairStatus NextSidePair(const SideSpan& side, DWORD* at, SidePair* pair);
// Whole key, byte for byte, and key beginning with prefix.
bool IsSideKey(const SideSpan& side, const SidePair& pair, const char* sideKey);
bool HasSidePrefix(const SideSpan& side, const SidePair& pair, const char* prefix);
// The value of the first whole pair whose key is sideKey, as stored (NUL included when the
// file holds it): false when no pair before the end or the first damaged record has it.
bool FindSideValue(const SideSpan& side, const char* sideKey, const char** value,
                   DWORD* valueLength);
// That value into buffer (size > 0), terminated and cut to fit, as a page read takes it; the
// empty string and false when there is none.
bool ReadSideValue(const SideSpan& side, const char* sideKey, char* buffer, DWORD size);

// Takes the next bytes of the new side file; false when they could not be kept.
typedef bool (*SideOutput)(const char* bytes, DWORD count, void* context);
// One pair a write replaces or removes: with wholeKey the pair whose key is `match`, which
// `value` then replaces (an empty or no value removes it); without, every pair whose key
// begins with `match` (a section's removal).
struct SideChange {
  const char* match;
  bool wholeKey;
  const char* value;
};
// The new side file a write makes of `old`: every whole pair no change names, in order, then
// the new pair of each change that has a non-empty value, in the changes' order, then the
// terminator. A damaged tail ends the old pairs as a terminator would; *dropsUnread tells
// that bytes of the old file (a damaged record, anything after the terminator) were left
// out. False when output refused bytes or the source could not read them. Each change's
// match is shorter than kSideWindowLeast.
bool ComposeSideFileFrom(const SideSource& old, const SideChange* changes, int count,
                         SideOutput output, void* context, bool* dropsUnread);
bool ComposeSideFile(const SideSpan& old, const SideChange* changes, int count,
                     SideOutput output, void* context, bool* dropsUnread);

// The buffer size the largest value of the whole pairs of `side` needs, with its edit form
// and the slack; 0 when there is none.
DWORD LargestSideNeed(const SideSpan& side);
