// The store's fuzz targets work in an in-memory file set, so that an execution costs no
// system call: a Windows directory that holds nothing at the start of every execution, and
// raw writes to it.
//   StartExecution, EndExecution, InScratch, WriteFile
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/kernel32.h"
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

}  // namespace fuzz_store
