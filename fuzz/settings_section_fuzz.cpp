// Fuzzes the whole-section reads on any settings file content: for the keys the file names
// and a few fixed ones, the answer the store finds in the section, as the stand-in's
// GetPrivateProfileSectionA lists it, equals the one its GetPrivateProfileStringA gives for
// that key alone, byte for byte and in length. The first input byte picks the buffer size
// and the section, the rest is the settings file; over a run every size and section is
// tried, and each execution costs a fifteenth of trying them all.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "profile_text.h"
#include "sanitizer_options.h"
#include "store/store.h"

static const size_t kMostKeysTaken = 12;
static const DWORD kSizes[] = {2, 3, 8, 80, 4096};
static const char* const kSections[] = {"Memora", "memora green", ""};
static const size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
static const size_t kSectionCount = sizeof kSections / sizeof kSections[0];

// The names before "=" on the file's lines, as a user would ask for them, after a few fixed
// ones, into the first of the kMostKeysTaken strings (which keep their room from one
// execution to the next); returns how many.
static size_t KeysNamedIn(const std::string& text, std::vector<std::string>* keys) {
  static const char* const kFixed[] = {"Text0", "PAGESIZE", "title1", ""};
  size_t count = 0;
  for (const char* fixed : kFixed) {
    (*keys)[count++].assign(fixed);
  }
  size_t start = 0;
  while (start < text.size() && count < kMostKeysTaken) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const char* equals = static_cast<const char*>(memchr(text.data() + start, '=', end - start));
    size_t nameEnd = equals != nullptr ? static_cast<size_t>(equals - text.data()) : end;
    (*keys)[count++].assign(text, start, nameEnd - start);
    start = end + 1;
  }
  return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t sizeIndex = data[0] % kSizeCount;
  const DWORD bufferSize = kSizes[sizeIndex];
  const char* const section = kSections[data[0] / kSizeCount % kSectionCount];
  // Kept from one execution to the next for their room. The answer buffers are exactly the
  // size asked for, one pair for each size, so the sanitizer sees a write past their end.
  static std::string text;
  static std::vector<std::string> keys(kMostKeysTaken);
  static std::vector<char> entries;
  static std::vector<SectionEntry> index;
  static std::vector<char> expectedBySize[kSizeCount];
  static std::vector<char> heldBySize[kSizeCount];
  std::vector<char>& expected = expectedBySize[sizeIndex];
  std::vector<char>& held = heldBySize[sizeIndex];
  expected.resize(bufferSize);
  held.resize(bufferSize);
  // A settings file holds text: a NUL would end a value early in one answer and not the other.
  text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 1)) {
    text[at] = ' ';
  }
  const size_t keyCount = KeysNamedIn(text, &keys);
  ParseProfileText(text);
  // No section's list is longer than the file, its line ends turned into NULs, and the two
  // NULs after the last entry; one byte more is left over, so the list is never cut.
  entries.resize(text.size() + 3);
  const DWORD listed = ProfileTextSection(section, entries.data(), (DWORD)entries.size());
  if (listed + 2 >= entries.size()) {
    abort();
  }
  entries[listed] = '\0';
  entries[listed + 1] = '\0';
  index.resize(CountSectionEntries(entries.data()) + 1);
  IndexSectionEntries(entries.data(), index.data());
  const SectionEntries sectionEntries = {entries.data(), index.data(),
                                       CountSectionEntries(entries.data())};
  // No answer is longer than the file, so the bytes compared lie within its length and its
  // NUL: only those need a fresh fill before each key.
  const size_t compared = text.size() + 1 < bufferSize ? text.size() + 1 : bufferSize;
  for (size_t i = 0; i < keyCount; ++i) {
    const std::string& key = keys[i];
    if (!IsSectionFindable(key.c_str())) {
      continue;   // the store reads such a key from the file itself
    }
    memset(expected.data(), '#', compared);
    memset(held.data(), '#', compared);
    DWORD expectedCount = ProfileTextString(section, key.c_str(), "", expected.data(),
                                            bufferSize);
    DWORD heldCount = FindSectionValue(sectionEntries, key.c_str(), held.data(), bufferSize);
    if (heldCount != expectedCount || expectedCount >= compared ||
        memcmp(held.data(), expected.data(), expectedCount + 1) != 0) {
      abort();
    }
  }
  return 0;
}
