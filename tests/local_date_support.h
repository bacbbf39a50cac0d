// A LocalDate from year, month and day, in that order (the record itself holds them as
// {year, day, month}), for the tests that pin or compare dates.
#pragma once

#include "platform/local_date.h"

inline LocalDate DateYMD(int year, int month, int day) {
  LocalDate date;
  date.year = year;
  date.month = static_cast<unsigned char>(month);
  date.day = static_cast<unsigned char>(day);
  return date;
}
