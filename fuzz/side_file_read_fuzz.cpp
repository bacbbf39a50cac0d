// Fuzzes the side-file reader: the first input byte picks the buffer size, the rest is the
// side file. Every lookup, hit or miss, must leave a terminated string inside the buffer,
// and under a held read snapshot every lookup answers exactly as it did straight from the
// file.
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
  const size_t kLookups =
      (sizeof kKeys / sizeof kKeys[0]) * (sizeof kSections / sizeof kSections[0]);
  const DWORD bufferSize = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
  fuzz_store::WriteFile(fuzz_store::InScratch("FUZZREAD.DAT"), data + 1, size - 1);
  // Exactly the size asked for, so the sanitizer sees a write past its end.
  char* buffer = static_cast<char*>(malloc(bufferSize));
  struct Answer {
    bool known;
    std::string bytes;   // the whole buffer
  } direct[kLookups];
  for (int held = 0; held < 2; ++held) {
    if (held) {
      BeginReadSnapshot(kSettings);
    }
    size_t lookup = 0;
    for (const char* section : kSections) {
      for (const char* key : kKeys) {
        memset(buffer, 'x', bufferSize);
        bool known = ReadProfileText(section, key, buffer, bufferSize, kSettings);
        if (memchr(buffer, '\0', bufferSize) == nullptr) {
          abort();
        }
        Answer& answer = direct[lookup++];
        if (!held) {
          answer.known = known;
          answer.bytes.assign(buffer, bufferSize);
        } else if (known != answer.known || answer.bytes.compare(0, bufferSize, buffer,
                                                                 bufferSize) != 0) {
          abort();
        }
      }
    }
  }
  EndReadSnapshot();
  free(buffer);
  fuzz_store::EndExecution();
  return 0;
}
