// Date-tag reminders, Win32 side: the hourly timer's daily flow.
//   OnReminderTimer       (reminders_win.cpp)
//   the portable grammar and scan: reminders/date_tags.h
#pragma once
#include <windows.h>
#include "reminders/date_tags.h"

struct NoteSlot;

// WM_TIMER of a note window. Returns the note whose tag fell due, turned to the tag's page
// (the caller shows that page and opens the note), or NULL.
NoteSlot* OnReminderTimer();
// Start-up: shows the alarm notice over the alarm note (after all start-up notes exist).
void ShowStartupAlarm();
