// The local date the reminders compare tags with, and the pin that lets tests choose it.
//   TodayLocalDate, PinLocalDateForTests
#include "platform/local_date.h"

#include "platform/kernel32.h"

static bool sDatePinned;
static LocalDate sPinnedDate;

LocalDate TodayLocalDate() {
  if (sDatePinned) {
    return sPinnedDate;
  }
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  LocalDate date;
  date.year = now.wYear;
  date.day = static_cast<unsigned char>(now.wDay);
  date.month = static_cast<unsigned char>(now.wMonth);
  return date;
}

void PinLocalDateForTests(const LocalDate* date) {
  sDatePinned = date != nullptr;
  if (date != nullptr) {
    sPinnedDate = *date;
  }
}
