// Text formed piece by piece in a buffer of fixed size: the keys, paths, headers and numbers
// the program writes. The C library's formatted printing would bring its whole engine into
// the program, floating point included, about a quarter of the image, for these few forms.
//   TextBuilder, StartText, AddText, AddChar, AddDecimal, AddUnsigned, AddHex
#ifndef NOTERRA_STORE_TEXT_BUILDER_H
#define NOTERRA_STORE_TEXT_BUILDER_H

#include <stddef.h>

// As the C library's bounded printing does: what fits is written and always ended by a NUL,
// and `length` counts the whole text, so the text is all there exactly when length < size.
struct TextBuilder {
  char* out;
  size_t size;
  size_t length;
};

TextBuilder StartText(char* out, size_t size);
void AddText(TextBuilder* text, const char* piece);
void AddChar(TextBuilder* text, char piece);
// At least `digits` digits, zeros in front; a negative number's sign comes before them.
void AddDecimal(TextBuilder* text, long long value, int digits = 1);
void AddUnsigned(TextBuilder* text, unsigned long long value, int digits = 1);
// Lower-case hexadecimal, at least `digits` digits.
void AddHex(TextBuilder* text, unsigned long long value, int digits);

#endif
