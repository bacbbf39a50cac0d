// The date-tag grammar, the due test and the reminder scan over the note store.
//   IsDigit, ParseDateTag, IsTagDue, FindDueTag, FindDueReminder, MarkDueReminder,
//   ScanReminders
#include "reminders/date_tags.h"

#include <string.h>

#include "store/note_store.h"
#include "store/store.h"

// Byte positions inside a tag, counted from the at-sign.
static const int kFirstNumberAt = 1;
static const int kFirstSeparatorAt = 3;
static const int kSecondNumberAt = 4;
static const int kSecondSeparatorAt = 6;
static const int kYearAt = 7;
static const int kMinYearDigits = 2;
static const int kDecimalBase = 10;
// A run of year digits saturates here instead of overflowing: no real date comes near it,
// so a saturated year still compares as "far in the future".
static const int kYearDigitsCap = 1000000000;
static const char kDaySeparator = '/';    // first separator: day/month/year
static const char kMonthSeparator = '.';  // first separator: month.day.year

bool IsDigit(char byte) {
  // Signed comparison on purpose: every byte from 0x80 up is negative and falls out.
  signed char value = static_cast<signed char>(byte);
  return value >= '0' && value <= '9';
}

static bool IsSeparator(char byte) { return byte == kDaySeparator || byte == kMonthSeparator; }

// Two digits at text[0] and text[1]; the second is examined only when the first fits, so a
// NUL stops the reading.
static bool ReadTwoDigits(const char* text, int* value) {
  if (!IsDigit(text[0]) || !IsDigit(text[1])) {
    return false;
  }
  *value = (text[0] - '0') * kDecimalBase + (text[1] - '0');
  return true;
}

bool ParseDateTag(const char* text, DateTag* tag) {
  if (text[0] != kTagMark) {
    return false;
  }
  int first = 0;
  int second = 0;
  if (!ReadTwoDigits(text + kFirstNumberAt, &first) || !IsSeparator(text[kFirstSeparatorAt]) ||
      !ReadTwoDigits(text + kSecondNumberAt, &second) || !IsSeparator(text[kSecondSeparatorAt])) {
    return false;
  }
  int year = 0;
  int digits = 0;
  for (const char* p = text + kYearAt; IsDigit(*p); ++p) {
    int digit = *p - '0';
    if (year > (kYearDigitsCap - digit) / kDecimalBase) {
      year = kYearDigitsCap;
    } else {
      year = year * kDecimalBase + digit;
    }
    ++digits;
  }
  if (digits < kMinYearDigits) {
    return false;
  }
  tag->year = year + kTagYearBase;
  if (text[kFirstSeparatorAt] == kDaySeparator) {
    tag->day = first;
    tag->month = second;
  } else {
    tag->month = first;
    tag->day = second;
  }
  return true;
}

bool IsTagDue(const DateTag& tag, const LocalDate& today) {
  if (tag.year != today.year) {
    return tag.year < today.year;
  }
  if (tag.month != today.month) {
    return tag.month < today.month;
  }
  return tag.day <= today.day;
}

long FindDueTag(const char* text, const LocalDate& today) {
  for (long i = 0; text[i] != '\0'; ++i) {
    DateTag tag;
    if (text[i] == kTagMark && ParseDateTag(text + i, &tag) && IsTagDue(tag, today)) {
      return i;
    }
  }
  return -1;
}

// The text a page's tags are looked for in, once its plain form is in the stored buffer:
// its Unicode record's body when one stands for that plain form (in a code page of two-byte
// characters the plain bytes may hold an at-sign that no one typed), the plain form else.
// *block holds the record, if any; false when the record could not be read.
static bool TagText(int slot, int page, HGLOBAL* block, char** text) {
  char* body = nullptr;
  const SideRecordRead read =
      ReadMatchingWideRecord(kNoteSections[slot], page, gStoredBuffer, block, &body);
  *text = read == kSideRecordFound ? body : gStoredBuffer;
  return read != kSideRecordUnreadable;
}

