// Numbers in the settings file: the leading decimal number of a value, and the empty
// value that counts as missing.
#include "store_fixture.h"

#include <stdint.h>

namespace store_test {
namespace {

TEST(ParseLong, TakesTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    long value;
  } cases[] = {
      {"2048", 2048},
      {"  -42px", -42},
      {"\t+7", 7},
      {"12 34", 12},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"0x10", 0},
      {"256", 256},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      // Digit runs beyond the 32-bit range stop at its limit instead of overflowing.
      {"2147483648", INT32_MAX},
      {"99999999999999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLong(c.text), c.value) << '"' << c.text << '"';
  }
}

class SettingNumber : public StoreFixture {};

TEST_F(SettingNumber, EmptyAndMissingValuesAreNotRead) {
  WriteSettings("[Memora]\r\nPageSize= 3072 \r\nToolWindow=\r\nTopMost=256\r\n");
  std::string saved = gSettingsFileName;
  strcpy(gSettingsFileName, settingsName_.c_str());
  long value = -1;
  EXPECT_TRUE(ReadSettingNumber("Memora", "pagesize", kGlobalKeyReadSize, &value));
  EXPECT_EQ(value, 3072);
  EXPECT_TRUE(ReadSettingNumber("Memora", "TopMost", kGlobalKeyReadSize, &value));
  EXPECT_EQ(value, 256);
  value = -1;
  EXPECT_FALSE(ReadSettingNumber("Memora", "ToolWindow", kGlobalKeyReadSize, &value));
  EXPECT_FALSE(ReadSettingNumber("Memora", "BackColor", kGlobalKeyReadSize, &value));
  EXPECT_FALSE(ReadSettingNumber("Memora Green", "PageSize", kGlobalKeyReadSize, &value));
  EXPECT_EQ(value, -1);
  strcpy(gSettingsFileName, saved.c_str());
}

}  // namespace
}  // namespace store_test
