// The one source of "today" for the reminders: the local date, which tests can pin.
//   TodayLocalDate()        the local date (or the pinned one)
//   PinLocalDateForTests()  pin a date, or pass nullptr to follow the clock again
#pragma once

struct LocalDate {
  int year;             // full year, e.g. 2026
  unsigned char day;    // day of the month, 1..31
  unsigned char month;  // 1..12
};

LocalDate TodayLocalDate();
void PinLocalDateForTests(const LocalDate* date);
