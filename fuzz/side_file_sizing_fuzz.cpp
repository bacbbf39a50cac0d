// Fuzzes the start-up sizing against any side file's bytes: once it has seen the file, no
// stored text is cut when read into the page buffer or decoded into the editor's. The pairs
// the store's walker finds are exactly those the test side's careful reader trusts, where
// they lie in the file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "sanitizer_options.h"
#include "store/side_records.h"
#include "store/store.h"
#include "tests/support/side_file_codec.h"

// The walker's pairs are the careful reader's, each where it lies.
static bool WalksTrustedPairs(const SideSpan& side, const std::string& bytes) {
  // Kept from one execution to the next for its room.
  static std::vector<side_file::RawPair> trusted;
  bool whole = false;
  side_file::TrustedPairs(bytes, &whole, &trusted);
  DWORD at = 0;
  SidePair pair;
  size_t count = 0;
  SidePairStatus status;
  while ((status = NextSidePair(side, &at, &pair)) == kSidePair) {
    if (count == trusted.size()) {
      return false;
    }
    const side_file::RawPair& expected = trusted[count++];
    if (pair.start != expected.start || pair.end != expected.end ||
        pair.keyAt != expected.keyAt || pair.keyLength != expected.keyLength ||
        pair.valueAt != expected.valueAt || pair.valueLength != expected.valueLength) {
      return false;
    }
  }
  const bool walkedWhole = status == kSideEndOfFile || (status == kSideEnd && at == side.size);
  return count == trusted.size() && walkedWhole == whole;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"Memora_Text0", "Memora_Text1", "Memora_Text9",
                                      "Memora Green_Text0", "Memora Green_Text1",
                                      "Memora Green_Text9"};
  static std::string bytes;
  bytes.assign(reinterpret_cast<const char*>(data), size);
  // An exact-size copy, so the sanitizer sees a read past the file's end.
  char* file = static_cast<char*>(malloc(size > 0 ? size : 1));
  memcpy(file, data, size);
  const SideSpan side = {file, static_cast<DWORD>(size)};
  gPageSize = kDefaultPageSize;
  if (!FitPageSizeTo(LargestSideNeed(side)) || !WalksTrustedPairs(side, bytes)) {
    abort();
  }
  for (const char* key : kKeys) {
    ReadSideValue(side, key, gStoredBuffer, gPageSize);
    size_t stored = strlen(gStoredBuffer);
    size_t marks = 0;
    const char mark = static_cast<char>(kLineEndMark);
    for (const char* at = strchr(gStoredBuffer, mark); at != nullptr;) {
      const size_t run = strspn(at, kLineEndMarkSet);
      marks += run;
      at = strchr(at + run, mark);
    }
    DecodePageText();
    if (strlen(gDisplayBuffer) != stored + marks ||
        EnsureTextCapacity(gDisplayBuffer) != kTextFits) {
      abort();
    }
  }
  FreeTextBuffers();
  free(file);
  return 0;
}
