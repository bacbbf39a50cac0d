// Date-tag reminders, Win32 side: the hourly timer's daily flow.
//   OnReminderTimer       (reminders_win.cpp)
//   the portable grammar and scan: reminders/date_tags.h
#pragma once
#include <windows.h>
#include "reminders/date_tags.h"

void OnReminderTimer(HWND window);   // WM_TIMER of a note window
// Start-up: shows the alarm notice over the alarm note (after all start-up notes exist).
void ShowStartupAlarm();
