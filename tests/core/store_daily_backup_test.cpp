// The daily copies of the store: taken before the first save of a day, as the files stood;
// kept once a day even over several runs; only whole copies count, and only the newest seven
// of them dated up to today are kept; and never in a save's way, not even on a full disk.
#include "store_fixture.h"

#include <algorithm>
#include <map>

#include "platform/local_date.h"
#include "tests/local_date_support.h"

namespace store_test {
namespace {

// Compared byte for byte with the copies, so line ends count too.
const char kOldSettings[] = "[Memora]\r\nTitle0=Old title\r\n";
const Pairs kOldPages = {{"Memora_Text0", "old text"}, {"Memora_Text1", "second page"}};

class DailyBackup : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Every test begins on the same day, so a backup remembered from the test before would
    // otherwise count as today's.
    ForgetDailyBackupForTests();
    PinDay(DateYMD(2026, 12, 22));
  }

  void TearDown() override {
    PinLocalDateForTests(nullptr);
    ForgetDailyBackupForTests();
    StoreFixture::TearDown();
  }

  void PinDay(const LocalDate& date) {
    // The date is held in the fixture, so the address handed over stays valid until TearDown
    // unpins it.
    pinned_ = date;
    PinLocalDateForTests(&pinned_);
  }

  std::string StoreFolder() const {
    return settingsPath_.substr(0, settingsPath_.find_last_of("\\/"));
  }
  std::string Backups() const { return StoreFolder() + "\\" + kBackupFolderName; }
  std::string Copy(const std::string& day, const std::string& path) const {
    // A copy keeps its file's own name inside the day's folder, as in 2026-12-22\name.INI under
    // the backup folder.
    return Backups() + "\\" + day + "\\" + path.substr(path.find_last_of("\\/") + 1);
  }

  // Names of the day folders, sorted.
  std::vector<std::string> Days() const {
    std::vector<std::string> days;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((Backups() + "\\*").c_str(), &found);
    // A missing backup folder gives an empty list, not a failure.
    if (search == INVALID_HANDLE_VALUE) {
      return days;
    }
    do {
      // Takes folders only and skips the "." and ".." entries. A plain file with a day's name is
      // left out, but a folder of another name is listed.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && found.cFileName[0] != '.') {
        days.push_back(found.cFileName);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The search promises no order. Zero-padded year-month-day names sort by date when sorted as
    // text.
    std::sort(days.begin(), days.end());
    return days;
  }

  void WriteOldStore() {
    WriteSettings(kOldSettings);
    WriteSide(kOldPages);
  }

  // What a folder holds: each file's bytes by name, each folder as its name and "\".
  static std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return contents;
    }
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") {
        continue;
      }
      bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      contents[isFolder ? name + "\\" : name] = isFolder ? "" : ReadBytes(folder + "\\" + name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return contents;
  }

  static std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
  }

  std::string Part(const std::string& day, const std::string& path) const {
    return Copy(day, path) + ".part";
  }

  LocalDate pinned_;
};

TEST_F(DailyBackup, FirstSaveOfADayCopiesBothFilesAsTheyStoodBeforeIt) {
  const std::string subfolder = InWindows(stem_ + "D");
  // The second pass puts the store in a folder of its own, where the backup folder must then
  // appear as well.
  for (bool inSubfolder : {false, true}) {
    SCOPED_TRACE(inSubfolder ? "settings file in a folder of its own" : "bare settings name");
    if (inSubfolder) {
      MakeFolder(subfolder);
      UseSettingsName(subfolder + "\\" + stem_ + ".INI");
      // The calendar is back on the 22nd for this pass, so the first pass's backup of that day has
      // to be forgotten.
      ForgetDailyBackupForTests();
    }
    WriteOldStore();
    const std::string oldSide = ReadBytes(sidePath_);
    ASSERT_TRUE(Write("Memora", "Text0", "new text"));
    EXPECT_EQ(Days(), std::vector<std::string>({"2026-12-22"}));
    EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
    EXPECT_EQ(ReadBytes(Copy("2026-12-22", sidePath_)), oldSide);
    // The store itself moved on as always.
    EXPECT_EQ(Read("Memora", "Text0"), "new text");
    EXPECT_EQ(Read("Memora", "Text1"), "second page");

    // Later saves that day leave the day's copy alone; the next day copies the new state.
    ASSERT_TRUE(Write("Memora", "Text1", "later that day"));
    EXPECT_EQ(ReadBytes(Copy("2026-12-22", sidePath_)), oldSide);
    // Taken before the next day's save, so it holds "later that day" but not "next morning".
    const std::string evening = ReadBytes(sidePath_);
    PinDay(DateYMD(2026, 12, 23));
    ASSERT_TRUE(Write("Memora", "Text1", "next morning"));
    EXPECT_EQ(Days(), std::vector<std::string>({"2026-12-22", "2026-12-23"}));
    EXPECT_EQ(ReadBytes(Copy("2026-12-23", sidePath_)), evening);
    EXPECT_EQ(ReadBytes(Copy("2026-12-22", sidePath_)), oldSide);
    PinDay(DateYMD(2026, 12, 22));
  }
}

