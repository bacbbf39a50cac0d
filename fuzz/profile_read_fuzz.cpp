// Fuzzes the stand-in's private-profile reader and writer on any settings file's text: the
// first input byte picks the buffer size and the write (a value added, a key removed, a
// section removed), the rest is the file. Reads stay inside their buffers, and a value
// written reads back unchanged from the file the write makes. Over a run every size and
// write is tried; each execution makes one write, as a save rewrites the whole file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "profile_text.h"
#include "sanitizer_options.h"

enum { kAddValue, kRemoveKey, kRemoveSection, kWriteCount };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  static const DWORD kSizes[] = {1, 2, 5, 80, 4096};
  static const char* const kSections[] = {"Memora", "memora green", ""};
  static const char* const kKeys[] = {"Text0", "PAGESIZE", ""};
  const size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
  const DWORD bufferSize = kSizes[data[0] % kSizeCount];
  const int write = data[0] / kSizeCount % kWriteCount;
  // Kept from one execution to the next for their room.
  static std::string text;
  static std::string written;
  text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseProfileText(text);
  char* buffer = static_cast<char*>(malloc(bufferSize));
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      DWORD count = ProfileTextString(section, key, "", buffer, bufferSize);
      if (count >= bufferSize || buffer[count] != '\0') {
        abort();
      }
    }
    DWORD listed = ProfileTextString(section, nullptr, "", buffer, bufferSize);
    if (listed >= bufferSize) {
      abort();
    }
  }
  ProfileTextString(nullptr, nullptr, "", buffer, bufferSize);
  free(buffer);
  char value[16];
  switch (write) {
    case kAddValue:
      if (!WriteProfileText("Memora", "Text0", "written", &written)) {
        abort();
      }
      ParseProfileText(written);
      if (ProfileTextString("MEMORA", "text0", "", value, sizeof value) != 7 ||
          strcmp(value, "written") != 0) {
        abort();
      }
      break;
    case kRemoveKey:
      WriteProfileText("Memora", "Text0", nullptr, &written);
      break;
    default:
      WriteProfileText("Memora", nullptr, nullptr, &written);
      break;
  }
  return 0;
}
