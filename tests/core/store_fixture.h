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
#include "store/store.h"

#ifdef _WIN32
#include <process.h>
#define STORE_TEST_PROCESS_ID _getpid
#else
#include <unistd.h>
#define STORE_TEST_PROCESS_ID getpid
#endif

namespace store_test {

typedef std::pair<std::string, std::string> Pair;
typedef std::vector<Pair> Pairs;

inline std::string LengthBytes(unsigned length) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) {
    bytes += static_cast<char>((length >> shift) & 0xFF);
  }
  return bytes;
}

// A record as the side file holds it: little-endian length (NUL included), text, NUL.
inline std::string Record(const std::string& text) {
  return LengthBytes(static_cast<unsigned>(text.size() + 1)) + text + std::string(1, '\0');
}

inline std::string SideBytes(const Pairs& pairs, bool terminated = true) {
  std::string bytes;
  for (const Pair& pair : pairs) {
    bytes += Record(pair.first) + Record(pair.second);
  }
  return terminated ? bytes + Record("[End]") : bytes;
}

// Strict reading of a side file written by the store: every pair, then exactly the
// terminator and nothing after it. *wellFormed tells whether that held.
inline Pairs ParseSide(const std::string& bytes, bool* wellFormed) {
  Pairs pairs;
  size_t at = 0;
  auto take = [&](std::string* text) {
    if (bytes.size() - at < 4) {
      return false;
    }
    unsigned length = 0;
    for (int i = 0; i < 4; ++i) {
      length |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    at += 4;
    if (length == 0 || bytes.size() - at < length || bytes[at + length - 1] != '\0') {
      return false;
    }
    *text = bytes.substr(at, length - 1);
    at += length;
    return true;
  };
  *wellFormed = false;
  std::string key;
  std::string value;
  while (take(&key)) {
    if (key == "[End]") {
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
    // The host's call: with the in-memory file set the folder exists only on the host.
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

  static std::string ReadBytes(const std::string& path) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) {
      return std::string();
    }
    std::string bytes;
    char chunk[4096];
    UINT got;
    while ((got = _lread(file, chunk, sizeof chunk)) > 0 && got != static_cast<UINT>(-1)) {
      bytes.append(chunk, got);
    }
    _lclose(file);
    return bytes;
  }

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

  // <store folder>\NoterraBackup\<day>\ of every store the test used: its copies go, then
  // every folder left empty.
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

}  // namespace store_test
