// Start-up and note creation read dozens of settings keys; a snapshot held around them reads
// each settings section once and answers the rest from memory. What could not be read whole
// (no memory, a section beyond any sensible size) is simply not held: those reads go to the
// file one by one, as without a snapshot. The side file is held too, read whole on first
// use: start-up reads some fifty page texts and Unicode records from it, and with pages of
// megabytes each read of the whole file costs far more than holding it once.
//   BeginReadSnapshot, EndReadSnapshot, DropReadSnapshot, FindHeldSettingsValue, FindHeldSection,
//   FindHeldStore, ResetStoreState
#include "store/read_snapshot.h"
#include "store/store.h"

#include <string.h>

static const DWORD kFirstSectionRead = 4096;
// A section beyond this is read key by key; no buffer the page size allows could hold it.
static const DWORD kLargestSectionRead = 4 * kMaximumPageSize;
// What GetPrivateProfileSectionA reports when it had to cut the section: two less than the
// buffer, which a section that just fits would report too.
static const DWORD kCutSectionMargin = 2;
// The list's end made sure of, whatever the call left there: the empty string after the
// last entry, and one more NUL.
static const DWORD kListEndBytes = 2;

// No section index grows beyond this many bytes; a section that would need one is read key
// by key.
static const DWORD kLargestSectionIndex = 4 * kMaximumPageSize;

struct HeldSection {
  char name[kTitleSize];   // as the readers spell it
  HGLOBAL block;
  char* entries;
  char noEntries[kListEndBytes];   // the list of a section without entries, needing no block
  HGLOBAL indexBlock;
  SectionEntry* index;
  DWORD count;
};

// The side file as the reads found it: loaded, or known to be missing.
struct HeldStore {
  bool isHeld;
  SideLoad load;
  SideFile file;
};

struct ReadSnapshot {
  int holds;
  char settingsFile[MAX_PATH];
  HeldSection sections[kNoteSectionCount];
  HeldSection* lastSection;   // asked for last: reads come a section at a time
  HeldStore store;
};

static ReadSnapshot sSnapshot;

void BeginReadSnapshot(const char* settingsFile) {
  if (sSnapshot.holds++ > 0) {
    return;
  }
  sSnapshot.settingsFile[0] = '\0';
  if (settingsFile != nullptr && strlen(settingsFile) < sizeof sSnapshot.settingsFile) {
    strcpy(sSnapshot.settingsFile, settingsFile);
  }
}

void DropReadSnapshot() {
  for (HeldSection& section : sSnapshot.sections) {
    ReleaseLockedBlock(&section.block);
    section.entries = nullptr;
    section.name[0] = '\0';
    ReleaseLockedBlock(&section.indexBlock);
    section.index = nullptr;
    section.count = 0;
  }
  sSnapshot.lastSection = nullptr;
  if (sSnapshot.store.isHeld && sSnapshot.store.load == kSideLoaded) {
    ReleaseSideFile(&sSnapshot.store.file);
  }
  sSnapshot.store.isHeld = false;
}

void EndReadSnapshot() {
  if (sSnapshot.holds == 0 || --sSnapshot.holds > 0) {
    return;
  }
  DropReadSnapshot();
}

static bool IsHeldFor(const char* settingsFile) {
  return sSnapshot.holds > 0 && settingsFile != nullptr && sSnapshot.settingsFile[0] != '\0' &&
         strcmp(settingsFile, sSnapshot.settingsFile) == 0;
}

// Holds the entries with their index; false, holding nothing, when no block for the index
// can be had: the section's reads then go to the file.
static bool HoldSection(const char* name, HGLOBAL block, char* entries, DWORD length,
                        HeldSection* section) {
  entries[length] = '\0';
  entries[length + 1] = '\0';
  const DWORD count = CountSectionEntries(entries);
  HGLOBAL indexBlock = nullptr;
  SectionEntry* index = nullptr;
  if (count > 0) {
    const unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(SectionEntry);
    index = bytes <= kLargestSectionIndex
                ? reinterpret_cast<SectionEntry*>(
                      AllocateLockedBlock(static_cast<DWORD>(bytes), &indexBlock))
                : nullptr;
    if (index == nullptr) {
      ReleaseLockedBlock(&block);
      return false;
    }
    IndexSectionEntries(entries, index);
  }
  strcpy(section->name, name);
  section->block = block;
  section->entries = entries;
  section->indexBlock = indexBlock;
  section->index = index;
  section->count = count;
  return true;
}

