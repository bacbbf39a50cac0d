// Start-up and note creation read dozens of settings keys and every page; a snapshot held
// around them reads each settings section and the side file once and answers the rest from
// memory. What could not be read whole (no memory, a section beyond any sensible size) is
// simply not held: those reads go to the files one by one, as without a snapshot.
//   BeginReadSnapshot, EndReadSnapshot, DropReadSnapshot, FindHeldSettingsValue, FindHeldSection,
//   OpenHeldSideReader, ListHeldSidePairs, FindHeldSideValue, ResetStoreState
#include "store/read_snapshot.h"
#include "store/store.h"

#include <string.h>

static const DWORD kFirstSectionRead = 4096;
// A section beyond this is read key by key; no buffer the page size allows could hold it.
static const DWORD kLargestSectionRead = 4 * kMaximumPageSize;
// What GetPrivateProfileSectionA reports when it had to cut the section: two less than the
// buffer, which a section that just fits would report too.
static const DWORD kCutSectionMargin = 2;
// No pair list grows beyond this many bytes; a side file that would need one is read
// record by record.
static const DWORD kLargestPairList = 4 * kMaximumPageSize;
// The pairs listed on the stack before the list needs a block of its own.
static const DWORD kFirstPairList = 64;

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

enum PairListState { kPairsNotListed, kPairsListed, kPairsUnlisted };

