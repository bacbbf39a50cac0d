// The settings file name, the sections and keys every note shares, and the store's one way
// to read and write a settings value.
//   gSettingsFileName, kDefaultSettingsFileName, kMainSection, kNoteSections, the global
//   keys, PageTextKey, PageTitleKey, ReadPageTitles, ParseLong, ReadSettingsValue,
//   WriteSettingsValue, ReadSettingNumber, WriteSettingNumber
#include "store/store.h"
#include "store/read_snapshot.h"
#include "store/text_builder.h"

#include <stdint.h>

const char kDefaultSettingsFileName[] = "MEMORA.INI";
const char kMainSection[] = "Memora";
const char* const kNoteSections[kNoteSectionCount] = {kMainSection, "Memora Green",
                                                      "Memora Blue", "Memora Red"};
char gSettingsFileName[MAX_PATH] = "MEMORA.INI";

const char kPageSizeKey[] = "PageSize";
const char kToolWindowKey[] = "ToolWindow";
const char kTextColourKey[] = "TextColor";
const char kBackColourKey[] = "BackColor";

// Settings numbers are 32-bit on every platform the program runs on; a run of digits
// beyond that range stops at its limit instead of overflowing.
static const long long kLargestSetting = INT32_MAX;
static const long long kSmallestSetting = INT32_MIN;
static const int kDecimalBase = 10;
// Room for any number a settings read asks for, and for any 32-bit number written.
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

static PageKey FormPageKey(const char* stem, int page) {
  PageKey key;
  TextBuilder text = StartText(key.text, sizeof key.text);
  AddText(&text, stem);
  AddDecimal(&text, page);
  return key;
}

PageKey PageTextKey(int page) { return FormPageKey("Text", page); }

PageKey PageTitleKey(int page) { return FormPageKey("Title", page); }

void ReadPageTitles(const char* section, char titles[kPageCount][kTitleSize]) {
  for (int page = 0; page < kPageCount; ++page) {
    if (ReadSettingsValue(section, PageTitleKey(page).text, titles[page], kTitleSize,
                          gSettingsFileName) == 0) {
      TextBuilder title = StartText(titles[page], kTitleSize);
      AddText(&title, "Page ");
      AddDecimal(&title, page + 1);
    }
  }
}

DWORD ReadSettingsValue(const char* section, const char* key, char* buffer, DWORD size,
                        const char* settingsFile) {
  DWORD length = 0;
  if (FindHeldSettingsValue(settingsFile, section, key, buffer, size, &length)) {
    return length;
  }
  return GetPrivateProfileStringA(section, key, "", buffer, size, settingsFile);
}

BOOL WriteSettingsValue(const char* settingsFile, const char* section, const char* key,
                        const char* value) {
  DropReadSnapshot();
  return WritePrivateProfileStringA(section, key, value, settingsFile);
}

bool ReadSettingNumber(const char* section, const char* key, DWORD size, long* value) {
  char text[kNumberTextSize];
  if (size > sizeof text) {
    size = sizeof text;
  }
  if (ReadSettingsValue(section, key, text, size, gSettingsFileName) == 0) {
    return false;
  }
  *value = ParseLong(text);
  return true;
}

void WriteSettingNumber(const char* section, const char* key, long value) {
  char text[kNumberTextSize];
  TextBuilder number = StartText(text, sizeof text);
  AddDecimal(&number, value);
  WriteSettingsValue(gSettingsFileName, section, key, text);
}
