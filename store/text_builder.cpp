// Text formed piece by piece in a buffer of fixed size (see text_builder.h).
#include "store/text_builder.h"

static const unsigned kDecimalBase = 10;
static const unsigned kHexBase = 16;
// The digits of the largest 64-bit number in the smallest base used.
static const int kMostDigits = 20;

TextBuilder StartText(char* out, size_t size) {
  TextBuilder text = {out, size, 0};
  if (size > 0) {
    out[0] = '\0';
  }
  return text;
}

void AddChar(TextBuilder* text, char piece) {
  if (text->length + 1 < text->size) {
    text->out[text->length] = piece;
    text->out[text->length + 1] = '\0';
  }
  ++text->length;
}

void AddText(TextBuilder* text, const char* piece) {
  for (; *piece != '\0'; ++piece) {
    AddChar(text, *piece);
  }
}

static void AddDigits(TextBuilder* text, unsigned long long value, unsigned base, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  char reversed[kMostDigits];
  int count = 0;
  do {
    reversed[count++] = kDigits[value % base];
    value /= base;
  } while (value != 0 && count < kMostDigits);
  for (int pad = count; pad < digits; ++pad) {
    AddChar(text, '0');
  }
  while (count > 0) {
    AddChar(text, reversed[--count]);
  }
}

void AddUnsigned(TextBuilder* text, unsigned long long value, int digits) {
  AddDigits(text, value, kDecimalBase, digits);
}

void AddDecimal(TextBuilder* text, long long value, int digits) {
  // The magnitude is taken in unsigned arithmetic, where even the smallest value has one.
  unsigned long long magnitude = static_cast<unsigned long long>(value);
  if (value < 0) {
    AddChar(text, '-');
    magnitude = 0ull - magnitude;
  }
  AddDigits(text, magnitude, kDecimalBase, digits);
}

void AddHex(TextBuilder* text, unsigned long long value, int digits) {
  AddDigits(text, value, kHexBase, digits);
}
