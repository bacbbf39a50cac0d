// Daily copies of the store: before the first save of each day the settings file and the
// text side file are copied, as they stand, into NoterraBackup\YYYY-MM-DD\ beside them, and
// only the newest complete copies are kept. Nothing here may stand in a save's way: every
// failure is passed over, a copy is made only where it leaves the save its room, and a copy
// that a failing save may have crowded out can be dropped again. The stored files
// themselves are only read.
//   BackUpStoreForToday, DropTodaysBackup, ForgetDailyBackupForTests
#include "store/store.h"

#include <string.h>

#include "platform/local_date.h"
#include "store/side_records.h"
#include "store/text_builder.h"

const char kBackupFolderName[] = "NoterraBackup";

static const int kDayNameLength = 10;   // YYYY-MM-DD
static const int kYearDash = 4;
static const int kMonthDash = 7;
static const int kDayNameSize = kDayNameLength + 1;
static const int kYearDigits = 4;
static const int kMonthDayDigits = 2;

static long DayNumber(const LocalDate& date) {
  const long kYearFactor = 10000;
  const long kMonthFactor = 100;
  return date.year * kYearFactor + date.month * kMonthFactor + date.day;
}

static bool IsDayName(const char* name) {
  for (int i = 0; i < kDayNameLength; ++i) {
    bool dash = i == kYearDash || i == kMonthDash;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) {
      return false;
    }
  }
  return name[kDayNameLength] == '\0';
}

static bool JoinPath(char* out, const char* folder, const char* name) {
  TextBuilder path = StartText(out, MAX_PATH);
  AddText(&path, folder);
  AddChar(&path, '\\');
  AddText(&path, name);
  return path.length < MAX_PATH;
}

// A copy is written under its name with this added and renamed into place only once both
// files are whole, so a day folder's copy of a store is complete exactly when both final
// names are there and no name with this ending is left (a copy cut short by a crash).
static const char kPartSuffix[] = ".part";

enum StoreFile { kSettingsCopy, kSideCopy, kStoreFileCount };

// A store as its copies see it: the folder both files live in and their two names.
struct StoreNames {
  char folder[MAX_PATH];
  char names[kStoreFileCount][MAX_PATH];
};

// File names compare as Windows compares them, without regard to case.
static bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? (char)(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? (char)(*b - 'a' + 'A') : *b;
    if (x != y) {
      return false;
    }
    if (x == '\0') {
      return true;
    }
  }
}

static bool PartPath(char* out, const char* dayFolder, const char* name) {
  TextBuilder path = StartText(out, MAX_PATH);
  AddText(&path, dayFolder);
  AddChar(&path, '\\');
  AddText(&path, name);
  AddText(&path, kPartSuffix);
  return path.length < MAX_PATH;
}

static bool IsFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

static bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What one day folder holds, seen from one store.
struct DayContents {
  bool isListed;
  // Holds a folder, or a file that is no store's copy: the user's, never counted or touched.
  bool isForeign;
  bool hasFinal[kStoreFileCount];
  bool hasPart[kStoreFileCount];
};

static bool IsWholeCopy(const DayContents& day) {
  return day.hasFinal[kSettingsCopy] && day.hasFinal[kSideCopy] && !day.hasPart[kSettingsCopy] &&
         !day.hasPart[kSideCopy];
}

// The copies pruning counts towards the days kept.
static bool IsCountedCopy(const DayContents& day) {
  return day.isListed && !day.isForeign && IsWholeCopy(day);
}

static bool HoldsStoreCopy(const DayContents& day) {
  for (int i = 0; i < kStoreFileCount; ++i) {
    if (day.hasFinal[i] || day.hasPart[i]) {
      return true;
    }
  }
  return false;
}

// Another settings name in the same folder shares the day folders: a file there is a copy
// when a file of its name (its part ending aside) stands in the store's folder.
static bool IsOtherStoresCopy(const StoreNames& store, const char* name) {
  char stored[MAX_PATH];
  if (!JoinPath(stored, store.folder, name)) {
    return false;
  }
  size_t length = strlen(stored);
  size_t suffixLength = sizeof kPartSuffix - 1;
  if (length > suffixLength && SameName(stored + length - suffixLength, kPartSuffix)) {
    stored[length - suffixLength] = '\0';
  }
  return IsFile(stored);
}

