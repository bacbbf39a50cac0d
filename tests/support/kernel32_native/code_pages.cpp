// The stand-in's code page conversions: the Western code page 1252 as the ANSI one, and
// UTF-8, with the contracts of the Windows calls (a size of 0 asks for the length; a length
// of -1 takes the text to its NUL and counts the NUL too; 0 on a buffer too small).
//   WideCharToMultiByte, MultiByteToWideChar
#include "kernel32_native.h"

// Bytes 0x80 to 0x9F of code page 1252; 0 where the code page has no character.
static const WCHAR kWestern80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

static int WesternByteOf(WCHAR unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    return unit;
  }
  for (int i = 0; i < 32; ++i) {
    if (kWestern80[i] != 0 && kWestern80[i] == unit) {
      return 0x80 + i;
    }
  }
  return -1;
}

static WCHAR WesternUnitOf(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    // Wine and Windows give the control character of the same value for the five holes.
    return kWestern80[byte - 0x80] != 0 ? kWestern80[byte - 0x80] : byte;
  }
  return byte;
}

// Appends one byte when there is room; counts it always.
static bool Put(char* out, int size, int* at, char byte) {
  if (size != 0) {
    if (*at >= size) {
      return false;
    }
    out[*at] = byte;
  }
  ++*at;
  return true;
}

static bool PutWide(WCHAR* out, int units, int* at, WCHAR unit) {
  if (units != 0) {
    if (*at >= units) {
      return false;
    }
    out[*at] = unit;
  }
  ++*at;
  return true;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* text, int units, LPSTR out,
                        int size, LPCSTR defaultChar, BOOL* usedDefault) {
  if (units < 0) {
    units = 0;
    while (text[units] != 0) {
      ++units;
    }
    ++units;
  }
  if (usedDefault != nullptr) {
    *usedDefault = FALSE;
  }
  int at = 0;
  for (int i = 0; i < units; ++i) {
    unsigned long point = text[i];
    if (codePage != CP_UTF8) {
      int byte = WesternByteOf(text[i]);
      if (byte < 0) {
        // A surrogate pair is one character, so it becomes one default character.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
          ++i;
        }
        byte = static_cast<unsigned char>(defaultChar != nullptr ? defaultChar[0] : '?');
        if (usedDefault != nullptr) {
          *usedDefault = TRUE;
        }
      }
      if (!Put(out, size, &at, static_cast<char>(byte))) {
        return 0;
      }
      continue;
    }
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    char bytes[4];
    int count;
    if (point < 0x80) {
      bytes[0] = static_cast<char>(point);
      count = 1;
    } else if (point < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (point >> 6));
      bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
      count = 2;
    } else if (point < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (point >> 12));
      bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
      count = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (point >> 18));
      bytes[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (point & 0x3F));
      count = 4;
    }
    for (int b = 0; b < count; ++b) {
      if (!Put(out, size, &at, bytes[b])) {
        return 0;
      }
    }
  }
  return at;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, WCHAR* out,
                        int units) {
  if (length < 0) {
    length = 0;
    while (text[length] != '\0') {
      ++length;
    }
    ++length;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  int at = 0;
  for (int i = 0; i < length; ++i) {
    if (codePage != CP_UTF8) {
      if (!PutWide(out, units, &at, WesternUnitOf(bytes[i]))) {
        return 0;
      }
      continue;
    }
    unsigned long point = bytes[i];
    int extra = point >= 0xF0 ? 3 : point >= 0xE0 ? 2 : point >= 0xC0 ? 1 : 0;
    if (point >= 0x80 && point < 0xC0) {
      point = 0xFFFD;
    } else if (extra > 0) {
      point &= 0x3F >> extra;
      for (int k = 0; k < extra; ++k) {
        if (i + 1 >= length || (bytes[i + 1] & 0xC0) != 0x80) {
          point = 0xFFFD;
          break;
        }
        point = point << 6 | (bytes[++i] & 0x3F);
      }
    }
    if (point >= 0x10000) {
      point -= 0x10000;
      if (!PutWide(out, units, &at, static_cast<WCHAR>(0xD800 + (point >> 10))) ||
          !PutWide(out, units, &at, static_cast<WCHAR>(0xDC00 + (point & 0x3FF)))) {
        return 0;
      }
    } else if (!PutWide(out, units, &at, static_cast<WCHAR>(point))) {
      return 0;
    }
  }
  return at;
}
