// Fuzzes the start-up sizing against any side file: once it has seen the file, no stored
// text is cut when read into the page buffer or decoded into the editor's. The reads are
// made under a held snapshot, as start-up makes them, and the pairs the snapshot lists are
// exactly those a careful reader trusts, where they lie in the file.
#include "fuzz_store_files.h"
#include "store/read_snapshot.h"
#include "store/store.h"

static const char kSettings[] = "FUZZSIZE.INI";

// The held copy is the file, and its list holds the trusted pairs, each where it lies.
static bool ListsTrustedPairs(const uint8_t* data, size_t size) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  const char* held = nullptr;
  const HeldPair* pairs = nullptr;
  DWORD count = 0;
  if (!BuildSideFilePaths(kSettings, sidePath, tempPath) ||
      !ListHeldSidePairs(sidePath, tempPath, &held, &pairs, &count) ||
      (size > 0 && memcmp(held, data, size) != 0)) {
    return false;
  }
  bool whole = false;
  // Both kept from one execution to the next for their room.
  static std::string bytes;
  static std::vector<fuzz_store::RawPair> trusted;
  bytes.assign(reinterpret_cast<const char*>(data), size);
  fuzz_store::TrustedPairs(bytes, &whole, &trusted);
  if (count != trusted.size()) {
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (pairs[i].keyOffset != trusted[i].keyAt || pairs[i].keyLength != trusted[i].keyLength ||
        pairs[i].valueOffset != trusted[i].valueAt ||
        pairs[i].valueLength != trusted[i].valueLength) {
      return false;
    }
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_store::StartExecution();
  fuzz_store::WriteFile(fuzz_store::InScratch("FUZZSIZE.DAT"), data, size);
  static const char* const kKeys[] = {"Text0", "Text1", "Text9"};
  static const char* const kSections[] = {"Memora", "Memora Green"};
  gPageSize = kDefaultPageSize;
  BeginReadSnapshot(kSettings);
  if (!FitTextBuffersToStore(kSettings) || !ListsTrustedPairs(data, size)) {
    abort();
  }
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      ReadProfileText(section, key, gStoredBuffer, gPageSize, kSettings);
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
  }
  EndReadSnapshot();
  FreeTextBuffers();
  fuzz_store::EndExecution();
  return 0;
}
