// Date-tag reminders, Win32 side: the start-up scan and its notice, and the hourly timer's
// daily flow.
//   ScanAtStartup, ShowStartupAlarm, OnReminderTimer, gLastScanDate,
//   ResetReminderState     (reminders_win.cpp)
//   the portable grammar and scan: reminders/date_tags.h
#pragma once
#include <windows.h>
#include "reminders/date_tags.h"

struct NoteSlot;

// The day of the last scan, at start-up or by the hourly timer; the timer scans again once
// the day has changed.
extern LocalDate gLastScanDate;

// Start-up, before any note exists: the scan, whose due reminder names the note and page the
// start-up opens.
DueReminder ScanAtStartup();
// Start-up: shows the alarm notice over the alarm note (after all start-up notes exist);
// nothing when the alarm is not due.
void ShowStartupAlarm(const DueReminder& alarm);
// WM_TIMER of a note window. Returns the note whose tag fell due, turned to the tag's page
// (the caller shows that page and opens the note), or NULL.
NoteSlot* OnReminderTimer();
void ResetReminderState();   // gLastScanDate as before any run