static void NoteEntry(const StoreNames& store, const WIN32_FIND_DATAA& found,
                      DayContents* day) {
  const char* name = found.cFileName;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
    return;
  }
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    day->isForeign = true;
    return;
  }
  for (int i = 0; i < kStoreFileCount; ++i) {
    char part[MAX_PATH];
    if (SameName(name, store.names[i])) {
      day->hasFinal[i] = true;
      return;
    }
    TextBuilder partName = StartText(part, sizeof part);
    AddText(&partName, store.names[i]);
    AddText(&partName, kPartSuffix);
    if (partName.length < sizeof part && SameName(name, part)) {
      day->hasPart[i] = true;
      return;
    }
  }
  if (!IsOtherStoresCopy(store, name)) {
    day->isForeign = true;
  }
}

// A folder that cannot be listed is not known to be ours: nothing in it is touched.
static DayContents ReadDayContents(const StoreNames& store, const char* dayFolder) {
  DayContents day;
  memset(&day, 0, sizeof day);
  char pattern[MAX_PATH];
  WIN32_FIND_DATAA found;
  HANDLE search = JoinPath(pattern, dayFolder, "*") ? FindFirstFileA(pattern, &found)
                                                    : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) {
    day.isForeign = true;
    return day;
  }
  day.isListed = true;
  do {
    NoteEntry(store, found, &day);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return day;
}

// Deletes this store's copies and part copies from a day folder; the callers remove the
// folder where it is theirs to remove. True when a copy was deleted.
static bool RemoveStoreCopy(const StoreNames& store, const char* dayFolder) {
  bool removed = false;
  for (int i = 0; i < kStoreFileCount; ++i) {
    char path[MAX_PATH];
    if (JoinPath(path, dayFolder, store.names[i]) && IsFile(path) && DeleteFileA(path)) {
      removed = true;
    }
    if (PartPath(path, dayFolder, store.names[i]) && IsFile(path)) {
      DeleteFileA(path);
    }
  }
  return removed;
}

// Day folders of the backup folder, one after the other.
struct DaySearch {
  HANDLE handle;
  WIN32_FIND_DATAA found;
  bool hasEntry;
  char day[kDayNameSize];   // the last one found
};

static bool StartDaySearch(const char* backupFolder, DaySearch* search) {
  char pattern[MAX_PATH];
  search->handle = INVALID_HANDLE_VALUE;
  if (!JoinPath(pattern, backupFolder, "*")) {
    return false;
  }
  search->handle = FindFirstFileA(pattern, &search->found);
  search->hasEntry = search->handle != INVALID_HANDLE_VALUE;
  return search->hasEntry;
}

// The next day folder dated up to `today`; one dated later (a clock that was set wrong) is
// never counted or deleted.
static const char* NextDayUpTo(DaySearch* search, const char* today) {
  while (search->hasEntry) {
    const WIN32_FIND_DATAA& found = search->found;
    bool isDay = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                 IsDayName(found.cFileName) && strcmp(found.cFileName, today) <= 0;
    if (isDay) {
      strcpy(search->day, found.cFileName);
    }
    search->hasEntry = FindNextFileA(search->handle, &search->found) != FALSE;
    if (isDay) {
      return search->day;
    }
  }
  return nullptr;
}

static void EndDaySearch(DaySearch* search) {
  if (search->handle != INVALID_HANDLE_VALUE) {
    FindClose(search->handle);
  }
}

// Keeps the newest kBackupDaysKept complete copies of this store dated up to today, and
// deletes its copies, whole or not, in the days older than those. Empty folders, folders
// that hold anything not a copy, and days after today are neither counted nor touched, so
// neither failed days nor a clock set wrong can push a good copy out. The names sort as
// their dates do, so the newest are found by comparing names.
static void PruneOldDays(const StoreNames& store, const char* backupFolder, const char* today) {
  char newest[kBackupDaysKept][kDayNameSize];   // descending
  int kept = 0;
  DaySearch search;
  if (!StartDaySearch(backupFolder, &search)) {
    EndDaySearch(&search);
    return;
  }
  for (const char* day; (day = NextDayUpTo(&search, today)) != nullptr;) {
    char dayFolder[MAX_PATH];
    if (!JoinPath(dayFolder, backupFolder, day) ||
        !IsCountedCopy(ReadDayContents(store, dayFolder))) {
      continue;
    }
    int at = kept;
    while (at > 0 && strcmp(newest[at - 1], day) < 0) {
      --at;
    }
    if (at >= kBackupDaysKept) {
      continue;
    }
    int last = kept < kBackupDaysKept ? kept : kBackupDaysKept - 1;
    for (int i = last; i > at; --i) {
      strcpy(newest[i], newest[i - 1]);
    }
    strcpy(newest[at], day);
    if (kept < kBackupDaysKept) {
      ++kept;
    }
  }
  EndDaySearch(&search);
  if (kept < kBackupDaysKept) {
    return;
  }
  char oldestKept[kDayNameSize];
  strcpy(oldestKept, newest[kBackupDaysKept - 1]);
  if (!StartDaySearch(backupFolder, &search)) {
    EndDaySearch(&search);
    return;
  }
  for (const char* day; (day = NextDayUpTo(&search, oldestKept)) != nullptr;) {
    char dayFolder[MAX_PATH];
    if (strcmp(day, oldestKept) == 0 || !JoinPath(dayFolder, backupFolder, day)) {
      continue;
    }
    DayContents contents = ReadDayContents(store, dayFolder);
    if (contents.isListed && !contents.isForeign && HoldsStoreCopy(contents)) {
      RemoveStoreCopy(store, dayFolder);
      RemoveDirectoryA(dayFolder);
    }
  }
  EndDaySearch(&search);
}

