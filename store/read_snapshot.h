// The read snapshot's answers, for the store's own readers (the snapshot itself: store.h).
//   FindHeldSettingsValue, FindHeldSection                      (read_snapshot.cpp)
#pragma once
#include "store/store.h"

// True when a snapshot is held for settingsFile and can answer this key: buffer and *length
// then hold exactly what GetPrivateProfileStringA with the default "" would give.
bool FindHeldSettingsValue(const char* settingsFile, const char* section, const char* key,
                           char* buffer, DWORD size, DWORD* length);
// A held section's entries and their index, for FindSectionValue and FindSectionText; read
// now if not yet. False when the snapshot cannot hold the section.
bool FindHeldSection(const char* settingsFile, const char* section, SectionEntries* entries);
