// Scratch Windows directory and raw file access shared by the store's fuzz targets.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <dirent.h>
#include <unistd.h>

#include <string>

#include "platform/kernel32.h"

namespace fuzz_store {

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

// The fuzzer ends through exit(), so the scratch folder goes with it.
inline void RemoveScratchDirectory() {
  const std::string& path = ScratchPath();
  DIR* folder = opendir(path.c_str());
  if (folder != nullptr) {
    while (struct dirent* entry = readdir(folder)) {
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
        unlink((path + "/" + entry->d_name).c_str());
      }
    }
    closedir(folder);
  }
  rmdir(path.c_str());
}

// A private folder posing as the Windows directory, made once per fuzzing process.
inline const std::string& ScratchDirectory() {
  if (ScratchPath().empty()) {
    char pattern[] = "/tmp/noterra-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      abort();
    }
    ScratchPath() = pattern;
    NativeSetWindowsDirectory(pattern);
    atexit(RemoveScratchDirectory);
  }
  return ScratchPath();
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