// Splits a path at its last separator; false when it has no folder part.
static bool SplitPath(const char* path, char* folder, char* name) {
  const char* separator = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') {
      separator = p;
    }
  }
  if (separator == nullptr || separator == path) {
    return false;
  }
  size_t folderLength = (size_t)(separator - path);
  memcpy(folder, path, folderLength);
  folder[folderLength] = '\0';
  strcpy(name, separator + 1);
  return true;
}

// Both files live in one folder, the side file's; each copy keeps its file's name.
static bool FindStoreNames(const char* settingsFile, StoreNames* store) {
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !SplitPath(sidePath, store->folder, store->names[kSideCopy])) {
    return false;
  }
  const char* settingsName = FileNamePart(settingsFile);
  if (strlen(settingsName) >= sizeof store->names[kSettingsCopy]) {
    return false;
  }
  strcpy(store->names[kSettingsCopy], settingsName);
  return true;
}

// The attributes and size of a file; false, with the call's last error, when not known.
static bool FileFacts(const char* path, DWORD* attributes, unsigned long long* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    return false;
  }
  const int kHighShift = 32;
  *attributes = data.dwFileAttributes;
  *size = ((unsigned long long)data.nFileSizeHigh << kHighShift) | data.nFileSizeLow;
  return true;
}

// The copy must leave the save its room. A save writes the new side file beside the old
// one, up to a page longer, and rewrites the settings file; each file may take one block
// more than its bytes. On a disk too full for both the copy is left out: a settings write
// that runs out of room is cut short by Wine with TRUE returned, so it must never be the
// copy that takes the last blocks.
static const unsigned long long kBlockSlack = 4096;

static bool LeavesRoomForSave(const char* dayFolder, const unsigned long long sizes[]) {
  ULARGE_INTEGER left;
  if (!GetDiskFreeSpaceExA(dayFolder, &left, nullptr, nullptr)) {
    return true;   // not known: the save drops the copy again should it fail
  }
  unsigned long long copy = sizes[kSettingsCopy] + sizes[kSideCopy] + 2 * kBlockSlack;
  unsigned long long save = sizes[kSideCopy] + gPageSize + sizes[kSettingsCopy] +
                            2 * kBlockSlack;
  return left.QuadPart >= copy + save;
}

// Copies the store files there are under their part names and, once each is whole (the
// copy said so and has its file's size), renames them into place. False leaves part files
// or finals behind for the caller to remove.
static bool CopyStoreInto(const StoreNames& store, const char* dayFolder) {
  char from[kStoreFileCount][MAX_PATH];
  char part[kStoreFileCount][MAX_PATH];
  char to[kStoreFileCount][MAX_PATH];
  bool present[kStoreFileCount];
  unsigned long long sizes[kStoreFileCount] = {0, 0};
  bool any = false;
  for (int i = 0; i < kStoreFileCount; ++i) {
    if (!JoinPath(from[i], store.folder, store.names[i]) ||
        !PartPath(part[i], dayFolder, store.names[i]) ||
        !JoinPath(to[i], dayFolder, store.names[i])) {
      return false;
    }
    // A file that cannot be reached is not missing: a copy without it would pass for whole.
    DWORD attributes = 0;
    present[i] = FileFacts(from[i], &attributes, &sizes[i]);
    if (present[i] ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : !LastErrorSaysMissing()) {
      return false;
    }
    any = any || present[i];
  }
  if (!any || !LeavesRoomForSave(dayFolder, sizes)) {
    return false;
  }
  for (int i = 0; i < kStoreFileCount; ++i) {
    DWORD attributes = 0;
    unsigned long long copied = 0;
    if (present[i] && (!CopyFileA(from[i], part[i], FALSE) ||
                       !FileFacts(part[i], &attributes, &copied) || copied != sizes[i])) {
      return false;
    }
  }
  // No write-through: a rename that a crash undoes leaves its part file, and the next run
  // copies the day again.
  for (int i = 0; i < kStoreFileCount; ++i) {
    if (present[i] && !MoveFileExA(part[i], to[i], 0)) {
      return false;
    }
  }
  return true;
}