TEST_F(DailyBackup, ALaterRunTheSameDayKeepsTheDaysFirstCopy) {
  WriteOldStore();
  const std::string oldSide = ReadBytes(sidePath_);
  ASSERT_TRUE(Write("Memora", "Text0", "first run"));
  // A file of the user's beside the copy changes nothing.
  const std::string letter = Backups() + "\\2026-12-22\\letter.txt";
  Track(letter);
  WriteBytes(letter, "the user's own");
  ForgetDailyBackupForTests();   // the program starts again
  ASSERT_TRUE(Write("Memora", "Text0", "second run"));
  EXPECT_EQ(ReadBytes(Copy("2026-12-22", sidePath_)), oldSide);
  EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
  EXPECT_EQ(ReadBytes(letter), "the user's own");
  DeleteFileA(letter.c_str());
}

TEST_F(DailyBackup, AStoreNotYetWrittenLeavesNoFolder) {
  ASSERT_TRUE(Write("Memora", "Text0", "the very first page"));
  // Neither file existed before this save, so there was nothing to copy.
  EXPECT_FALSE(Exists(Backups()));
  // Only the side file exists after that save: the next day keeps it alone.
  PinDay(DateYMD(2026, 12, 23));
  ASSERT_TRUE(Write("Memora", "Text0", "next day"));
  EXPECT_TRUE(Exists(Copy("2026-12-23", sidePath_)));
  EXPECT_FALSE(Exists(Copy("2026-12-23", settingsPath_)));
}

TEST_F(DailyBackup, OnlyTheNewestSevenDaysStay) {
  WriteOldStore();
  // Days with saves, a gap between some; the folders after each day's save.
  struct Step {
    LocalDate day;
    std::vector<std::string> kept;
  } steps[] = {
      {DateYMD(2026, 12, 1), {"2026-12-01"}},
      {DateYMD(2026, 12, 2), {"2026-12-01", "2026-12-02"}},
      {DateYMD(2026, 12, 5), {"2026-12-01", "2026-12-02", "2026-12-05"}},
      {DateYMD(2026, 12, 6), {"2026-12-01", "2026-12-02", "2026-12-05", "2026-12-06"}},
      {DateYMD(2026, 12, 9), {"2026-12-01", "2026-12-02", "2026-12-05", "2026-12-06", "2026-12-09"}},
      {DateYMD(2026, 12, 10),
       {"2026-12-01", "2026-12-02", "2026-12-05", "2026-12-06", "2026-12-09", "2026-12-10"}},
      {DateYMD(2026, 12, 11),
       {"2026-12-01", "2026-12-02", "2026-12-05", "2026-12-06", "2026-12-09", "2026-12-10",
        "2026-12-11"}},
      {DateYMD(2026, 12, 31),
       {"2026-12-02", "2026-12-05", "2026-12-06", "2026-12-09", "2026-12-10", "2026-12-11",
        "2026-12-31"}},
      {DateYMD(2027, 1, 3),
       {"2026-12-05", "2026-12-06", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-31",
        "2027-01-03"}},
      // The clock set back: today's copy is made; the days after it are neither counted nor
      // deleted, so none of the real days goes.
      {DateYMD(2026, 12, 7),
       {"2026-12-05", "2026-12-06", "2026-12-07", "2026-12-09", "2026-12-10", "2026-12-11",
        "2026-12-31", "2027-01-03"}},
      // Put right again, they are real days, and the newest seven stay.
      {DateYMD(2027, 1, 4),
       {"2026-12-07", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-31", "2027-01-03",
        "2027-01-04"}},
  };
  // What is not a day folder of the backups is never touched.
  MakeFolder(Backups());
  const std::string stray = Backups() + "\\notes";
  MakeFolder(stray);
  const std::string dayNamedFile = Backups() + "\\2026-11-30";
  Track(dayNamedFile);
  WriteBytes(dayNamedFile, "a file, not a folder");
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.day.year << "-" << int(step.day.month) << "-"
                                    << int(step.day.day));
    PinDay(step.day);
    ASSERT_TRUE(Write("Memora", "Text0", "a save"));
    std::vector<std::string> days = Days();
    days.erase(std::remove(days.begin(), days.end(), "notes"), days.end());
    EXPECT_EQ(days, step.kept);
  }
  EXPECT_TRUE(Exists(stray));
  EXPECT_EQ(ReadBytes(dayNamedFile), "a file, not a folder");
}

