// The pieces the store forms its keys, paths and headers from, set against the C library's
// bounded printing of the same forms, truncation included.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "store/text_builder.h"

namespace {

// Each case forms one text both ways into buffers of every size from 0 to past its length.
struct Form {
  const char* name;
  // Gets a builder already started over the buffer, so it only appends. A plain function pointer
  // suffices because the lambdas in the table capture nothing.
  void (*build)(TextBuilder*);
  // Returns what snprintf returns: the length of the whole form without its terminator, even when
  // the buffer cut it short.
  int (*print)(char*, size_t);
};

// Widths are minimums, never limits: 7 in width 3 gives "007", while 1234 keeps its four digits
// and the wide hex its sixteen.
const Form kForms[] = {
    {"key", [](TextBuilder* t) { AddText(t, "Text"); AddDecimal(t, 9); },
     [](char* o, size_t n) { return snprintf(o, n, "%s%d", "Text", 9); }},
    {"negative", [](TextBuilder* t) { AddDecimal(t, -2147483647 - 1); },
     [](char* o, size_t n) { return snprintf(o, n, "%d", -2147483647 - 1); }},
    {"smallest", [](TextBuilder* t) { AddDecimal(t, LLONG_MIN); },
     [](char* o, size_t n) { return snprintf(o, n, "%lld", LLONG_MIN); }},
    {"largest", [](TextBuilder* t) { AddUnsigned(t, ULLONG_MAX); },
     [](char* o, size_t n) { return snprintf(o, n, "%llu", ULLONG_MAX); }},
    {"zero", [](TextBuilder* t) { AddUnsigned(t, 0); AddDecimal(t, 0); },
     [](char* o, size_t n) { return snprintf(o, n, "%u%d", 0u, 0); }},
    {"day", [](TextBuilder* t) {
       AddDecimal(t, 2027, 4); AddChar(t, '-'); AddDecimal(t, 1, 2); AddChar(t, '-'); AddDecimal(t, 2, 2);
     },
     [](char* o, size_t n) { return snprintf(o, n, "%04d-%02d-%02d", 2027, 1, 2); }},
    {"short year", [](TextBuilder* t) { AddDecimal(t, 99, 4); },
     [](char* o, size_t n) { return snprintf(o, n, "%04d", 99); }},
    {"group", [](TextBuilder* t) { AddUnsigned(t, 7, 3); AddUnsigned(t, 1234, 3); },
     [](char* o, size_t n) { return snprintf(o, n, "%03u%03u", 7u, 1234u); }},
    {"header", [](TextBuilder* t) {
       AddText(t, "Tag "); AddUnsigned(t, 4194304); AddChar(t, ' '); AddHex(t, 0xabcu, 8); AddChar(t, '\n');
     },
     [](char* o, size_t n) { return snprintf(o, n, "Tag %llu %08lx\n", 4194304ull, 0xabcul); }},
    {"wide hex", [](TextBuilder* t) { AddHex(t, 0xfedcba9876543210ull, 8); },
     [](char* o, size_t n) { return snprintf(o, n, "%08llx", 0xfedcba9876543210ull); }},
    {"empty", [](TextBuilder* t) { AddText(t, ""); },
     [](char* o, size_t n) { return snprintf(o, n, "%s", ""); }},
};

TEST(TextBuilder, FormsWhatBoundedPrintingFormsInEveryBufferSize) {
  for (const Form& form : kForms) {
    char expected[64];
    // The longest form here, the header, has 21 characters, so 64 bytes hold every form whole and
    // also the largest size tried.
    const size_t length = static_cast<size_t>(form.print(expected, sizeof expected));
    // For "Text9", length 5, size 5 leaves room for "Text" and the terminator, size 6 is the first
    // to hold it all, and size 7 has a byte to spare.
    for (size_t size = 0; size <= length + 2; ++size) {
      char printed[64];
      char built[64];
      // Both buffers start with the same filler, so bytes that neither side writes compare equal.
      memset(printed, 'x', sizeof printed);
      memset(built, 'x', sizeof built);
      form.print(printed, size);
      TextBuilder text = StartText(built, size);
      form.build(&text);
      // The length must count the whole form at every size, including 0, where nothing can be
      // written.
      EXPECT_EQ(text.length, length) << form.name << " in " << size;
      // Comparing all 64 bytes, not just the string, also catches a write past the given size.
      EXPECT_EQ(memcmp(built, printed, sizeof built), 0) << form.name << " in " << size;
    }
  }
}

}  // namespace
