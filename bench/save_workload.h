// The page-save workload shared by the native benchmark and the Wine timing harness: a full
// store (four notes of ten pages of about 2 KB each) and its floor, a bare temporary-file
// write, flush and rename of the same bytes.
#pragma once
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/kernel32.h"
#include "store/store.h"
#include "tests/support/side_file_codec.h"

namespace save_bench {

const char kSettingsName[] = "SAVEBNCH.INI";
const int kPages = 10;
const size_t kPageBytes = 2000;
static const char* const kSections[] = {"Memora", "Memora Green", "Memora Blue", "Memora Red"};

inline std::string PageText(int seed) {
  std::string text;
  while (text.size() < kPageBytes) {
    text += "Line of a page text " + std::to_string(seed) + " with a date @24/12\xA3";
  }
  text.resize(kPageBytes);
  return text;
}

inline std::string InWindows(const char* name) {
  char directory[MAX_PATH];
  GetWindowsDirectoryA(directory, sizeof directory);
  return std::string(directory) + "\\" + name;
}

// Fills the store through the store itself and a realistic settings file beside it.
inline bool PrepareFullStore() {
  char number[16];
  for (const char* section : kSections) {
    WritePrivateProfileStringA(section, "TopMost", "1", kSettingsName);
    WritePrivateProfileStringA(section, "lfHeight", "16", kSettingsName);
    WritePrivateProfileStringA(section, "lfFaceName", "Arial", kSettingsName);
    for (int page = 0; page < kPages; ++page) {
      snprintf(number, sizeof number, "Title%d", page);
      WritePrivateProfileStringA(section, number, "A page title", kSettingsName);
      snprintf(number, sizeof number, "Text%d", page);
      if (!WriteSideText(section, number, PageText(page).c_str(), kSettingsName)) {
        return false;
      }
    }
  }
  return true;
}

inline bool SaveOnePage(int round) {
  return WriteSideText("Memora Green", "Text5", PageText(round % kPages).c_str(), kSettingsName);
}

inline std::string SideFileBytes() { return side_file::ReadWholeFile(InWindows("SAVEBNCH.DAT")); }

// The least any safe save must do: write the new file whole, flush it, rename it in place.
inline bool SaveFloor(const std::string& bytes) {
  std::string temp = InWindows("FLOOR.$$$");
  std::string target = InWindows("FLOOR.DAT");
  HFILE file = _lcreat(temp.c_str(), 0);
  if (file == HFILE_ERROR) {
    return false;
  }
  bool written = _lwrite(file, bytes.data(), (UINT)bytes.size()) == bytes.size() &&
                 FlushFileHandle(file);
  _lclose(file);
  return written && MoveFileExA(temp.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

inline void RemoveFiles() {
  for (const char* name : {"SAVEBNCH.INI", "SAVEBNCH.DAT", "SAVEBNCH.$$$", "FLOOR.DAT",
                           "FLOOR.$$$"}) {
    DeleteFileA(InWindows(name).c_str());
  }
}

}  // namespace save_bench
