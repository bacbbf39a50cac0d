// Fuzzes the side-file reader: the first input byte picks the buffer size and the page
// looked up, the rest is the side file. The lookup, hit or miss, must leave a terminated
// string inside the buffer. Over a run every size and page is tried; a lookup passes over
// the records from the start, so one per execution is a sixth of the cost of all six.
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
  const size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
  const size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
  const size_t kSectionCount = sizeof kSections / sizeof kSections[0];
  const DWORD bufferSize = kSizes[data[0] % kSizeCount];
  const size_t page = data[0] / kSizeCount % (kKeyCount * kSectionCount);
  const char* const key = kKeys[page % kKeyCount];
  const char* const section = kSections[page / kKeyCount];
  static const std::string sidePath = fuzz_store::InScratch("FUZZREAD.DAT");
  fuzz_store::WriteFile(sidePath, data + 1, size - 1);
  // Exactly the size asked for, so the sanitizer sees a write past its end.
  char* buffer = static_cast<char*>(malloc(bufferSize));
  memset(buffer, 'x', bufferSize);
  ReadProfileText(section, key, buffer, bufferSize, kSettings);
  if (memchr(buffer, '\0', bufferSize) == nullptr) {
    abort();
  }
  free(buffer);
  fuzz_store::EndExecution();
  return 0;
}
