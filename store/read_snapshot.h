// The read snapshot's answers, for the store's own readers (the snapshot itself: store.h).
//   FindHeldSettingsValue, OpenHeldSideReader                 (read_snapshot.cpp)
#pragma once
#include "store/side_records.h"

// True when a snapshot is held for settingsFile and can answer this key: buffer and *length
// then hold exactly what GetPrivateProfileStringA with the default "" would give.
bool FindHeldSettingsValue(const char* settingsFile, const char* section, const char* key,
                           char* buffer, DWORD size, DWORD* length);
// True when a snapshot is held: the reader then reads the side file's bytes as they were
// when first read (a store with neither the side file nor its temporary file reads as empty)
// without touching the file, and CloseSideReader has nothing to release. False for a store
// the snapshot cannot stand for; the caller then reads the files.
bool OpenHeldSideReader(const char* sidePath, const char* tempPath, SideReader* reader);
