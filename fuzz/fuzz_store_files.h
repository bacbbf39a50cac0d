// The store's fuzz targets work in an in-memory file set, so that an execution costs no
// system call: a Windows directory that holds nothing at the start of every execution, and
// raw writes to it (side_file::ReadWholeFileInto reads back); and the side-file pairs a
// careful reader trusts, found from the bytes alone.
//   StartExecution, EndExecution, InScratch, WriteFile, RawPair, TrustedPairs
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/kernel32.h"
#include "tests/support/side_file_codec.h"
#include "sanitizer_options.h"

namespace fuzz_store {

const char kWindowsDirectory[] = "/noterra-fuzz";

// Called first by every execution: whatever the last one left behind is gone.
inline void StartExecution() {
  static bool chosen = false;
  if (!chosen) {
    NativeUseMemoryFiles(true);
    NativeSetWindowsDirectory(kWindowsDirectory);
    chosen = true;
  }
  NativeClearMemoryFiles();
}

// Called last by every execution. libFuzzer runs an input a second time, as a leak check,
// whenever it ends holding more allocations than it started with; an execution that leaves
// its files, or the parse of its settings file, behind would cost two.
inline void EndExecution() {
  NativeClearMemoryFiles();
  NativeForgetParsedProfile();
}

inline std::string InScratch(const char* name) {
  return std::string(kWindowsDirectory) + "\\" + name;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  HFILE file = _lcreat(path.c_str(), 0);
  if (file == HFILE_ERROR) {
    abort();
  }
  if (size > 0 && _lwrite(file, reinterpret_cast<const char*>(data), (UINT)size) != size) {
    abort();
  }
  _lclose(file);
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
// The list is the caller's, kept from one execution to the next for its room: its growth
// then costs an allocation only when an input has more pairs than any before it.
inline void TrustedPairs(const std::string& bytes, bool* whole, std::vector<RawPair>* pairs) {
  pairs->clear();
  *whole = false;
  size_t at = 0;
  RawPair pair;
  for (;;) {
    pair.start = at;
    if (!side_file::NextRecord(bytes, &at, &pair.keyAt, &pair.keyLength)) {
      *whole = pair.start == bytes.size();
      break;
    }
    const char* end = side_file::kSideEnd;
    if (bytes.compare(pair.keyAt, pair.keyLength, end, sizeof side_file::kSideEnd) == 0) {
      *whole = at == bytes.size();
      break;
    }
    if (!side_file::NextRecord(bytes, &at, &pair.valueAt, &pair.valueLength)) {
      break;
    }
    pair.end = at;
    pairs->push_back(pair);
  }
}

}  // namespace fuzz_store
