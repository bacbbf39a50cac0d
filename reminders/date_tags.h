// Date tags in page texts (an at-sign and a date, such as @25/12/126) and the reminder scan
// over the note store. Portable: the scan reaches the store only through store/store.h.
//   IsDigit, ParseDateTag, IsTagDue, FindDueTag    the tag grammar and the due test
//   DueReminder, ScanReminders                     marks the first due tag of the store
//   FindDueReminder, MarkDueReminder               the scan in two halves
#pragma once
#include "platform/local_date.h"

const char kTagMark = '@';    // starts a tag that has not fired yet
const char kDoneMark = '#';   // replaces the at-sign once the tag has fired
const int kTagYearBase = 1900;

struct DateTag {
  int year;    // the year digits plus 1900
  int month;   // not range-checked
  int day;     // not range-checked
};

// The ASCII digits only; no byte from 0x80 up is a digit, whatever the code page.
bool IsDigit(char byte);
// text points at a byte of a NUL-terminated text. True, with *tag filled, when a complete tag
// starts there. Never reads past the text's NUL.
bool ParseDateTag(const char* text, DateTag* tag);
// On or before today.
bool IsTagDue(const DateTag& tag, const LocalDate& today);
// Offset of the at-sign of the first due tag in a NUL-terminated text, or -1.
long FindDueTag(const char* text, const LocalDate& today);

// The first due tag of the store as a scan found it: the note and page that hold it, and the
// day it was due against.
struct DueReminder {
  bool isDue;          // false: no page holds a due tag, and slot and page are kNoReminder
  int slot;
  int page;
  LocalDate scanDate;  // today, as the scan took it
};
const int kNoReminder = -1;

// Reads every page of every note section into the stored buffer, in slot, page and byte
// order; the first due tag gets the done mark and its page is written back. Returns the tag's
// page, due or not; on a hit the stored buffer holds its marked text.
DueReminder ScanReminders();
// The scan's two halves. FindDueReminder reads like the scan and takes today's date, but marks
// nothing. MarkDueReminder marks the first due tag of that page as the store holds it now and
// writes the page back; the stored buffer then holds its marked text. False when the page
// holds no due tag (any more) or cannot be read whole.
DueReminder FindDueReminder();
bool MarkDueReminder(const DueReminder& due);
