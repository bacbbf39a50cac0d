// Fuzzes the side-file writer: the first input byte picks the write (replace a key, empty
// it, remove a section), the rest is the old side file. The result must be a well-formed
// side file holding exactly the whole pairs of the old file that the write keeps, in order,
// then the new pair and the terminator; an old file with bytes the reader could not trust
// must be set aside unchanged, and a whole one must not.
#include "fuzz_store_files.h"
#include "store/store.h"
#include "tests/support/side_file_codec.h"

static const char kSettings[] = "FUZZWRIT.INI";
// The new pair and the terminator, their lengths included.
static const size_t kNewRecordsRoom = 128;

// A record of exactly these bytes (the NUL, when wanted, is part of them).
static std::string Record(const std::string& bytes) {
  return side_file::LengthBytes(static_cast<uint32_t>(bytes.size())) + bytes;
}

static std::string Text(const char* text) {
  return std::string(text, strlen(text) + 1);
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
  std::string old(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string sidePath = fuzz_store::InScratch("FUZZWRIT.DAT");
  std::string damagedPath = fuzz_store::InScratch("FUZZWRIT.BAD");
  fuzz_store::WriteFile(sidePath, data + 1, size - 1);

  std::string match = std::string(section) + "_" + (key != nullptr ? key : "");
  std::string expected;
  expected.reserve(old.size() + kNewRecordsRoom);
  bool whole = false;
  std::string wholeKey = Text(match.c_str());
  static std::vector<fuzz_store::RawPair> trusted;
  fuzz_store::TrustedPairs(old, &whole, &trusted);
  for (const fuzz_store::RawPair& pair : trusted) {
    bool dropped = key != nullptr
                       ? old.compare(pair.keyAt, pair.keyLength, wholeKey) == 0
                       : pair.keyLength >= match.size() &&
                             old.compare(pair.keyAt, match.size(), match) == 0;
    if (!dropped) {
      expected.append(old, pair.start, pair.end - pair.start);
    }
  }
  if (key != nullptr && value[0] != '\0') {
    expected += Record(Text(match.c_str())) + Record(Text(value));
  }
  expected += Record(Text(side_file::kSideEnd));

  if (!WriteSideText(section, key, value, kSettings)) {
    abort();
  }
  if (fuzz_store::ReadFile(sidePath) != expected) {
    abort();
  }
  bool setAside = GetFileAttributesA(damagedPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (setAside == whole || (setAside && fuzz_store::ReadFile(damagedPath) != old)) {
    abort();
  }
  fuzz_store::EndExecution();
  return 0;
}