// The store the last copy was made for, and the day, so later saves that day cost only the
// date and a comparison.
static char sBackedUpStore[MAX_PATH];
static long sBackedUpDay = -1;

// The copy this run made today, which a save that fails may drop again.
struct MadeCopy {
  bool isMade;
  bool madeDayFolder;
  bool madeBackupFolder;
  char settingsFile[MAX_PATH];
  StoreNames store;
  char backupFolder[MAX_PATH];
  char dayFolder[MAX_PATH];
};
static MadeCopy sMade;

void BackUpStoreForToday(const char* settingsFile) {
  // The copy must be of the files as they stand, not of one the worker is still replacing.
  FinishSideRewrite();
  if (settingsFile == nullptr) {
    return;
  }
  LocalDate today = TodayLocalDate();
  long day = DayNumber(today);
  if (day == sBackedUpDay && strcmp(settingsFile, sBackedUpStore) == 0) {
    return;
  }
  if (strlen(settingsFile) >= sizeof sBackedUpStore) {
    return;
  }
  // One attempt a day: a copy that failed is not retried at every later save. A copy of an
  // earlier day is no longer one a save may drop.
  sBackedUpDay = day;
  strcpy(sBackedUpStore, settingsFile);
  sMade.isMade = false;

  MadeCopy made;
  memset(&made, 0, sizeof made);
  strcpy(made.settingsFile, settingsFile);
  if (!FindStoreNames(settingsFile, &made.store)) {
    return;
  }
  // Nothing stored yet: nothing to keep.
  char settingsPath[MAX_PATH];
  char sidePath[MAX_PATH];
  if (!JoinPath(settingsPath, made.store.folder, made.store.names[kSettingsCopy]) ||
      !JoinPath(sidePath, made.store.folder, made.store.names[kSideCopy])) {
    return;
  }
  if (GetFileAttributesA(settingsPath) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesA(sidePath) == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  char dayName[kDayNameSize];
  TextBuilder name = StartText(dayName, sizeof dayName);
  AddDecimal(&name, today.year, kYearDigits);
  AddChar(&name, '-');
  AddDecimal(&name, today.month, kMonthDayDigits);
  AddChar(&name, '-');
  AddDecimal(&name, today.day, kMonthDayDigits);
  if (name.length != static_cast<size_t>(kDayNameLength) ||
      !JoinPath(made.backupFolder, made.store.folder, kBackupFolderName) ||
      !JoinPath(made.dayFolder, made.backupFolder, dayName)) {
    return;
  }
  // Either folder may exist already.
  made.madeBackupFolder = CreateDirectoryA(made.backupFolder, nullptr) != FALSE;
  made.madeDayFolder = CreateDirectoryA(made.dayFolder, nullptr) != FALSE;
  if (!IsFolder(made.dayFolder)) {
    if (made.madeBackupFolder) {
      RemoveDirectoryA(made.backupFolder);
    }
    return;
  }
  // A whole copy already there is the day's first and stays, so a second run on the same
  // day never replaces it; a half one, cut short by a crash, is made again. A folder that
  // cannot be listed is left as it is.
  DayContents already = ReadDayContents(made.store, made.dayFolder);
  if (already.isListed && !IsWholeCopy(already)) {
    RemoveStoreCopy(made.store, made.dayFolder);
    made.isMade = CopyStoreInto(made.store, made.dayFolder);
    if (made.isMade) {
      sMade = made;
    } else {
      // A copy that failed goes whole, with the folders made for it.
      RemoveStoreCopy(made.store, made.dayFolder);
      if (made.madeDayFolder) {
        RemoveDirectoryA(made.dayFolder);
      }
      if (made.madeBackupFolder) {
        RemoveDirectoryA(made.backupFolder);
      }
    }
  }
  PruneOldDays(made.store, made.backupFolder, dayName);
}

bool DropTodaysBackup(const char* settingsFile) {
  if (!sMade.isMade || settingsFile == nullptr || strcmp(settingsFile, sMade.settingsFile) != 0) {
    return false;
  }
  sMade.isMade = false;
  bool removed = RemoveStoreCopy(sMade.store, sMade.dayFolder);
  if (sMade.madeDayFolder) {
    RemoveDirectoryA(sMade.dayFolder);
  }
  if (sMade.madeBackupFolder) {
    RemoveDirectoryA(sMade.backupFolder);
  }
  return removed;
}

void ForgetDailyBackupForTests() {
  sBackedUpDay = -1;
  sBackedUpStore[0] = '\0';
  sMade.isMade = false;
}
