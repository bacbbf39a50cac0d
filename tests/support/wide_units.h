// UTF-16 texts in the tests of the Unicode records, written as char16_t literals.
//   Wide, W
#pragma once
#include <string>

#include "store/wide_text.h"

typedef std::basic_string<WideUnit> Wide;

inline Wide W(const char16_t* text) {
  Wide wide;
  for (; *text != 0; ++text) {
    wide.push_back(static_cast<WideUnit>(*text));
  }
  return wide;
}