// The whole section in one call, the buffer doubling until the answer is shorter than a cut
// one would be. Most sections fit the first buffer, on the stack, and are kept in a block
// of just their size.
static bool ReadWholeSection(const char* name, HeldSection* section) {
  char first[kFirstSectionRead];
  DWORD length = GetPrivateProfileSectionA(name, first, sizeof first, sSnapshot.settingsFile);
  if (length == 0) {
    return HoldSection(name, nullptr, section->noEntries, 0, section);
  }
  if (length < sizeof first - kCutSectionMargin) {
    HGLOBAL block = nullptr;
    char* entries = AllocateLockedBlock(length + kListEndBytes, &block);
    if (entries == nullptr) {
      return false;
    }
    memcpy(entries, first, length);
    return HoldSection(name, block, entries, length, section);
  }
  for (DWORD size = 2 * kFirstSectionRead; size <= kLargestSectionRead; size *= 2) {
    HGLOBAL block = nullptr;
    char* entries = AllocateLockedBlock(size, &block);
    if (entries == nullptr) {
      return false;
    }
    length = GetPrivateProfileSectionA(name, entries, size, sSnapshot.settingsFile);
    if (length < size - kCutSectionMargin) {
      return HoldSection(name, block, entries, length, section);
    }
    ReleaseLockedBlock(&block);
  }
  return false;
}

static const HeldSection* HeldSectionNamed(const char* name) {
  HeldSection* last = sSnapshot.lastSection;
  if (last != nullptr && last->entries != nullptr && strcmp(last->name, name) == 0) {
    return last;
  }
  if (strlen(name) >= kTitleSize) {
    return nullptr;
  }
  HeldSection* free = nullptr;
  for (HeldSection& section : sSnapshot.sections) {
    if (section.entries != nullptr && strcmp(section.name, name) == 0) {
      sSnapshot.lastSection = &section;
      return &section;
    }
    if (section.entries == nullptr && free == nullptr) {
      free = &section;
    }
  }
  if (free == nullptr || !ReadWholeSection(name, free)) {
    return nullptr;
  }
  sSnapshot.lastSection = free;
  return free;
}

bool FindHeldSection(const char* settingsFile, const char* section, SectionEntries* entries) {
  if (!IsHeldFor(settingsFile) || section == nullptr) {
    return false;
  }
  const HeldSection* held = HeldSectionNamed(section);
  if (held == nullptr) {
    return false;
  }
  entries->text = held->entries;
  entries->index = held->index;
  entries->count = held->count;
  return true;
}

bool FindHeldSettingsValue(const char* settingsFile, const char* section, const char* key,
                           char* buffer, DWORD size, DWORD* length) {
  SectionEntries entries;
  if (!IsSectionFindable(key) || buffer == nullptr || size == 0 ||
      !FindHeldSection(settingsFile, section, &entries)) {
    return false;
  }
  *length = FindSectionValue(entries, key, buffer, size);
  return true;
}

bool FindHeldStore(const char* settingsFile, const char* sidePath, const char* tempPath,
                   SideLoad* load, const SideSpan** span) {
  if (!IsHeldFor(settingsFile)) {
    return false;
  }
  HeldStore& store = sSnapshot.store;
  if (!store.isHeld) {
    store.load = LoadStoreForReading(sidePath, tempPath, &store.file);
    store.isHeld = store.load != kSideUnreadable;
  }
  *load = store.isHeld ? store.load : kSideUnreadable;
  *span = &store.file.span;
  return true;
}

void ResetStoreState() {
  FinishSideRewrite();
  DropReadSnapshot();
  sSnapshot.holds = 0;
  sSnapshot.settingsFile[0] = '\0';
  FreeTextBuffers();
  gPageSize = kDefaultPageSize;
  strcpy(gSettingsFileName, kDefaultSettingsFileName);
}
