// Fuzzes the Unicode page record both ways. The input, read as a record, is decoded by the
// program's reader and by a careful one written here from the format alone; the two must
// agree on whether it is a record for the plain form and on every unit. The same input, read
// as UTF-16 units, is written as a record and must read back as its edit form.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "sanitizer_options.h"
#include "store/wide_text.h"

typedef std::basic_string<WideUnit> Wide;

// The careful reader: the units of the body's edit form, or false when the body is damaged.
static bool CarefulDecode(const unsigned char* body, Wide* out) {
  out->clear();
  while (*body != 0) {
    unsigned c = *body;
    if (c == '\n') {
      out->push_back('\r');
      out->push_back('\n');
      ++body;
      continue;
    }
    if (c < 0x20) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<WideUnit>(c));
      ++body;
      continue;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c > 0xF4) {
      return false;
    }
    unsigned long point = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
      if ((body[i] & 0xC0) != 0x80) {
        return false;
      }
      point = point << 6 | (body[i] & 0x3F);
    }
    static const unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (point < kLeast[extra] || point > 0x10FFFF) {
      return false;
    }
    if (point >= 0x10000) {
      out->push_back(static_cast<WideUnit>(0xD800 + ((point - 0x10000) >> 10)));
      out->push_back(static_cast<WideUnit>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<WideUnit>(point));
    }
    body += extra + 1;
  }
  return true;
}

// What the plain rules make of an edit form: CR a line end, LF gone, other controls a space.
static Wide EditFormAfterSave(const Wide& typed) {
  Wide out;
  for (WideUnit unit : typed) {
    if (unit == '\n') {
      continue;
    }
    if (unit == '\r') {
      out.push_back('\r');
      out.push_back('\n');
    } else {
      out.push_back(unit < 0x20 ? ' ' : unit);
    }
  }
  return out;
}

static void ReadAsRecord(const uint8_t* data, size_t size) {
  // The first byte splits the input into a plain form and the record.
  size_t plainLength = size == 0 ? 0 : data[0] % 8;
  if (plainLength + 1 > size) {
    plainLength = size == 0 ? 0 : size - 1;
  }
  const char* plain = reinterpret_cast<const char*>(data + (size == 0 ? 0 : 1));
  size_t at = size == 0 ? 0 : 1 + plainLength;
  // An exact-size copy, so the sanitizer sees any read past the terminator.
  char* record = static_cast<char*>(malloc(size - at + 1));
  memcpy(record, data + at, size - at);
  record[size - at] = '\0';
  const char* body = FindWideRecordBody(record, plain, plainLength);
  if (body != nullptr) {
    Wide careful;
    bool isSound = CarefulDecode(reinterpret_cast<const unsigned char*>(body), &careful);
    size_t units = WideBodyUnits(body);
    if ((units != kNotWideBody) != isSound || (isSound && units != careful.size())) {
      abort();
    }
    if (isSound) {
      WideUnit* out = static_cast<WideUnit*>(malloc((units + 1) * sizeof(WideUnit)));
      if (DecodeWideBody(body, out, units) != units || out[units] != 0 ||
          Wide(out, units) != careful) {
        abort();
      }
      free(out);
    }
  }
  free(record);
}

static void WriteAndReadBack(const uint8_t* data, size_t size) {
  Wide typed;
  for (size_t i = 0; i + 1 < size; i += 2) {
    typed.push_back(static_cast<WideUnit>(data[i] | data[i + 1] << 8));
  }
  const char plain[] = "plain";
  size_t recordSize = WideRecordSize(typed.data(), typed.size(), sizeof plain - 1);
  char* record = static_cast<char*>(malloc(recordSize));
  if (WriteWideRecord(typed.data(), typed.size(), plain, sizeof plain - 1, record,
                      recordSize) != recordSize - 1) {
    abort();
  }
  const char* body = FindWideRecordBody(record, plain, sizeof plain - 1);
  Wide careful;
  const Wide expected = EditFormAfterSave(typed);
  if (body == nullptr || !CarefulDecode(reinterpret_cast<const unsigned char*>(body), &careful) ||
      careful != expected || WideBodyUnits(body) != expected.size()) {
    abort();
  }
  free(record);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAsRecord(data, size);
  WriteAndReadBack(data, size);
  return 0;
}