// Whatever stands in the way of a copy, the save goes on and the store reads as saved.
TEST_F(DailyBackup, NoFailureOfTheCopyStopsTheSave) {
  enum Fault { kBackupsIsAFile, kDayIsAFile, kCopyIsAFolder, kFirstCopyFails, kSecondCopyFails };
  struct Case {
    const char* name;
    Fault fault;
  } cases[] = {
      {"NoterraBackup is a file", kBackupsIsAFile},
      {"the day's folder is a file", kDayIsAFile},
      {"a folder stands where the side file's copy goes", kCopyIsAFolder},
#ifndef _WIN32
      {"the settings file's copy fails", kFirstCopyFails},
      {"the side file's copy fails", kSecondCopyFails},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetDailyBackupForTests();
    WriteOldStore();
    std::string blocker;
    switch (c.fault) {
      case kBackupsIsAFile:
        blocker = Backups();
        break;
      case kDayIsAFile:
        MakeFolder(Backups());
        blocker = Backups() + "\\2026-12-22";
        break;
      case kCopyIsAFolder:
        MakeFolder(Backups());
        MakeFolder(Backups() + "\\2026-12-22");
        MakeFolder(Copy("2026-12-22", sidePath_));
        break;
      case kFirstCopyFails:
#ifndef _WIN32
        NativeFailFileCopiesAfter(0);
#endif
        break;
      case kSecondCopyFails:
#ifndef _WIN32
        NativeFailFileCopiesAfter(1);
#endif
        break;
    }
    if (!blocker.empty()) {
      Track(blocker);
      WriteBytes(blocker, "in the way");
    }
    EXPECT_TRUE(Write("Memora", "Text0", c.name));
    EXPECT_EQ(Read("Memora", "Text0"), c.name);
    EXPECT_EQ(Read("Memora", "Text1"), "second page");
    EXPECT_EQ(Setting("Memora", "Title0"), "Old title");
    if (!blocker.empty()) {
      EXPECT_EQ(ReadBytes(blocker), "in the way");
      DeleteFileA(blocker.c_str());
    }
    // A copy that failed is removed whole, with the day folder made for it; a half copy
    // would count as the day's.
    if (c.fault == kCopyIsAFolder) {
      EXPECT_EQ(Contents(Backups() + "\\2026-12-22"),
                (std::map<std::string, std::string>{{NameOf(sidePath_) + "\\", ""}}));
      RemoveDirectoryA(Copy("2026-12-22", sidePath_).c_str());
    }
    if (c.fault == kFirstCopyFails || c.fault == kSecondCopyFails) {
      EXPECT_FALSE(Exists(Backups()));
    }
#ifndef _WIN32
    NativeFailFileCopiesAfter(-1);
#endif
    RemoveDailyCopies();
  }
}

