// Fuzzes the side-file writer on any old side file's bytes: the first input byte picks the
// write (replace a key, empty it, remove a section), the rest is the old file. The new file
// must hold exactly the whole pairs of the old one that the write keeps, in order, as the
// test side's careful reader finds them, then the new pair and the terminator; and the write
// must tell that it leaves bytes out exactly when the old file held any the reader could not
// trust, so that it is set aside first.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "sanitizer_options.h"
#include "store/side_records.h"
#include "tests/support/side_file_codec.h"

// The new pair and the terminator, their lengths included.
static const size_t kNewRecordsRoom = 128;

static bool Append(const char* bytes, DWORD count, void* context) {
  static_cast<std::string*>(context)->append(bytes, count);
  return true;
}

// A record of exactly these bytes, the NUL included, at the end of *out.
static void AppendRecord(const char* text, std::string* out) {
  const size_t length = strlen(text) + 1;
  out->append(side_file::LengthBytes(static_cast<uint32_t>(length)));
  out->append(text, length);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  static const char* const kSections[] = {"Memora", "Memora Green"};
  static const char* const kKeys[] = {"Text0", "Text1", nullptr};
  static const char* const kValues[] = {"new text", "", "[End]"};
  const char* section = kSections[data[0] & 1];
  const char* key = kKeys[(data[0] >> 1) % 3];
  const char* value = kValues[(data[0] >> 3) % 3];
  // Kept from one execution to the next for their room: an execution then allocates only
  // when its files are larger than any before.
  static std::string old;
  static std::string expected;
  static std::string written;
  static std::vector<side_file::RawPair> trusted;
  old.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  // An exact-size copy, so the sanitizer sees a read past the old file's end.
  char* file = static_cast<char*>(malloc(size - 1 > 0 ? size - 1 : 1));
  memcpy(file, data + 1, size - 1);
  const SideSpan side = {file, static_cast<DWORD>(size - 1)};

  char match[sizeof "Memora Green_Text1"];
  snprintf(match, sizeof match, "%s_%s", section, key != nullptr ? key : "");
  const size_t matchLength = strlen(match);
  expected.clear();
  expected.reserve(old.size() + kNewRecordsRoom);
  bool whole = false;
  side_file::TrustedPairs(old, &whole, &trusted);
  for (const side_file::RawPair& pair : trusted) {
    bool dropped = key != nullptr
                       ? old.compare(pair.keyAt, pair.keyLength, match, matchLength + 1) == 0
                       : pair.keyLength >= matchLength &&
                             old.compare(pair.keyAt, matchLength, match, matchLength) == 0;
    if (!dropped) {
      expected.append(old, pair.start, pair.end - pair.start);
    }
  }
  if (key != nullptr && value[0] != '\0') {
    AppendRecord(match, &expected);
    AppendRecord(value, &expected);
  }
  AppendRecord(side_file::kSideEnd, &expected);

  written.clear();
  bool dropsUnread = false;
  if (!ComposeSideFile(side, match, key != nullptr, key != nullptr ? value : nullptr, Append,
                       &written, &dropsUnread) ||
      written != expected || dropsUnread == whole) {
    abort();
  }
  free(file);
  return 0;
}
