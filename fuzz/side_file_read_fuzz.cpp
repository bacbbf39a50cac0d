// Fuzzes the side-file reader: any file content, read through buffers of several sizes,
// must yield a terminated string inside the buffer; and once the start-up sizing has seen
// the file, no stored text is cut when read or decoded.
#include "fuzz_store_files.h"
#include "store/store.h"

static const char kSettings[] = "FUZZREAD.INI";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_store::StartExecution();
  fuzz_store::WriteFile(fuzz_store::InScratch("FUZZREAD.DAT"), data, size);
  static const DWORD kSizes[] = {1, 2, 7, 64, 2048};
  static const char* const kKeys[] = {"Text0", "Text1", "Text9"};
  static const char* const kSections[] = {"Memora", "Memora Green"};
  for (DWORD bufferSize : kSizes) {
    char* buffer = static_cast<char*>(malloc(bufferSize));
    for (const char* section : kSections) {
      for (const char* key : kKeys) {
        memset(buffer, 'x', bufferSize);
        ReadProfileText(section, key, buffer, bufferSize, kSettings);
        if (memchr(buffer, '\0', bufferSize) == nullptr) {
          abort();
        }
      }
    }
    free(buffer);
  }
  gPageSize = kDefaultPageSize;
  if (!FitTextBuffersToStore(kSettings)) {
    abort();
  }
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      ReadProfileText(section, key, gStoredBuffer, gPageSize, kSettings);
      size_t stored = strlen(gStoredBuffer);
      size_t marks = 0;
      for (size_t i = 0; i < stored; ++i) {
        marks += (unsigned char)gStoredBuffer[i] == 0xA3 ? 1 : 0;
      }
      DecodePageText();
      if (strlen(gDisplayBuffer) != stored + marks ||
          EnsureTextCapacity(gDisplayBuffer) != kTextFits) {
        abort();
      }
    }
  }
  FreeTextBuffers();
  return 0;
}
