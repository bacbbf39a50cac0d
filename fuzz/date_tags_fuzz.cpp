// Fuzzes the date-tag grammar on any page text: parsing never reads past the text, a tag
// found due starts with the at-sign, and once marked done it is due no more.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "reminders/date_tags.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so the sanitizer sees any read past the terminator.
  char* text = static_cast<char*>(malloc(size + 1));
  memcpy(text, data, size);
  text[size] = '\0';
  static const LocalDate kDays[] = {{1900, 1, 1}, {2026, 22, 12}, {9999, 31, 12}};
  for (const LocalDate& today : kDays) {
    const long at = FindDueTag(text, today);
    if (at < 0) {
      continue;
    }
    if (static_cast<size_t>(at) >= strlen(text) || text[at] != kTagMark) {
      abort();
    }
    DateTag tag;
    if (!ParseDateTag(text + at, &tag) || !IsTagDue(tag, today)) {
      abort();
    }
    text[at] = kDoneMark;
    if (ParseDateTag(text + at, &tag)) {
      abort();
    }
    text[at] = kTagMark;
  }
  free(text);
  return 0;
}
