// Daily copies of the store: before the first save of each day the settings file and the
// text side file are copied, as they stand, into NoterraBackup\YYYY-MM-DD\ beside them, and
// only the newest day folders are kept. Nothing here may stand in a save's way: every
// failure is passed over, and the stored files themselves are only read.
//   BackUpStoreForToday, ForgetDailyBackupForTests
#include "store/store.h"

#include <stdio.h>
#include <string.h>

#include "platform/local_date.h"
#include "store/side_records.h"

const char kBackupFolderName[] = "NoterraBackup";

static const int kDayNameLength = 10;   // YYYY-MM-DD
static const int kYearDash = 4;
static const int kMonthDash = 7;
static const int kDayNameSize = kDayNameLength + 1;

// The store the last copy was made for, and the day, so later saves that day cost only the
// date and a comparison.
static char sBackedUpStore[MAX_PATH];
static long sBackedUpDay = -1;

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
  int length = snprintf(out, MAX_PATH, "%s\\%s", folder, name);
  return length > 0 && length < MAX_PATH;
}

// Removes a day folder with the files in it; one that holds a folder stays.
static void RemoveDayFolder(const char* dayFolder) {
  char pattern[MAX_PATH];
  if (!JoinPath(pattern, dayFolder, "*")) {
    return;
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      char path[MAX_PATH];
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
          JoinPath(path, dayFolder, found.cFileName)) {
        DeleteFileA(path);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dayFolder);
}

// Day folders in the backup folder, other than today's.
struct DaySearch {
  HANDLE handle;
  WIN32_FIND_DATAA found;
  bool hasEntry;
  char day[kDayNameSize];   // the last one found
};

static bool StartDaySearch(const char* backupFolder, DaySearch* search) {
  char pattern[MAX_PATH];
  if (!JoinPath(pattern, backupFolder, "*")) {
    return false;
  }
  search->handle = FindFirstFileA(pattern, &search->found);
  search->hasEntry = search->handle != INVALID_HANDLE_VALUE;
  return search->hasEntry;
}

static const char* NextOlderDay(DaySearch* search, const char* today) {
  while (search->hasEntry) {
    const WIN32_FIND_DATAA& found = search->found;
    bool isDay = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                 IsDayName(found.cFileName) && strcmp(found.cFileName, today) != 0;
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

// Keeps today's folder and the newest of the others, kBackupDaysKept in all. The names sort
// as their dates do, so the newest are found by comparing names.
static void PruneOldDays(const char* backupFolder, const char* today) {
  const int kOthersKept = kBackupDaysKept - 1;
  char newest[kOthersKept][kDayNameSize];   // descending
  int kept = 0;
  DaySearch search;
  if (!StartDaySearch(backupFolder, &search)) {
    EndDaySearch(&search);
    return;
  }
  for (const char* day; (day = NextOlderDay(&search, today)) != nullptr;) {
    int at = kept;
    while (at > 0 && strcmp(newest[at - 1], day) < 0) {
      --at;
    }
    if (at >= kOthersKept) {
      continue;
    }
    int last = kept < kOthersKept ? kept : kOthersKept - 1;
    for (int i = last; i > at; --i) {
      strcpy(newest[i], newest[i - 1]);
    }
    strcpy(newest[at], day);
    if (kept < kOthersKept) {
      ++kept;
    }
  }
  EndDaySearch(&search);
  if (kept < kOthersKept) {
    return;
  }
  const char* oldestKept = newest[kOthersKept - 1];
  if (!StartDaySearch(backupFolder, &search)) {
    EndDaySearch(&search);
    return;
  }
  for (const char* day; (day = NextOlderDay(&search, today)) != nullptr;) {
    char dayFolder[MAX_PATH];
    if (strcmp(day, oldestKept) < 0 && JoinPath(dayFolder, backupFolder, day)) {
      RemoveDayFolder(dayFolder);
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

static bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Copies one store file into the day folder under its own name. A copy already there is the
// day's first and stays, so a second run on the same day never replaces it.
static void CopyIntoDay(const char* storeFolder, const char* name, const char* dayFolder) {
  char from[MAX_PATH];
  char to[MAX_PATH];
  if (JoinPath(from, storeFolder, name) && JoinPath(to, dayFolder, name)) {
    CopyFileA(from, to, TRUE);
  }
}

void BackUpStoreForToday(const char* settingsFile) {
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
  // One attempt a day: a copy that failed is not retried at every later save.
  sBackedUpDay = day;
  strcpy(sBackedUpStore, settingsFile);

  // Both files live in one folder, the side file's; each copy keeps its file's name.
  char sidePath[MAX_PATH];
  char tempPath[MAX_PATH];
  char storeFolder[MAX_PATH];
  char sideName[MAX_PATH];
  char settingsPath[MAX_PATH];
  if (!BuildSideFilePaths(settingsFile, sidePath, tempPath) ||
      !SplitPath(sidePath, storeFolder, sideName)) {
    return;
  }
  const char* settingsName = FileNamePart(settingsFile);
  if (!JoinPath(settingsPath, storeFolder, settingsName)) {
    return;
  }
  // Nothing stored yet: nothing to keep.
  if (GetFileAttributesA(settingsPath) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesA(sidePath) == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  char backupFolder[MAX_PATH];
  char dayFolder[MAX_PATH];
  char dayName[kDayNameSize];
  int written = snprintf(dayName, sizeof dayName, "%04d-%02d-%02d", today.year, today.month,
                         today.day);
  if (written != kDayNameLength || !JoinPath(backupFolder, storeFolder, kBackupFolderName) ||
      !JoinPath(dayFolder, backupFolder, dayName)) {
    return;
  }
  // Either folder may exist already.
  CreateDirectoryA(backupFolder, nullptr);
  CreateDirectoryA(dayFolder, nullptr);
  if (!IsFolder(dayFolder)) {
    return;
  }
  CopyIntoDay(storeFolder, settingsName, dayFolder);
  CopyIntoDay(storeFolder, sideName, dayFolder);
  PruneOldDays(backupFolder, dayName);
}

void ForgetDailyBackupForTests() {
  sBackedUpDay = -1;
  sBackedUpStore[0] = '\0';
}
