// The Unicode record of a page text or title: its keys, when a page needs one, and the
// record's writer and reader.
//   WideTextKey, WideTitleKey, IsWideRecordKey, NeedsWideRecord, PlainFormHash, WideRecordSize,
//   WriteWideRecord, FindWideRecordBody, WideBodyUnits, DecodeWideBody
#include "store/wide_text.h"
#include "store/text_builder.h"

#include <string.h>

static const char kRecordTag[] = "NoterraU1 ";
static const size_t kRecordTagLength = sizeof kRecordTag - 1;
static const int kHashDigits = 8;
static const unsigned kFirstNonAscii = 0x80;
static const unsigned kFirstPrintable = 0x20;
static const uint32_t kHashBasis = 2166136261u;
static const uint32_t kHashPrime = 16777619u;
// Room for the header: the tag, a length of up to 20 digits, a blank, the hash and the LF.
static const size_t kLongestHeader = kRecordTagLength + 20 + 1 + kHashDigits + 1;

WideKey WideTextKey(int page) {
  WideKey key;
  TextBuilder text = StartText(key.text, sizeof key.text);
  AddText(&text, "UText");
  AddDecimal(&text, page);
  return key;
}

WideKey WideTitleKey(int page) {
  WideKey key;
  TextBuilder text = StartText(key.text, sizeof key.text);
  AddText(&text, "UTitle");
  AddDecimal(&text, page);
  return key;
}

// "_UText" or "_UTitle" and one digit end the key.
bool IsWideRecordKey(const char* key, size_t length) {
  static const char* const kEndings[] = {"_UText", "_UTitle"};
  if (length < 2 || key[length - 1] < '0' || key[length - 1] > '9') {
    return false;
  }
  for (const char* ending : kEndings) {
    const size_t endingLength = strlen(ending);
    if (length - 1 >= endingLength &&
        memcmp(key + length - 1 - endingLength, ending, endingLength) == 0) {
      return true;
    }
  }
  return false;
}

bool NeedsWideRecord(const WideUnit* text, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (text[i] >= kFirstNonAscii) {
      return true;
    }
  }
  return false;
}

uint32_t PlainFormHash(const char* plain, size_t length) {
  uint32_t hash = kHashBasis;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(plain[i]);
    hash *= kHashPrime;
  }
  return hash;
}

static bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The body's bytes for the unit at text[i] (and the one after it for a surrogate pair);
// *taken tells how many units that was. 0 bytes for an LF, which the line end's CR stands for.
static size_t BodyBytesOf(const WideUnit* text, size_t units, size_t i, char* out,
                          size_t* taken) {
  unsigned unit = text[i];
  *taken = 1;
  if (unit == '\n') {
    return 0;
  }
  if (unit == '\r') {
    out[0] = '\n';
    return 1;
  }
  if (unit < kFirstPrintable) {
    out[0] = ' ';
    return 1;
  }
  if (unit < kFirstNonAscii) {
    out[0] = static_cast<char>(unit);
    return 1;
  }
  if (unit < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unit >> 6));
    out[1] = static_cast<char>(0x80 | (unit & 0x3F));
    return 2;
  }
  if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
    unsigned long point = 0x10000ul + ((unsigned long)(unit - 0xD800) << 10) +
                          (unsigned long)(text[i + 1] - 0xDC00);
    *taken = 2;
    out[0] = static_cast<char>(0xF0 | (point >> 18));
    out[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (point & 0x3F));
    return 4;
  }
  // Any other unit, a lone surrogate included, as three bytes.
  out[0] = static_cast<char>(0xE0 | (unit >> 12));
  out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (unit & 0x3F));
  return 3;
}

static size_t FormatHeader(size_t plainLength, uint32_t hash, char* out) {
  TextBuilder header = StartText(out, kLongestHeader + 1);
  AddText(&header, kRecordTag);
  AddUnsigned(&header, plainLength);
  AddChar(&header, ' ');
  AddHex(&header, hash, kHashDigits);
  AddChar(&header, '\n');
  return header.length;
}

