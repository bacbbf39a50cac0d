// Start-up sizing of the text buffers to what the store already holds, so that no stored
// page is cut when it is read or decoded.
//   FitTextBuffersToStore
#include "store/store.h"
#include "store/read_snapshot.h"
#include "store/side_records.h"

#include <stdlib.h>
#include <string.h>

static const DWORD kChunkSize = 4096;
// A settings line longer than this could not fit any buffer the page size allows.
static const DWORD kLongestSettingsRead = 2 * kMaximumPageSize;

// Room a stored text needs: its edit form (each mark doubles) plus the slack kept free by
// the capacity test; the stored form is never longer than that.
struct TextNeed {
  DWORD length;      // bytes before the NUL
  DWORD marks;       // line-end marks among them
};

static DWORD BufferSizeFor(const TextNeed& need) {
  return need.length + need.marks + kPageSizeSlack + 1;
}

// The text ends at its first NUL; memchr and strspn keep the count off the per-byte path.
static void CountText(const unsigned char* bytes, DWORD count, TextNeed* need, bool* ended) {
  if (*ended) {
    return;
  }
  const unsigned char* nul = static_cast<const unsigned char*>(memchr(bytes, '\0', count));
  const DWORD length = nul != nullptr ? static_cast<DWORD>(nul - bytes) : count;
  *ended = nul != nullptr;
  need->length += length;
  const unsigned char* end = bytes + length;
  const unsigned char* at = bytes;
  while (at < end) {
    if (*at == kLineEndMark) {
      // Where the text is terminated a run of marks is measured at once.
      size_t run = nul != nullptr ? strspn(reinterpret_cast<const char*>(at), kLineEndMarkSet)
                                  : 1;
      need->marks += static_cast<DWORD>(run);
      at += run;
      continue;
    }
    at = static_cast<const unsigned char*>(
        memchr(at, kLineEndMark, static_cast<size_t>(end - at)));
    if (at == nullptr) {
      break;
    }
  }
}

// Under a snapshot that lists the pairs each value is counted where it lies.
static DWORD LargestListedNeed(const char* bytes, const HeldPair* pairs, DWORD count) {
  DWORD largest = 0;
  for (DWORD i = 0; i < count; ++i) {
    TextNeed need = {0, 0};
    bool ended = false;
    CountText(reinterpret_cast<const unsigned char*>(bytes) + pairs[i].valueOffset,
              pairs[i].valueLength, &need, &ended);
    if (BufferSizeFor(need) > largest) {
      largest = BufferSizeFor(need);
    }
  }
  return largest;
}

static DWORD LargestSideFileNeed(const char* settingsFile) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath)) {
    return 0;
  }
  char cache[kChunkSize];
  SideReader reader;
  const bool held = OpenHeldSideReader(sidePath, tempPath, &reader);
  const char* bytes = nullptr;
  const HeldPair* pairs = nullptr;
  DWORD count = 0;
  if (held && ListHeldSidePairs(sidePath, tempPath, &bytes, &pairs, &count)) {
    return LargestListedNeed(bytes, pairs, count);
  }
  if (!held && !OpenSideReader(sidePath, &reader, cache, sizeof cache)) {
    return 0;
  }
  DWORD largest = 0;
  unsigned char chunk[kChunkSize];
  SidePair pair;
  bool intact = true;
  while (intact && NextSidePair(&reader, &pair) == kSidePair) {
    TextNeed need = {0, 0};
    bool ended = false;
    DWORD left = pair.valueLength;
    while (intact && left > 0) {
      DWORD piece = left < kChunkSize ? left : kChunkSize;
      intact = ReadSideBytes(&reader, chunk, piece);
      CountText(chunk, piece, &need, &ended);
      left -= piece;
    }
    if (intact && BufferSizeFor(need) > largest) {
      largest = BufferSizeFor(need);
    }
  }
  CloseSideReader(&reader);
  return largest;
}

// A settings value's length is only known once a read comes back shorter than the buffer;
// the first, which nearly always does, needs no allocation.
static DWORD SettingsValueNeed(const char* section, const char* key, const char* settingsFile) {
  char first[kChunkSize];
  DWORD size = kChunkSize;
  char* text = first;
  for (;;) {
    DWORD length = ReadSettingsValue(section, key, text, size, settingsFile);
    const bool whole = length + 1 < size || size > kLongestSettingsRead;
    DWORD result = 0;
    if (whole && length > 0) {
      TextNeed need = {0, 0};
      bool ended = false;
      CountText(reinterpret_cast<unsigned char*>(text), length, &need, &ended);
      result = BufferSizeFor(need);
    }
    if (text != first) {
      free(text);
    }
    if (whole) {
      return result;
    }
    size *= 2;
    text = static_cast<char*>(malloc(size));
    if (text == nullptr) {
      return 0;
    }
  }
}

// Under a snapshot the section is held, and each page key's whole value is measured where it
// lies.
static DWORD HeldSectionNeed(const SectionEntries& entries) {
  DWORD largest = 0;
  if (entries.count == 0) {
    return largest;   // most notes have no such section, and then no page text in it
  }
  for (int page = 0; page < kPageCount; ++page) {
    const PageKey key = PageTextKey(page);
    const char* text = nullptr;
    DWORD length = 0;
    if (IsSectionFindable(key.text) && FindSectionText(entries, key.text, &text, &length) &&
        length > 0) {
      TextNeed need = {0, 0};
      bool ended = false;
      CountText(reinterpret_cast<const unsigned char*>(text), length, &need, &ended);
      if (BufferSizeFor(need) > largest) {
        largest = BufferSizeFor(need);
      }
    }
  }
  return largest;
}

static DWORD SectionNeed(const char* section, const char* settingsFile) {
  SectionEntries entries;
  if (FindHeldSection(settingsFile, section, &entries)) {
    return HeldSectionNeed(entries);
  }
  DWORD largest = 0;
  for (int page = 0; page < kPageCount; ++page) {
    DWORD need = SettingsValueNeed(section, PageTextKey(page).text, settingsFile);
    if (need > largest) {
      largest = need;
    }
  }
  return largest;
}

bool FitTextBuffersToStore(const char* settingsFile) {
  if (gPageSize < kMinimumPageSize) {
    gPageSize = kMinimumPageSize;
  } else if (gPageSize > kMaximumPageSize) {
    gPageSize = kMaximumPageSize;
  }
  DWORD largest = LargestSideFileNeed(settingsFile);
  for (const char* section : kNoteSections) {
    DWORD need = SectionNeed(section, settingsFile);
    if (need > largest) {
      largest = need;
    }
  }
  if (largest > gPageSize) {
    DWORD steps = (largest - gPageSize + kPageSizeStep - 1) / kPageSizeStep;
    gPageSize += steps * kPageSizeStep;
  }
  return ResizeTextBuffers();
}
