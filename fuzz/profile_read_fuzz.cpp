// Fuzzes the native private-profile reader and writer: the first input byte picks the
// buffer size and the write (a value added, a key removed, a section removed), the rest is
// the settings file. Reads stay inside their buffers, and a value written reads back
// unchanged. Over a run every size and write is tried; each execution makes one write, as
// a save rewrites the whole file.
#include "fuzz_store_files.h"

static const char kSettings[] = "FUZZPROF.INI";
enum { kAddValue, kRemoveKey, kRemoveSection, kWriteCount };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  fuzz_store::StartExecution();
  static const DWORD kSizes[] = {1, 2, 5, 80, 4096};
  static const char* const kSections[] = {"Memora", "memora green", ""};
  static const char* const kKeys[] = {"Text0", "PAGESIZE", ""};
  const size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
  const DWORD bufferSize = kSizes[data[0] % kSizeCount];
  const int write = data[0] / kSizeCount % kWriteCount;
  fuzz_store::WriteFile(fuzz_store::InScratch(kSettings), data + 1, size - 1);
  char* buffer = static_cast<char*>(malloc(bufferSize));
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      DWORD count = GetPrivateProfileStringA(section, key, "", buffer, bufferSize, kSettings);
      if (count >= bufferSize || buffer[count] != '\0') {
        abort();
      }
    }
    DWORD listed = GetPrivateProfileStringA(section, nullptr, "", buffer, bufferSize, kSettings);
    if (listed >= bufferSize) {
      abort();
    }
  }
  GetPrivateProfileStringA(nullptr, nullptr, "", buffer, bufferSize, kSettings);
  free(buffer);
  char value[16];
  switch (write) {
    case kAddValue:
      if (!WritePrivateProfileStringA("Memora", "Text0", "written", kSettings) ||
          GetPrivateProfileStringA("MEMORA", "text0", "", value, sizeof value, kSettings) != 7 ||
          strcmp(value, "written") != 0) {
        abort();
      }
      break;
    case kRemoveKey:
      WritePrivateProfileStringA("Memora", "Text0", nullptr, kSettings);
      break;
    default:
      WritePrivateProfileStringA("Memora", nullptr, nullptr, kSettings);
      break;
  }
  fuzz_store::EndExecution();
  return 0;
}
