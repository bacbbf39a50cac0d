// Start-up sizing of the text buffers to what the store already holds, so that no stored
// page is cut when it is read or decoded.
//   FitTextBuffersToStore, FitPageSizeTo, LargestSideNeed
#include "store/store.h"
#include "store/read_snapshot.h"
#include "store/side_records.h"
#include "store/wide_text.h"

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
static void CountText(const unsigned char* bytes, DWORD count, TextNeed* need) {
  const unsigned char* nul = static_cast<const unsigned char*>(memchr(bytes, '\0', count));
  const DWORD length = nul != nullptr ? static_cast<DWORD>(nul - bytes) : count;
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

DWORD LargestSideNeed(const SideSpan& side) {
  DWORD largest = 0;
  DWORD at = 0;
  SidePair pair;
  while (NextSidePair(side, &at, &pair) == kSidePair) {
    // A Unicode record is read into a block of its own size, never into the text buffers.
    if (pair.keyLength > 0 && IsWideRecordKey(side.bytes + pair.keyAt, pair.keyLength - 1)) {
      continue;
    }
    TextNeed need = {0, 0};
    CountText(reinterpret_cast<const unsigned char*>(side.bytes) + pair.valueAt,
              pair.valueLength, &need);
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
  // The store the page reads will take their texts from, so the held copy serves them too.
  StoreReading file;
  const DWORD largest = OpenStoreForReading(settingsFile, sidePath, tempPath, &file) == kSideLoaded
                            ? LargestSideNeed(*file.span)
                            : 0;
  CloseStoreForReading(&file);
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
      CountText(reinterpret_cast<unsigned char*>(text), length, &need);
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
      CountText(reinterpret_cast<const unsigned char*>(text), length, &need);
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

bool FitPageSizeTo(DWORD largest) {
  if (gPageSize < kMinimumPageSize) {
    gPageSize = kMinimumPageSize;
  } else if (gPageSize > kMaximumPageSize) {
    gPageSize = kMaximumPageSize;
  }
  if (largest > gPageSize) {
    DWORD steps = (largest - gPageSize + kPageSizeStep - 1) / kPageSizeStep;
    gPageSize += steps * kPageSizeStep;
  }
  return ResizeTextBuffers();
}

bool FitTextBuffersToStore(const char* settingsFile) {
  DWORD largest = LargestSideFileNeed(settingsFile);
  for (const char* section : kNoteSections) {
    DWORD need = SectionNeed(section, settingsFile);
    if (need > largest) {
      largest = need;
    }
  }
  return FitPageSizeTo(largest);
}