// The first due tag of the store, left as it is; due->isDue stays false when none is due.
static void FindFirstDueTag(DueReminder* due) {
  for (int slot = 0; slot < kNoteSectionCount; ++slot) {
    for (int page = 0; page < kPageCount; ++page) {
      // A page that cannot be read whole is left for a later scan, tag and all.
      if (ReadWholeStoredText(kNoteSections[slot], PageTextKey(page).text) != kTextFits) {
        continue;
      }
      HGLOBAL block = nullptr;
      char* text = nullptr;
      const bool isDue = TagText(slot, page, &block, &text) && FindDueTag(text, due->scanDate) >= 0;
      ReleaseLockedBlock(&block);
      if (!isDue) {
        continue;
      }
      due->isDue = true;
      due->slot = slot;
      due->page = page;
      return;
    }
  }
}

// A page with a Unicode record is marked there, and its plain form made again from the
// marked text, so that both forms change together in one rewrite and the record still stands
// for the plain form. False when memory ran out on the way; nothing is written then.
static bool MarkWidePage(const DueReminder& due, char* body, long at) {
  body[at] = kDoneMark;
  HGLOBAL wideBlock = nullptr;
  size_t units = 0;
  const WideUnit* wide = DecodeWideBodyInBlock(body, &units, &wideBlock);
  HGLOBAL recordBlock = nullptr;
  char* record = nullptr;
  bool isMade = wide != nullptr && PutPlainFormInDisplayBuffer(wide, units) == kTextFits;
  if (isMade) {
    EncodePageText();
    isMade = MakeWideRecord(wide, units, gDisplayBuffer, &recordBlock, &record);
  }
  if (isMade) {
    const char* section = kNoteSections[due.slot];
    const PageKey key = PageTextKey(due.page);
    const WideKey wideKey = WideTextKey(due.page);
    const SideTextChange changes[] = {{section, key.text, gDisplayBuffer, true},
                                      {section, wideKey.text, record, false}};
    BackUpStoreForToday(gSettingsFileName);
    WriteSideTextsAfterCopy(changes, 2, gSettingsFileName);
    // The stored buffer holds the marked text, as after a plain page's mark; both buffers
    // have the same size.
    strcpy(gStoredBuffer, gDisplayBuffer);
  }
  ReleaseLockedBlock(&recordBlock);
  ReleaseLockedBlock(&wideBlock);
  return isMade;
}

DueReminder FindDueReminder() {
  DueReminder due = {false, kNoReminder, kNoReminder, TodayLocalDate()};
  if (gStoredBuffer == nullptr || gPageSize == 0) {
    return due;
  }
  // Forty pages from one read of each section and one of the side file.
  BeginReadSnapshot(gSettingsFileName);
  FindFirstDueTag(&due);
  EndReadSnapshot();
  return due;
}

bool MarkDueReminder(const DueReminder& due) {
  if (!due.isDue || gStoredBuffer == nullptr || gPageSize == 0) {
    return false;
  }
  const PageKey key = PageTextKey(due.page);
  // Writing a cut text back would lose its end.
  if (ReadWholeStoredText(kNoteSections[due.slot], key.text) != kTextFits) {
    return false;
  }
  HGLOBAL block = nullptr;
  char* text = nullptr;
  if (!TagText(due.slot, due.page, &block, &text)) {
    return false;
  }
  const long at = FindDueTag(text, due.scanDate);
  if (at < 0) {
    ReleaseLockedBlock(&block);
    return false;
  }
  // A failed write keeps the old text, tag unmarked: the reminder is still reported now
  // and fires again at the next scan rather than being lost.
  if (text != gStoredBuffer) {
    const bool isMarked = MarkWidePage(due, text, at);
    ReleaseLockedBlock(&block);
    return isMarked;
  }
  gStoredBuffer[at] = kDoneMark;
  WriteSideText(kNoteSections[due.slot], key.text, gStoredBuffer, gSettingsFileName);
  return true;
}

DueReminder ScanReminders() {
  const DueReminder due = FindDueReminder();
  if (due.isDue) {
    MarkDueReminder(due);
  }
  return due;
}