static size_t BodySize(const WideUnit* text, size_t units) {
  size_t size = 0;
  char bytes[4];
  size_t taken = 1;
  for (size_t i = 0; i < units; i += taken) {
    size += BodyBytesOf(text, units, i, bytes, &taken);
  }
  return size;
}

size_t WideRecordSize(const WideUnit* text, size_t units, size_t plainLength) {
  char header[kLongestHeader + 1];
  return FormatHeader(plainLength, 0, header) + BodySize(text, units) + 1;
}

size_t WriteWideRecord(const WideUnit* text, size_t units, const char* plain,
                       size_t plainLength, char* out, size_t size) {
  char header[kLongestHeader + 1];
  size_t headerLength = FormatHeader(plainLength, PlainFormHash(plain, plainLength), header);
  size_t bodyLength = BodySize(text, units);
  if (headerLength == 0 || size == 0 || headerLength + bodyLength > size - 1) {
    return 0;
  }
  memcpy(out, header, headerLength);
  size_t at = headerLength;
  size_t taken = 1;
  for (size_t i = 0; i < units; i += taken) {
    at += BodyBytesOf(text, units, i, out + at, &taken);
  }
  out[at] = '\0';
  return at;
}

const char* FindWideRecordBody(const char* record, const char* plain, size_t plainLength) {
  if (strncmp(record, kRecordTag, kRecordTagLength) != 0) {
    return nullptr;
  }
  char header[kLongestHeader + 1];
  size_t headerLength = FormatHeader(plainLength, PlainFormHash(plain, plainLength), header);
  // The header this plain form gives, byte for byte: a length with other digits, a hash
  // in capitals or any other spelling is not one this program wrote for it.
  if (headerLength == 0 || strncmp(record, header, headerLength) != 0) {
    return nullptr;
  }
  return record + headerLength;
}

// One character of the body: its code point (a lone surrogate's included) and its length in
// bytes, or 0 when the bytes are not a sequence the writer makes.
static size_t ReadBodyCharacter(const unsigned char* at, unsigned long* point) {
  unsigned lead = at[0];
  if (lead == '\n' || (lead >= kFirstPrintable && lead < kFirstNonAscii)) {
    *point = lead;
    return 1;
  }
  size_t length;
  unsigned long least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    *point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    *point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    *point = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    // A NUL ends the string here too, and is no continuation byte.
    if ((at[i] & 0xC0) != 0x80) {
      return 0;
    }
    *point = (*point << 6) | (at[i] & 0x3F);
  }
  if (*point < least || *point > 0x10FFFF) {
    return 0;
  }
  return length;
}

// The edit form's units for one code point.
static size_t UnitsOf(unsigned long point) {
  if (point == '\n') {
    return 2;
  }
  return point >= 0x10000 ? 2 : 1;
}

size_t WideBodyUnits(const char* body) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(body);
  size_t units = 0;
  while (*at != '\0') {
    unsigned long point = 0;
    size_t length = ReadBodyCharacter(at, &point);
    if (length == 0) {
      return kNotWideBody;
    }
    units += UnitsOf(point);
    at += length;
  }
  return units;
}

size_t DecodeWideBody(const char* body, WideUnit* out, size_t units) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(body);
  size_t written = 0;
  while (*at != '\0') {
    unsigned long point = 0;
    size_t length = ReadBodyCharacter(at, &point);
    if (length == 0 || UnitsOf(point) > units - written) {
      out[0] = 0;
      return kNotWideBody;
    }
    if (point == '\n') {
      out[written++] = '\r';
      out[written++] = '\n';
    } else if (point >= 0x10000) {
      point -= 0x10000;
      out[written++] = static_cast<WideUnit>(0xD800 + (point >> 10));
      out[written++] = static_cast<WideUnit>(0xDC00 + (point & 0x3FF));
    } else {
      out[written++] = static_cast<WideUnit>(point);
    }
    at += length;
  }
  out[written] = 0;
  return written;
}
