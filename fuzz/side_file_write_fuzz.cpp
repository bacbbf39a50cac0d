// Fuzzes the side-file writer on any old side file's bytes: the first input byte picks the
// write (replace a key, empty it, remove a section, and maybe a second pair in the same
// write, as a page's save changes its Unicode record), the rest is the old file. The new file
// must hold exactly the whole pairs of the old one that the write keeps, in order, as the
// test side's careful reader finds them, then the new pairs and the terminator; and the write
// must tell that it leaves bytes out exactly when the old file held any the reader could not
// trust, so that it is set aside first. The write is made from the old bytes held whole and
// again through a small window onto them, as a save reads the old file.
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

// The old file as a save reads it, a window at a time, from the exact-size copy.
struct OldFile {
  const char* bytes;
  DWORD size;
};

static bool ReadOldAt(void* context, DWORD at, char* into, DWORD count) {
  const OldFile* old = static_cast<const OldFile*>(context);
  if (at > old->size || count > old->size - at) {
    abort();
  }
  memcpy(into, old->bytes + at, count);
  return true;
}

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

  // A page's save also replaces or removes its Unicode record in the same write.
  static const char* const kSecondKeys[] = {"UText0", "UText1"};
  static const char* const kSecondValues[] = {"unicode", ""};
  const bool hasSecond = (data[0] & 0x20) != 0;
  struct Change {
    char match[sizeof "Memora Green_UText1"];
    bool wholeKey;
    const char* value;
  } changes[2];
  snprintf(changes[0].match, sizeof changes[0].match, "%s_%s", section,
           key != nullptr ? key : "");
  changes[0].wholeKey = key != nullptr;
  changes[0].value = key != nullptr ? value : nullptr;
  snprintf(changes[1].match, sizeof changes[1].match, "%s_%s", section,
           kSecondKeys[(data[0] >> 6) & 1]);
  changes[1].wholeKey = true;
  changes[1].value = kSecondValues[(data[0] >> 7) & 1];
  const int count = hasSecond ? 2 : 1;
  expected.clear();
  expected.reserve(old.size() + kNewRecordsRoom);
  bool whole = false;
  side_file::TrustedPairs(old, &whole, &trusted);
  for (const side_file::RawPair& pair : trusted) {
    bool dropped = false;
    for (int i = 0; i < count; ++i) {
      const size_t matchLength = strlen(changes[i].match);
      dropped = dropped ||
                (changes[i].wholeKey
                     ? old.compare(pair.keyAt, pair.keyLength, changes[i].match,
                                   matchLength + 1) == 0
                     : pair.keyLength >= matchLength &&
                           old.compare(pair.keyAt, matchLength, changes[i].match,
                                       matchLength) == 0);
    }
    if (!dropped) {
      expected.append(old, pair.start, pair.end - pair.start);
    }
  }
  SideChange given[2];
  for (int i = 0; i < count; ++i) {
    if (changes[i].wholeKey && changes[i].value[0] != '\0') {
      AppendRecord(changes[i].match, &expected);
      AppendRecord(changes[i].value, &expected);
    }
    given[i].match = changes[i].match;
    given[i].wholeKey = changes[i].wholeKey;
    given[i].value = changes[i].value;
  }
  AppendRecord(side_file::kSideEnd, &expected);

  written.clear();
  bool dropsUnread = false;
  if (!ComposeSideFile(side, given, count, Append, &written, &dropsUnread) ||
      written != expected || dropsUnread == whole) {
    abort();
  }
  // The same write through a window smaller than most files, so that its reads begin and end
  // inside lengths, keys and values; its size follows the input's, to vary where they fall.
  static std::vector<char> buffer;
  const DWORD capacity = kSideWindowLeast + static_cast<DWORD>(size * 7 % 512);
  buffer.resize(capacity);
  OldFile oldFile = {file, side.size};
  SideWindow window = {ReadOldAt, &oldFile, side.size, buffer.data(), capacity, 0, 0};
  written.clear();
  dropsUnread = false;
  if (!ComposeSideFileFrom(WindowSource(&window), given, count, Append, &written, &dropsUnread) ||
      written != expected || dropsUnread == whole) {
    abort();
  }
  free(file);
  return 0;
}
