// Scratch store files for the store and platform tests. Natively a fresh folder stands in
// for the Windows directory; under Wine the prefix's own Windows directory is used with
// names made unique by the process id and a counter. Every file and folder a test creates
// through the fixture is removed afterwards, and so are the daily copies its saves made.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kernel32.h"
#include "store/note_store.h"
#include "store/store.h"
#include "tests/support/side_file_codec.h"

#ifdef _WIN32
#include <process.h>
#define STORE_TEST_PROCESS_ID _getpid
#else
#include <unistd.h>
#define STORE_TEST_PROCESS_ID getpid
#endif

namespace store_test {

using side_file::LengthBytes;
using side_file::Pair;
using side_file::Pairs;
using side_file::ParseSide;
using side_file::Record;
using side_file::SideBytes;

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    char folder[] = "/tmp/noterra-store-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    nativeFolder_ = folder;
    NativeSetWindowsDirectory(folder);
#endif
    char directory[MAX_PATH];
    UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<UINT>(MAX_PATH));
    windowsDirectory_ = directory;
    static int counter;
    char name[32];
    unsigned process = static_cast<unsigned>(STORE_TEST_PROCESS_ID()) % 100000u;
    snprintf(name, sizeof name, "ST%05u%c", process, 'A' + counter++ % 26);
    stem_ = name;
    settingsName_ = stem_ + ".INI";
    UseSettingsName(settingsName_);
    gPageSize = kDefaultPageSize;
    ASSERT_TRUE(ResizeTextBuffers());
  }

  void TearDown() override {
#ifndef _WIN32
    NativeFailCall(0, false);
    NativeFailGlobalAllocAfter(-1);
    NativeFailFileWritesAfter(-1);
    NativeFailFileCopiesAfter(-1);
    NativeFailDiskFreeSpaceAfter(-1);
    NativeLimitDiskSpace(-1);
#endif
    FreeTextBuffers();
    gPageSize = kDefaultPageSize;
    strcpy(gSettingsFileName, kDefaultSettingsFileName);
    RemoveDailyCopies();
    for (size_t i = files_.size(); i-- > 0;) {
      DeleteFileA(files_[i].c_str());
    }
    for (size_t i = folders_.size(); i-- > 0;) {
      RemoveDirectoryA(folders_[i].c_str());
    }
#ifndef _WIN32
    NativeSetWindowsDirectory(nullptr);
    rmdir(nativeFolder_.c_str());
#endif
  }

  // Makes `name` (bare or with a folder) the settings file of the test and registers its
  // store files for deletion.
  // The store's own calls (ReadStoredPageText, the scan) use it through gSettingsFileName.
  void UseSettingsName(const std::string& name) {
    settingsName_ = name;
    if (name.size() < sizeof gSettingsFileName) {
      strcpy(gSettingsFileName, name.c_str());
    }
    bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    settingsPath_ = hasFolder ? name : InWindows(name);
    std::string stem = settingsPath_.substr(0, settingsPath_.size() - 3);
    sidePath_ = stem + "DAT";
    tempPath_ = stem + "$$$";
    damagedPath_ = DamagedCopyPath(0);
    size_t separator = settingsPath_.find_last_of("\\/");
    if (separator != std::string::npos) {
      storeFolders_.push_back(settingsPath_.substr(0, separator));
      storeNames_.push_back(settingsPath_.substr(separator + 1));
      storeNames_.push_back(sidePath_.substr(separator + 1));
    }
    Track(settingsPath_);
    Track(sidePath_);
    Track(tempPath_);
    for (int index = 0; index < kDamagedCopies; ++index) {
      Track(DamagedCopyPath(index));
    }
  }

  // The series of names damaged side files are set aside under: BAD, then BA1 to BA9.
  static const int kDamagedCopies = 10;
  std::string DamagedCopyPath(int index) const {
    std::string stem = sidePath_.substr(0, sidePath_.size() - 3);
    return index == 0 ? stem + "BAD" : stem + "BA" + static_cast<char>('0' + index);
  }

  std::string InWindows(const std::string& name) const {
    return windowsDirectory_ + "\\" + name;
  }

  void Track(const std::string& path) { files_.push_back(path); }

  void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    folders_.push_back(path);
  }

  static bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR) << path;
    if (!bytes.empty()) {
      ASSERT_EQ(_lwrite(file, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    }
    _lclose(file);
  }

  static std::string ReadBytes(const std::string& path) { return side_file::ReadWholeFile(path); }

  void WriteSide(const Pairs& pairs) { WriteBytes(sidePath_, SideBytes(pairs)); }

  Pairs SidePairs() {
    bool wellFormed = false;
    Pairs pairs = ParseSide(ReadBytes(sidePath_), &wellFormed);
    EXPECT_TRUE(wellFormed) << "side file is not a well-formed record list";
    return pairs;
  }

  // The settings file as a private-profile text, written raw (CR LF line ends).
  void WriteSettings(const std::string& text) { WriteBytes(settingsPath_, text); }

  std::string Read(const char* section, const char* key, DWORD size = 0) {
    if (size == 0) {
      size = gPageSize;
    }
    std::vector<char> buffer(size, '\x7F');
    ReadProfileText(section, key, buffer.data(), size, settingsName_.c_str());
    return std::string(buffer.data());
  }

  std::string Setting(const char* section, const char* key) {
    char buffer[256];
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, settingsName_.c_str());
    return buffer;
  }

  bool Write(const char* section, const char* key, const char* value) {
    return WriteSideText(section, key, value, settingsName_.c_str());
  }

  std::string windowsDirectory_;
  std::string stem_;
  std::string settingsName_;
  std::string settingsPath_;
  std::string sidePath_;
  std::string tempPath_;
  std::string damagedPath_;   // the first name a damaged side file is set aside under

  // <store folder>\NoterraBackup\<day>\ of every store the test used: its copies and the
  // part copies of an unfinished one go, then every folder left empty.
  void RemoveDailyCopies() {
    for (const std::string& folder : storeFolders_) {
      std::string backups = folder + "\\" + kBackupFolderName;
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA((backups + "\\*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          std::string day = backups + "\\" + found.cFileName;
          bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
          if (isFolder && found.cFileName[0] != '.') {
            for (const std::string& name : storeNames_) {
              DeleteFileA((day + "\\" + name).c_str());
              DeleteFileA((day + "\\" + name + ".part").c_str());
            }
            RemoveDirectoryA(day.c_str());
          }
        } while (FindNextFileA(search, &found));
        FindClose(search);
      }
      RemoveDirectoryA(backups.c_str());
    }
  }

 private:
  std::vector<std::string> storeFolders_;
  std::vector<std::string> storeNames_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
  std::string nativeFolder_;
};

// What an idle save in a test hands back: how often its result was taken, and the last one.
struct TakenResults {
  int calls = 0;
  PageStoreResult last = {false, false};
};

inline void CountTaken(const PageStoreResult& result, void* context) {
  TakenResults* taken = static_cast<TakenResults*>(context);
  ++taken->calls;
  taken->last = result;
}

inline void NoNudge(void*) {}

// An idle save's calls that nudge nothing and count each result taken into *taken.
inline BackgroundPageCalls CountingCalls(TakenResults* taken) {
  const BackgroundPageCalls calls = {NoNudge, CountTaken, taken};
  return calls;
}

}  // namespace store_test
