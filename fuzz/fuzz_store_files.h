// Scratch Windows directory and raw file access shared by the store's fuzz targets.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/kernel32.h"

namespace fuzz_store {

// A private folder posing as the Windows directory, made once per fuzzing process.
inline const std::string& ScratchDirectory() {
  static std::string directory = [] {
    char pattern[] = "/tmp/noterra-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      abort();
    }
    NativeSetWindowsDirectory(pattern);
    return std::string(pattern);
  }();
  return directory;
}

inline std::string InScratch(const char* name) {
  return ScratchDirectory() + "\\" + name;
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

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    return bytes;
  }
  char chunk[4096];
  UINT got;
  while ((got = _lread(file, chunk, sizeof chunk)) > 0 && got != (UINT)-1) {
    bytes.append(chunk, got);
  }
  _lclose(file);
  return bytes;
}

}  // namespace fuzz_store
