// Fuzzes the side-file lookup on any side file's bytes: the first input byte picks the buffer
// size and the page looked up, the rest is the file. The lookup, hit or miss, must leave a
// terminated string inside the buffer, and find the value of the first pair with that key
// that the test side's careful reader trusts, or none when it trusts none. Over a run every
// size and page is tried.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "sanitizer_options.h"
#include "store/side_records.h"
#include "tests/support/side_file_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  static const DWORD kSizes[] = {1, 2, 7, 64, 2048};
  static const char* const kKeys[] = {"Memora_Text0", "Memora_Text1", "Memora_Text9",
                                      "Memora Green_Text0", "Memora Green_Text1",
                                      "Memora Green_Text9"};
  const size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
  const size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
  const DWORD bufferSize = kSizes[data[0] % kSizeCount];
  const char* const key = kKeys[data[0] / kSizeCount % kKeyCount];
  // Kept from one execution to the next for their room; the file's bytes are an exact-size
  // block, so the sanitizer sees a read past their end.
  static std::string bytes;
  static std::vector<side_file::RawPair> trusted;
  bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  char* file = static_cast<char*>(malloc(size - 1));
  memcpy(file, data + 1, size - 1);
  const SideSpan side = {file, static_cast<DWORD>(size - 1)};
  // Exactly the size asked for, so the sanitizer sees a write past its end.
  char* buffer = static_cast<char*>(malloc(bufferSize));
  memset(buffer, 'x', bufferSize);
  const bool found = ReadSideValue(side, key, buffer, bufferSize);
  if (memchr(buffer, '\0', bufferSize) == nullptr) {
    abort();
  }
  bool whole = false;
  side_file::TrustedPairs(bytes, &whole, &trusted);
  const size_t keyLength = strlen(key) + 1;
  const side_file::RawPair* expected = nullptr;
  for (const side_file::RawPair& pair : trusted) {
    if (bytes.compare(pair.keyAt, pair.keyLength, key, keyLength) == 0) {
      expected = &pair;
      break;
    }
  }
  const char* value = nullptr;
  DWORD valueLength = 0;
  if (found != (expected != nullptr) ||
      found != FindSideValue(side, key, &value, &valueLength) ||
      (found && (value != file + expected->valueAt || valueLength != expected->valueLength))) {
    abort();
  }
  free(buffer);
  free(file);
  return 0;
}
