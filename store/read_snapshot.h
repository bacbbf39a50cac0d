// The read snapshot's answers, for the store's own readers (the snapshot itself: store.h).
//   FindHeldSettingsValue, FindHeldSection, FindHeldStore       (read_snapshot.cpp)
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
// The store's side file as reads take it (LoadStoreForReading of these paths), loaded on
// first use while a snapshot is held for settingsFile and kept until a write or the last
// release: true with *load and, when kSideLoaded, *span. A store that could not be read is
// not kept, so the next read tries again. False when no snapshot is held for the file.
bool FindHeldStore(const char* settingsFile, const char* sidePath, const char* tempPath,
                   SideLoad* load, const SideSpan** span);