// A half copy left in today's folder (a run that ended during the copy, or a copy that
// Wine's CopyFileA cut short on a full disk) is not the day's copy: the next first save
// makes it whole.
TEST_F(DailyBackup, AHalfCopyInTodaysFolderIsMadeAgain) {
  enum Left { kCutSettingsOnly, kFinalsAndAPart, kPartsOnly };
  struct Case {
    const char* name;
    Left left;
  } cases[] = {
      {"only a cut copy of the settings file", kCutSettingsOnly},
      {"a crash between the renames: both names and a part", kFinalsAndAPart},
      {"a crash during the copy: part files alone", kPartsOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetDailyBackupForTests();
    WriteOldStore();
    const std::string oldSide = ReadBytes(sidePath_);
    MakeFolder(Backups());
    MakeFolder(Backups() + "\\2026-12-22");
    const std::string day = "2026-12-22";
    switch (c.left) {
      case kCutSettingsOnly:
        WriteBytes(Copy(day, settingsPath_), "[Memora]\r\nTit");
        break;
      case kFinalsAndAPart:
        WriteBytes(Copy(day, settingsPath_), kOldSettings);
        WriteBytes(Copy(day, sidePath_), oldSide.substr(0, oldSide.size() / 2));
        WriteBytes(Part(day, settingsPath_), kOldSettings);
        break;
      case kPartsOnly:
        WriteBytes(Part(day, settingsPath_), kOldSettings);
        WriteBytes(Part(day, sidePath_), oldSide.substr(0, 5));
        break;
    }
    ASSERT_TRUE(Write("Memora", "Text0", "first save of the run"));
    EXPECT_EQ(Contents(Backups() + "\\" + day),
              (std::map<std::string, std::string>{{NameOf(settingsPath_), kOldSettings},
                                                  {NameOf(sidePath_), oldSide}}));
    RemoveDailyCopies();
  }
}

// Only complete copies of this store dated up to today count towards the seven kept. Empty
// folders (days whose copy failed), half copies, days after today (a clock set wrong) and
// folders holding anything else never push a good copy out, and only our own copies in
// days older than the seventh are deleted.
TEST_F(DailyBackup, OnlyCompleteCopiesUpToTodayCountAndNothingElseIsDeleted) {
  WriteOldStore();
  const std::string oldSide = ReadBytes(sidePath_);
  enum Holds { kComplete, kEmpty, kSettingsOnly, kFinalAndPart, kPartsOnly, kUserFile, kFolder };
  struct Folder {
    const char* day;
    Holds holds;
    bool keptFirstDay;    // after the save of 2026-12-22
    bool keptSecondDay;   // after the save of 2026-12-23
  } folders[] = {
      {"2026-11-26", kPartsOnly, false, false},   // half copies older than the seventh go
      {"2026-11-27", kSettingsOnly, false, false},
      {"2026-11-28", kFinalAndPart, false, false},
      {"2026-11-29", kFolder, true, true},   // not ours: never touched
      {"2026-11-30", kUserFile, true, true},
      {"2026-12-01", kComplete, true, false},
      {"2026-12-02", kComplete, true, true},
      {"2026-12-03", kComplete, true, true},
      {"2026-12-04", kComplete, true, true},
      {"2026-12-05", kComplete, true, true},
      {"2026-12-06", kComplete, true, true},
      {"2026-12-10", kFinalAndPart, true, true},   // newer than the oldest kept: stays
      {"2026-12-14", kEmpty, true, true},   // a week of failed copies
      {"2026-12-15", kEmpty, true, true},
      {"2026-12-16", kEmpty, true, true},
      {"2026-12-17", kEmpty, true, true},
      {"2026-12-18", kEmpty, true, true},
      {"2026-12-19", kEmpty, true, true},
      {"2026-12-20", kEmpty, true, true},
      {"2027-01-01", kComplete, true, true},   // dated after today
      {"2027-01-02", kComplete, true, true},
      {"2027-01-03", kComplete, true, true},
      {"2027-01-04", kComplete, true, true},
      {"2027-01-05", kComplete, true, true},
      {"2027-01-06", kComplete, true, true},
  };
  MakeFolder(Backups());
  std::map<std::string, std::map<std::string, std::string>> before;
  for (const Folder& folder : folders) {
    const std::string day = folder.day;
    const std::string path = Backups() + "\\" + day;
    MakeFolder(path);
    bool finals = folder.holds == kComplete || folder.holds == kUserFile ||
                  folder.holds == kFolder;
    if (finals || folder.holds == kSettingsOnly || folder.holds == kFinalAndPart) {
      WriteBytes(Copy(day, settingsPath_), kOldSettings);
    }
    if (finals) {
      WriteBytes(Copy(day, sidePath_), oldSide);
    }
    if (folder.holds == kFinalAndPart || folder.holds == kPartsOnly) {
      WriteBytes(Part(day, sidePath_), oldSide.substr(0, 7));
    }
    if (folder.holds == kUserFile) {
      Track(path + "\\letter.txt");
      WriteBytes(path + "\\letter.txt", "the user's own");
    }
    if (folder.holds == kFolder) {
      MakeFolder(path + "\\photos");
    }
    before[day] = Contents(path);
  }
  struct Step {
    LocalDate today;
    const char* name;
  } steps[] = {{DateYMD(2026, 12, 22), "2026-12-22"}, {DateYMD(2026, 12, 23), "2026-12-23"}};
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(steps[step].name);
    PinDay(steps[step].today);
    ASSERT_TRUE(Write("Memora", "Text0", steps[step].name));
    EXPECT_TRUE(Exists(Copy(steps[step].name, sidePath_)));
    for (const Folder& folder : folders) {
      SCOPED_TRACE(folder.day);
      const std::string path = Backups() + "\\" + folder.day;
      if (step == 0 ? folder.keptFirstDay : folder.keptSecondDay) {
        EXPECT_EQ(Contents(path), before[folder.day]);
        EXPECT_TRUE(Exists(path));
      } else {
        EXPECT_FALSE(Exists(path));
      }
    }
  }
  EXPECT_TRUE(Exists(Copy("2026-12-22", settingsPath_)));
}

