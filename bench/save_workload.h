// The page-save workload shared by the native benchmark and the Wine timing harness: a full
// store (four notes of ten pages of about 2 KB each) and its floor, a bare temporary-file
// write, flush and rename of the same bytes; and the first save of a day, which copies the
// store into the day's backup folder before it saves.
#pragma once
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/kernel32.h"
#include "platform/local_date.h"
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

// Every round is a later day than the one before, so each save is the first of its day.
inline bool SaveOnePageOnANewDay(int round) {
  const int kDaysPerMonth = 28;
  const int kMonths = 12;
  static LocalDate day;
  day.year = 2030 + round / (kDaysPerMonth * kMonths);
  day.month = static_cast<unsigned char>(1 + round / kDaysPerMonth % kMonths);
  day.day = static_cast<unsigned char>(1 + round % kDaysPerMonth);
  PinLocalDateForTests(&day);
  bool saved = SaveOnePage(round);
  PinLocalDateForTests(nullptr);
  return saved;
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

// The store's files and its daily copies; a backup folder that holds anything else stays.
inline void RemoveFiles() {
  for (const char* name : {"SAVEBNCH.INI", "SAVEBNCH.DAT", "SAVEBNCH.$$$", "FLOOR.DAT",
                           "FLOOR.$$$"}) {
    DeleteFileA(InWindows(name).c_str());
  }
  std::string backups = InWindows(kBackupFolderName);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((backups + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && found.cFileName[0] != '.') {
        std::string day = backups + "\\" + found.cFileName;
        DeleteFileA((day + "\\SAVEBNCH.INI").c_str());
        DeleteFileA((day + "\\SAVEBNCH.DAT").c_str());
        RemoveDirectoryA(day.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(backups.c_str());
}

}  // namespace save_bench
