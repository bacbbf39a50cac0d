// Fuzzes the start-up sizing against any side file: once it has seen the file, no stored
// text is cut when read into the page buffer or decoded into the editor's. The reads are
// made under a held snapshot, as start-up makes them.
#include "fuzz_store_files.h"
#include "store/store.h"

static const char kSettings[] = "FUZZSIZE.INI";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_store::StartExecution();
  fuzz_store::WriteFile(fuzz_store::InScratch("FUZZSIZE.DAT"), data, size);
  static const char* const kKeys[] = {"Text0", "Text1", "Text9"};
  static const char* const kSections[] = {"Memora", "Memora Green"};
  gPageSize = kDefaultPageSize;
  BeginReadSnapshot(kSettings);
  if (!FitTextBuffersToStore(kSettings)) {
    abort();
  }
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      ReadProfileText(section, key, gStoredBuffer, gPageSize, kSettings);
      size_t stored = strlen(gStoredBuffer);
      size_t marks = 0;
      const char mark = static_cast<char>(kLineEndMark);
      for (const char* at = strchr(gStoredBuffer, mark); at != nullptr; at = strchr(at + 1, mark)) {
        ++marks;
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
