// Fuzzes the native private-profile reader and writer: the first input byte picks the
// buffer size, the rest is the settings file. Reads stay inside their buffers, and a value
// written reads back unchanged.
#include "fuzz_store_files.h"

static const char kSettings[] = "FUZZPROF.INI";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  fuzz_store::StartExecution();
  static const DWORD kSizes[] = {1, 2, 5, 80, 4096};
  static const char* const kSections[] = {"Memora", "memora green", ""};
  static const char* const kKeys[] = {"Text0", "PAGESIZE", ""};
  const DWORD bufferSize = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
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
  if (!WritePrivateProfileStringA("Memora", "Text0", "written", kSettings) ||
      GetPrivateProfileStringA("MEMORA", "text0", "", value, sizeof value, kSettings) != 7 ||
      strcmp(value, "written") != 0) {
    abort();
  }
  WritePrivateProfileStringA("Memora", "Text0", nullptr, kSettings);
  WritePrivateProfileStringA("Memora", nullptr, nullptr, kSettings);
  fuzz_store::EndExecution();
  return 0;
}
