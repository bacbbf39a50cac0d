// The read snapshot's answers, for the store's own readers (the snapshot itself: store.h).
//   FindHeldSettingsValue, FindHeldSection, OpenHeldSideReader, ListHeldSidePairs,
//   FindHeldSideValue, HeldPair                                (read_snapshot.cpp)
#pragma once
#include "store/side_records.h"
#include "store/store.h"

// True when a snapshot is held for settingsFile and can answer this key: buffer and *length
// then hold exactly what GetPrivateProfileStringA with the default "" would give.
bool FindHeldSettingsValue(const char* settingsFile, const char* section, const char* key,
                           char* buffer, DWORD size, DWORD* length);
// A held section's entries and their index, for FindSectionValue and FindSectionText; read
// now if not yet. False when the snapshot cannot hold the section.
bool FindHeldSection(const char* settingsFile, const char* section, SectionEntries* entries);
// True when a snapshot is held: the reader then reads the side file's bytes as they were
// when first read (a store with neither the side file nor its temporary file reads as empty)
// without touching the file, and CloseSideReader has nothing to release. False for a store
// the snapshot cannot stand for; the caller then reads the files.
bool OpenHeldSideReader(const char* sidePath, const char* tempPath, SideReader* reader);

// Where one pair the readers trust lies in the held copy of the side file.
struct HeldPair {
  DWORD keyOffset;
  DWORD keyLength;     // as stored, NUL included
  DWORD valueOffset;
  DWORD valueLength;   // as stored, NUL included
};
// True when a snapshot is held and has listed the side file's pairs: every pair the reader
// OpenHeldSideReader gives would return, in file order, as spans of *bytes, the held copy.
// False when the snapshot cannot stand for this store or could not list its pairs; the
// caller then reads the records.
bool ListHeldSidePairs(const char* sidePath, const char* tempPath, const char** bytes,
                       const HeldPair** pairs, DWORD* count);
// The listed pairs' answer for one key, as a reader scanning the records would find it: the
// first pair whose key is sideKey, NUL included. True when the pairs are listed (as above);
// *found then tells whether there is such a pair, and *value and *valueLength give its
// value's bytes in the held copy (the stored NUL counted).
bool FindHeldSideValue(const char* sidePath, const char* tempPath, const char* sideKey,
                       const char** value, DWORD* valueLength, bool* found);
