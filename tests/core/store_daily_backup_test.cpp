// The daily copies of the store: taken before the first save of a day, as the files stood;
// kept once a day even over several runs; only the newest days kept; and never in a save's way.
#include "store_fixture.h"

#include <algorithm>

#include "platform/local_date.h"
#include "tests/local_date_support.h"

namespace store_test {
namespace {

// Compared byte for byte with the copies, so line ends count too.
const char kOldSettings[] = "[Memora]\r\nTitle0=Old title\r\n";
const Pairs kOldPages = {{"Memora_Text0", "old text"}, {"Memora_Text1", "second page"}};

// Starts each test on 22 December 2026 with no memory of an earlier backup. Tests write an old
// store, save through Write, and compare the files under the day's folder with bytes read before
// the save. PinDay moves the calendar, while ForgetDailyBackupForTests plays a restart of the
// program.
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
  // With the memory gone, only the folder on disk shows that today's copy exists. A second copy
  // would replace the old text with "first run".
  ForgetDailyBackupForTests();   // the program starts again
  ASSERT_TRUE(Write("Memora", "Text0", "second run"));
  EXPECT_EQ(ReadBytes(Copy("2026-12-22", sidePath_)), oldSide);
  EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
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
    // The save of 31 December makes an eighth folder, so 1 December goes. The save of 7 December,
    // with the clock set back, also makes eight, and 5 December goes although today's folder is
    // not the newest.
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
      // The clock set back: today's folder is made and kept, the oldest goes.
      {DateYMD(2026, 12, 7),
       {"2026-12-06", "2026-12-07", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-31",
        "2027-01-03"}},
  };
  // What is not a day folder of the backups is never touched.
  MakeFolder(Backups());
  const std::string stray = Backups() + "\\notes";
  MakeFolder(stray);
  // Older than every day in the table, so it would be the first to go if files were counted as day
  // folders.
  const std::string dayNamedFile = Backups() + "\\2026-11-30";
  Track(dayNamedFile);
  WriteBytes(dayNamedFile, "a file, not a folder");
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.day.year << "-" << int(step.day.month) << "-"
                                    << int(step.day.day));
    PinDay(step.day);
    ASSERT_TRUE(Write("Memora", "Text0", "a save"));
    std::vector<std::string> days = Days();
    // Days lists the stray folder too, as it checks only for folders, so it is taken out before
    // the comparison.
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
    // Each case saves on the same day, so without this the later ones would not try a copy at all.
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
        // Only the side file's copy is blocked; the settings file's copy must still succeed, as
        // checked below.
        MakeFolder(Copy("2026-12-22", sidePath_));
        break;
      case kFirstCopyFails:
#ifndef _WIN32
        // The number is how many copies succeed before one fails: 0 fails the settings file's
        // copy, 1 lets it pass and fails the side file's.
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
    // The case's name is the text saved, so a text left from another case cannot pass for this
    // one.
    EXPECT_TRUE(Write("Memora", "Text0", c.name));
    EXPECT_EQ(Read("Memora", "Text0"), c.name);
    EXPECT_EQ(Read("Memora", "Text1"), "second page");
    EXPECT_EQ(Setting("Memora", "Title0"), "Old title");
    if (!blocker.empty()) {
      // The backup must not clear its way by overwriting or deleting the file it ran into.
      EXPECT_EQ(ReadBytes(blocker), "in the way");
      DeleteFileA(blocker.c_str());
    }
    if (c.fault == kSecondCopyFails) {
      // The settings file is copied first, so its copy is complete even when the next one fails.
      EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
    }
    if (c.fault == kCopyIsAFolder) {
      EXPECT_EQ(ReadBytes(Copy("2026-12-22", settingsPath_)), kOldSettings);
      RemoveDirectoryA(Copy("2026-12-22", sidePath_).c_str());
    }
#ifndef _WIN32
    // Switches the failures off again before the clean-up and the next case.
    NativeFailFileCopiesAfter(-1);
#endif
    // Leaves no folder for the 22nd, which the next case would take for a finished backup.
    RemoveDailyCopies();
  }
}

}  // namespace
}  // namespace store_test
