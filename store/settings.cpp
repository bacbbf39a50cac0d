// The settings file name and how the store reads numbers from it.
//   gSettingsFileName, kDefaultSettingsFileName, kMainSection, kNoteSections, ParseLong,
//   ReadSettingNumber, WriteSettingNumber
#include "store/store.h"

#include <stdint.h>
#include <stdio.h>

const char kDefaultSettingsFileName[] = "MEMORA.INI";
const char kMainSection[] = "Memora";
const char* const kNoteSections[kNoteSectionCount] = {"Memora", "Memora Green", "Memora Blue",
                                                      "Memora Red"};
char gSettingsFileName[MAX_PATH] = "MEMORA.INI";

// Settings numbers are 32-bit on every platform the program runs on; a run of digits
// beyond that range stops at its limit instead of overflowing.
static const long long kLargestSetting = INT32_MAX;
static const long long kSmallestSetting = INT32_MIN;
static const int kDecimalBase = 10;
static const DWORD kNumberTextSize = 80;

static bool IsLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

long ParseLong(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  while (IsLeadingBlank(*text)) {
    ++text;
  }
  bool negative = false;
  if (*text == '-' || *text == '+') {
    negative = *text == '-';
    ++text;
  }
  // Accumulate towards the limit of the sign so the most negative value is reachable.
  long long limit = negative ? -kSmallestSetting : kLargestSetting;
  long long magnitude = 0;
  while (*text >= '0' && *text <= '9') {
    long long digit = *text - '0';
    if (magnitude > (limit - digit) / kDecimalBase) {
      magnitude = limit;
    } else {
      magnitude = magnitude * kDecimalBase + digit;
    }
    ++text;
  }
  return (long)(negative ? -magnitude : magnitude);
}

bool ReadSettingNumber(const char* section, const char* key, long* value) {
  char text[kNumberTextSize];
  if (GetPrivateProfileStringA(section, key, "", text, sizeof text, gSettingsFileName) == 0) {
    return false;
  }
  *value = ParseLong(text);
  return true;
}

void WriteSettingNumber(const char* section, const char* key, long value) {
  char text[kNumberTextSize];
  snprintf(text, sizeof text, "%ld", value);
  WritePrivateProfileStringA(section, key, text, gSettingsFileName);
}