#ifndef _WIN32
// The disks below are the stand-in's: the files of the Windows directory may take only so
// many 4096-byte blocks, and Wine's copy runs out as this one does, leaving a part behind.
class DailyBackupOnAFullDisk : public DailyBackup {
 protected:
  static const DWORD kLargeRead = 90 * 1024;

  // A side file of 80 KB, as in the store that failed.
  void WriteLargeStore() {
    WriteSettings(kOldSettings);
    WriteSide({{"Memora_Text0", std::string(80 * 1024, 'p')}, {"Memora_Text1", "second page"}});
  }

  // Leaves `bytes` free on the disk beside what the files take now.
  static void LeaveFree(long long bytes) {
    const long long kLarge = 1ll << 40;
    NativeLimitDiskSpace(kLarge);
    ULARGE_INTEGER left;
    ASSERT_TRUE(GetDiskFreeSpaceExA(".", &left, nullptr, nullptr));
    NativeLimitDiskSpace(kLarge - static_cast<long long>(left.QuadPart) + bytes);
  }
};

// The day's first save on a nearly full disk: the copy is made only when the save still
// has its room after it, and every save of the day goes through.
TEST_F(DailyBackupOnAFullDisk, TheCopyNeverTakesTheRoomTheSaveNeeds) {
  struct Case {
    const char* name;
    long long free;
    bool copied;
  } cases[] = {
      {"118,784 bytes free, as measured", 118784, false},
      {"room for the copy but then not for the save", 100000, false},
      {"room for the copy and the save", 400000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetDailyBackupForTests();
    RemoveDailyCopies();
    WriteLargeStore();
    const std::string oldSide = ReadBytes(sidePath_);
    LeaveFree(c.free);
    EXPECT_TRUE(Write("Memora", "Text1", "first save of the day"));
    EXPECT_TRUE(Write("Memora", "Text1", "second save of the day"));
    NativeLimitDiskSpace(-1);
    EXPECT_EQ(Read("Memora", "Text1"), "second save of the day");
    EXPECT_TRUE(Read("Memora", "Text0", kLargeRead) == std::string(80 * 1024, 'p'));
    EXPECT_EQ(Setting("Memora", "Title0"), "Old title");
    if (c.copied) {
      EXPECT_TRUE(ReadBytes(Copy("2026-12-22", sidePath_)) == oldSide);
      EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
    } else {
      EXPECT_FALSE(Exists(Backups()));
    }
  }
}

// Where the disk does not tell its room the copy is made and may take what the save needs:
// the save then drops it, whole, and is made again, once.
TEST_F(DailyBackupOnAFullDisk, ASaveThatFailsAfterTheCopyDropsItAndTriesAgain) {
  WriteLargeStore();
  LeaveFree(100000);
  NativeFailDiskFreeSpaceAfter(0);
  EXPECT_TRUE(Write("Memora", "Text1", "saved after the copy went"));
  EXPECT_FALSE(Exists(Backups()));
  // The day is not copied again in this run, and later saves go through.
  EXPECT_TRUE(Write("Memora", "Text1", "later that day"));
  EXPECT_FALSE(Exists(Backups()));
  NativeLimitDiskSpace(-1);
  EXPECT_EQ(Read("Memora", "Text1"), "later that day");
  EXPECT_TRUE(Read("Memora", "Text0", kLargeRead) == std::string(80 * 1024, 'p'));

  // With no room even without the copy the save fails as any save on a full disk does, and
  // no half copy stays behind.
  ForgetDailyBackupForTests();
  const std::string stored = ReadBytes(sidePath_);
  NativeFailDiskFreeSpaceAfter(-1);
  LeaveFree(40000);
  NativeFailDiskFreeSpaceAfter(0);
  EXPECT_FALSE(Write("Memora", "Text1", "no room at all"));
  NativeLimitDiskSpace(-1);
  EXPECT_TRUE(ReadBytes(sidePath_) == stored);
  EXPECT_FALSE(Exists(Backups()));
}

// The first save of a day with each fallible call of it made to fail in turn (once, then
// for good from it on), the copy's calls included: the page is its old or its new text, a
// true result means the new one is stored, and today's folder holds the whole copy or no
// copy at all. A disk that fails for good may keep part files it would not delete; they
// never pass for the day's copy, and the next run makes that whole.
TEST_F(DailyBackupOnAFullDisk, EveryFailurePointOfTheFirstSaveOfADay) {
  const std::string day = "2026-12-22";
  long tried = 0;
  for (bool persistent : {false, true}) {
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 10000);
      ForgetDailyBackupForTests();
      RemoveDailyCopies();
      WriteOldStore();
      const std::map<std::string, std::string> whole = {
          {NameOf(settingsPath_), kOldSettings}, {NameOf(sidePath_), ReadBytes(sidePath_)}};
      NativeFailCall(n, persistent);
      bool saved = Write("Memora", "Text0", "new text");
      bool failed = NativeFailedCallName() != nullptr;
      NativeFailCall(0, false);
      SCOPED_TRACE(testing::Message() << "call " << n << (persistent ? " for good" : " once"));
      const std::string text = Read("Memora", "Text0");
      EXPECT_TRUE(text == "new text" || (!saved && text == "old text")) << text;
      EXPECT_EQ(Read("Memora", "Text1"), "second page");
      std::map<std::string, std::string> copy = Contents(Backups() + "\\" + day);
      if (!failed) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(copy, whole);
        break;
      }
      ++tried;
      if (!persistent || copy.count(NameOf(settingsPath_)) + copy.count(NameOf(sidePath_)) == 2) {
        EXPECT_TRUE(copy.empty() || copy == whole);
      }
      // The next run's first save finds no copy it would keep unless it is whole.
      ForgetDailyBackupForTests();
      const std::map<std::string, std::string> now = {
          {NameOf(settingsPath_), ReadBytes(settingsPath_)},
          {NameOf(sidePath_), ReadBytes(sidePath_)}};
      EXPECT_TRUE(Write("Memora", "Text1", "second page"));
      copy = Contents(Backups() + "\\" + day);
      EXPECT_TRUE(copy == whole || copy == now);
    }
  }
  printf("fault injection: first save of a day: %ld failure points tried\n", tried);
}
#endif

}  // namespace
}  // namespace store_test