struct ReadSnapshot {
  int holds;
  char settingsFile[MAX_PATH];
  HeldSection sections[kNoteSectionCount];
  HeldSection* lastSection;   // asked for last: reads come a section at a time
  char sidePath[MAX_PATH];
  HGLOBAL sideBlock;
  char* sideBytes;   // the whole side file and one spare byte; null until read
  DWORD sideSize;
  // The side file's pairs in file order, listed on the first key looked up, so that each
  // page read passes over a short list rather than over the records; kPairsUnlisted when
  // the list could not be had, and the reads scan the records instead.
  PairListState pairState;
  HGLOBAL pairBlock;
  HeldPair* pairs;
  DWORD pairCount;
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
  ReleaseLockedBlock(&sSnapshot.sideBlock);
  sSnapshot.sideBytes = nullptr;
  sSnapshot.sideSize = 0;
  sSnapshot.sidePath[0] = '\0';
  ReleaseLockedBlock(&sSnapshot.pairBlock);
  sSnapshot.pairs = nullptr;
  sSnapshot.pairCount = 0;
  sSnapshot.pairState = kPairsNotListed;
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

// The whole side file in one read. A store that does not exist at all reads as empty, as a
// read of it would find nothing. One that cannot be opened or read whole, or that stands only
// as the temporary file a failed save left, is not held: those reads go to the files and
// their own rules.
static bool ReadWholeSideFile(const char* sidePath, const char* tempPath) {
  if (strlen(sidePath) >= sizeof sSnapshot.sidePath) {
    return false;
  }
  HFILE file = _lopen(sidePath, OF_READ);
  if (file == HFILE_ERROR && (!IsMissingFile(sidePath) || !IsMissingFile(tempPath))) {
    return false;
  }
  LONG end = file == HFILE_ERROR ? 0 : _llseek(file, 0, FILE_END);
  bool read = end >= 0;
  DWORD size = read ? static_cast<DWORD>(end) : 0;
  HGLOBAL block = nullptr;
  char* bytes = read ? AllocateLockedBlock(size + 1, &block) : nullptr;
  read = bytes != nullptr;
  if (read && file != HFILE_ERROR && size > 0) {
    read = _llseek(file, 0, FILE_BEGIN) == 0 && _lread(file, bytes, size) == size;
  }
  if (file != HFILE_ERROR) {
    _lclose(file);
  }
  if (!read) {
    ReleaseLockedBlock(&block);
    return false;
  }
  strcpy(sSnapshot.sidePath, sidePath);
  sSnapshot.sideBlock = block;
  sSnapshot.sideBytes = bytes;
  sSnapshot.sideSize = size;
  return true;
}

// A reader over the held copy. A cache one byte larger than the file holds all of it, so no
// read goes to the file.
static void OpenReaderOverHeldBytes(SideReader* reader) {
  reader->file = HFILE_ERROR;
  reader->size = sSnapshot.sideSize;
  reader->position = 0;
  reader->filePointer = 0;
  reader->cache = sSnapshot.sideBytes;
  reader->cacheSize = sSnapshot.sideSize + 1;
  reader->cacheStart = 0;
  reader->cacheLength = sSnapshot.sideSize;
  reader->failed = false;
}

// Whether the snapshot holds, or can now read, this store's side file.
static bool HoldsSideFile(const char* sidePath, const char* tempPath) {
  if (sSnapshot.holds == 0 || sidePath == nullptr) {
    return false;
  }
  if (sSnapshot.sideBytes != nullptr) {
    return strcmp(sSnapshot.sidePath, sidePath) == 0;
  }
  return ReadWholeSideFile(sidePath, tempPath);
}

bool OpenHeldSideReader(const char* sidePath, const char* tempPath, SideReader* reader) {
  if (!HoldsSideFile(sidePath, tempPath)) {
    return false;
  }
  OpenReaderOverHeldBytes(reader);
  return true;
}

// A list that outgrows its room moves to a block twice the size; false when none can be had.
static bool GrowPairList(HeldPair** pairs, DWORD count, DWORD* room, HGLOBAL* block) {
  const unsigned long long bytes = 2ULL * *room * sizeof(HeldPair);
  if (bytes > kLargestPairList) {
    return false;
  }
  HGLOBAL grownBlock = nullptr;
  HeldPair* grown = reinterpret_cast<HeldPair*>(
      AllocateLockedBlock(static_cast<DWORD>(bytes), &grownBlock));
  if (grown == nullptr) {
    return false;
  }
  memcpy(grown, *pairs, count * sizeof(HeldPair));
  ReleaseLockedBlock(block);
  *block = grownBlock;
  *pairs = grown;
  *room *= 2;
  return true;
}

// Walks the pairs a reader trusts, as a lookup would, in one pass. Most stores have few
// pairs: they are listed on the stack first and kept in a block of just their size.
static void ListHeldPairs() {
  sSnapshot.pairState = kPairsUnlisted;
  HeldPair first[kFirstPairList];
  HeldPair* pairs = first;
  DWORD room = kFirstPairList;
  HGLOBAL block = nullptr;
  DWORD count = 0;
  SideReader reader;
  OpenReaderOverHeldBytes(&reader);
  SidePair pair;
  while (NextSidePair(&reader, &pair) == kSidePair) {
    if (count == room && !GrowPairList(&pairs, count, &room, &block)) {
      ReleaseLockedBlock(&block);
      return;
    }
    HeldPair& held = pairs[count++];
    held.keyOffset = pair.keyOffset;
    held.keyLength = pair.keyLength;
    held.valueOffset = reader.position;
    held.valueLength = pair.valueLength;
    if (!SkipSideBytes(&reader, pair.valueLength)) {
      break;
    }
  }
  if (block == nullptr && count > 0) {
    pairs = reinterpret_cast<HeldPair*>(
        AllocateLockedBlock(static_cast<DWORD>(count * sizeof(HeldPair)), &block));
    if (pairs == nullptr) {
      return;
    }
    memcpy(pairs, first, count * sizeof(HeldPair));
  }
  sSnapshot.pairBlock = block;
  sSnapshot.pairs = count > 0 ? pairs : nullptr;
  sSnapshot.pairCount = count;
  sSnapshot.pairState = kPairsListed;
}

bool ListHeldSidePairs(const char* sidePath, const char* tempPath, const char** bytes,
                       const HeldPair** pairs, DWORD* count) {
  if (!HoldsSideFile(sidePath, tempPath)) {
    return false;
  }
  if (sSnapshot.pairState == kPairsNotListed) {
    ListHeldPairs();
  }
  if (sSnapshot.pairState != kPairsListed) {
    return false;
  }
  *bytes = sSnapshot.sideBytes;
  *pairs = sSnapshot.pairs;
  *count = sSnapshot.pairCount;
  return true;
}

bool FindHeldSideValue(const char* sidePath, const char* tempPath, const char* sideKey,
                       const char** value, DWORD* valueLength, bool* found) {
  const char* bytes = nullptr;
  const HeldPair* pairs = nullptr;
  DWORD count = 0;
  if (sideKey == nullptr || !ListHeldSidePairs(sidePath, tempPath, &bytes, &pairs, &count)) {
    return false;
  }
  // A key is matched whole, NUL included, and only when a reader keeps it whole in its head.
  const size_t length = strlen(sideKey) + 1;
  *found = false;
  if (length > kSideKeyHeadSize) {
    return true;
  }
  for (DWORD i = 0; i < count; ++i) {
    const HeldPair& pair = pairs[i];
    if (pair.keyLength == length && memcmp(bytes + pair.keyOffset, sideKey, length) == 0) {
      *value = bytes + pair.valueOffset;
      *valueLength = pair.valueLength;
      *found = true;
      return true;
    }
  }
  return true;
}

void ResetStoreState() {
  DropReadSnapshot();
  sSnapshot.holds = 0;
  sSnapshot.settingsFile[0] = '\0';
  FreeTextBuffers();
  gPageSize = kDefaultPageSize;
  strcpy(gSettingsFileName, kDefaultSettingsFileName);
}
