// Fuzzes the side-file reader: the first input byte picks the buffer size, the rest is the
// side file. Every lookup, hit or miss, must leave a terminated string inside the buffer.
#include "fuzz_store_files.h"
#include "store/store.h"

static const char kSettings[] = "FUZZREAD.INI";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  fuzz_store::StartExecution();
  static const DWORD kSizes[] = {1, 2, 7, 64, 2048};
  static const char* const kKeys[] = {"Text0", "Text1", "Text9"};
  static const char* const kSections[] = {"Memora", "Memora Green"};
  const DWORD bufferSize = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
  fuzz_store::WriteFile(fuzz_store::InScratch("FUZZREAD.DAT"), data + 1, size - 1);
  // Exactly the size asked for, so the sanitizer sees a write past its end.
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
  fuzz_store::EndExecution();
  return 0;
}
