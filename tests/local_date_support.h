// A LocalDate from its three numbers, for the tests that pin or compare dates.
#pragma once

#include "platform/local_date.h"

inline LocalDate Day(int year, int month, int day) {
  LocalDate date;
  date.year = year;
  date.month = static_cast<unsigned char>(month);
  date.day = static_cast<unsigned char>(day);
  return date;
}
