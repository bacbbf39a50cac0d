// The side file's bytes as the tests, fuzzers and benches build and check them, and a whole
// file read through the program's own file calls. Header-only and portable: natively the
// calls are the platform layer's stand-ins, under Wine the system's. Its reader is written
// apart from the store's, from the format alone: the fuzzers compare the store's walker with
// it.
//   Pair, Pairs, kSideEnd, LengthBytes, Record, SideBytes, NextRecord, ParseSide,
//   RawPair, TrustedPairs, ReadWholeFile, ReadWholeFileInto
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/kernel32.h"
#endif

namespace side_file {

typedef std::pair<std::string, std::string> Pair;
typedef std::vector<Pair> Pairs;

const char kSideEnd[] = "[End]";   // the terminator's key, which has no value after it

// A record's length field: four bytes, least significant first.
inline std::string LengthBytes(uint32_t length) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) {
    bytes += static_cast<char>((length >> shift) & 0xFF);
  }
  return bytes;
}

// A record as the side file holds it: the length (NUL included), the text, the NUL.
inline std::string Record(const std::string& text) {
  return LengthBytes(static_cast<uint32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

// The pairs' records, then the terminator unless told otherwise.
inline std::string SideBytes(const Pairs& pairs, bool terminated = true) {
  std::string bytes;
  for (const Pair& pair : pairs) {
    bytes += Record(pair.first) + Record(pair.second);
  }
  return terminated ? bytes + Record(kSideEnd) : bytes;
}

// Reads the record whose length field starts at *at: false when the field or the bytes it
// counts run past the end. Otherwise the record's bytes are [*recordAt, *recordAt +
// *recordLength) and *at is past them. Whether the bytes end in a NUL is the caller's test.
inline bool NextRecord(const std::string& bytes, size_t* at, size_t* recordAt,
                       size_t* recordLength) {
  if (bytes.size() - *at < 4) {
    return false;
  }
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[*at + i])) << (8 * i);
  }
  if (length > bytes.size() - *at - 4) {
    return false;
  }
  *recordAt = *at + 4;
  *recordLength = length;
  *at = *recordAt + length;
  return true;
}

// Strict reading of a side file written by the store: every pair, then exactly the
// terminator and nothing after it. *wellFormed tells whether that held.
inline Pairs ParseSide(const std::string& bytes, bool* wellFormed) {
  Pairs pairs;
  size_t at = 0;
  auto take = [&](std::string* text) {
    size_t recordAt = 0;
    size_t length = 0;
    if (!NextRecord(bytes, &at, &recordAt, &length) || length == 0 ||
        bytes[recordAt + length - 1] != '\0') {
      return false;
    }
    *text = bytes.substr(recordAt, length - 1);
    return true;
  };
  *wellFormed = false;
  std::string key;
  std::string value;
  while (take(&key)) {
    if (key == kSideEnd) {
      *wellFormed = at == bytes.size();
      return pairs;
    }
    if (!take(&value)) {
      return pairs;
    }
    pairs.push_back(Pair(key, value));
  }
  return pairs;
}

// Where one pair lies in a side file: [start, end) holds both records, lengths included.
struct RawPair {
  size_t start;
  size_t end;
  size_t keyAt;        // the key's bytes, NUL included
  size_t keyLength;
  size_t valueAt;      // the value's bytes, as stored
  size_t valueLength;
};

// The pairs a careful reader trusts: whole pairs up to the terminator, the end of the file
// or the first length that runs past the end. *whole tells that nothing else was there.
// The list is the caller's, so that a fuzzer keeps its room from one execution to the next.
inline void TrustedPairs(const std::string& bytes, bool* whole, std::vector<RawPair>* pairs) {
  pairs->clear();
  *whole = false;
  size_t at = 0;
  RawPair pair;
  for (;;) {
    pair.start = at;
    if (!NextRecord(bytes, &at, &pair.keyAt, &pair.keyLength)) {
      *whole = pair.start == bytes.size();
      break;
    }
    if (bytes.compare(pair.keyAt, pair.keyLength, kSideEnd, sizeof kSideEnd) == 0) {
      *whole = at == bytes.size();
      break;
    }
    if (!NextRecord(bytes, &at, &pair.valueAt, &pair.valueLength)) {
      break;
    }
    pair.end = at;
    pairs->push_back(pair);
  }
}

// The file's bytes into *bytes, whose room is kept; "" when it cannot be opened. Read in one
// piece when its length is known, since the fuzzers read every side file they write.
inline void ReadWholeFileInto(const std::string& path, std::string* bytes) {
  bytes->clear();
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    return;
  }
  LONG end = _llseek(file, 0, FILE_END);
  if (end > 0 && _llseek(file, 0, FILE_BEGIN) == 0) {
    bytes->resize(static_cast<size_t>(end));
    UINT got = _lread(file, &(*bytes)[0], static_cast<UINT>(end));
    bytes->resize(got == static_cast<UINT>(-1) ? 0 : got);
  }
  char chunk[4096];
  UINT got;
  while ((got = _lread(file, chunk, sizeof chunk)) > 0 && got != static_cast<UINT>(-1)) {
    bytes->append(chunk, got);
  }
  _lclose(file);
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  ReadWholeFileInto(path, &bytes);
  return bytes;
}

}  // namespace side_file
