// Fuzzes the side-file writer: the first input byte picks the write (replace a key, empty
// it, remove a section), the rest is the old side file. The result must be a well-formed
// side file holding exactly the whole pairs of the old file that the write keeps, in order,
// then the new pair and the terminator; an old file with bytes the reader could not trust
// must be set aside unchanged, and a whole one must not.
#include "fuzz_store_files.h"

#include <stdio.h>

#include "store/store.h"
#include "tests/support/side_file_codec.h"

static const char kSettings[] = "FUZZWRIT.INI";
// The new pair and the terminator, their lengths included.
static const size_t kNewRecordsRoom = 128;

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
  fuzz_store::StartExecution();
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
  static std::vector<fuzz_store::RawPair> trusted;
  static const std::string sidePath = fuzz_store::InScratch("FUZZWRIT.DAT");
  static const std::string damagedPath = fuzz_store::InScratch("FUZZWRIT.BAD");
  old.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz_store::WriteFile(sidePath, data + 1, size - 1);

  char match[sizeof "Memora Green_Text1"];
  snprintf(match, sizeof match, "%s_%s", section, key != nullptr ? key : "");
  const size_t matchLength = strlen(match);
  expected.clear();
  expected.reserve(old.size() + kNewRecordsRoom);
  bool whole = false;
  fuzz_store::TrustedPairs(old, &whole, &trusted);
  for (const fuzz_store::RawPair& pair : trusted) {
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

  if (!WriteSideText(section, key, value, kSettings)) {
    abort();
  }
  side_file::ReadWholeFileInto(sidePath, &written);
  if (written != expected) {
    abort();
  }
  bool setAside = GetFileAttributesA(damagedPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (setAside == whole) {
    abort();
  }
  if (setAside) {
    side_file::ReadWholeFileInto(damagedPath, &written);
    if (written != old) {
      abort();
    }
  }
  fuzz_store::EndExecution();
  return 0;
}
