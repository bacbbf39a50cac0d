// Fuzzes the side-file reader: any file content, read through buffers of several sizes,
// must yield a terminated string inside the buffer.
#include "fuzz_store_files.h"
#include "store/store.h"

static const char kSettings[] = "FUZZREAD.INI";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  return 0;
}
