// The date-tag grammar and the due test: which texts are tags, what date they mean, and when
// they fall due. Texts are copied into exact-size heap blocks so a read past a text's NUL
// shows up under AddressSanitizer.
#include "reminders/date_tags.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "tests/local_date_support.h"

namespace {

std::vector<char> ExactCopy(const char* text) {
  return std::vector<char>(text, text + strlen(text) + 1);
}

struct TagCase {
  const char* text;
  bool isTag;
  int year;
  int month;
  int day;
};

const TagCase kTagCases[] = {
    {"@25/12/96", true, 1996, 12, 25},
    {"@12.25.96", true, 1996, 12, 25},      // full stop first: month.day
    {"@12/25/96", true, 1996, 25, 12},      // slash first: day 12 of month 25
    {"@25/12.96", true, 1996, 12, 25},      // the second separator does not matter
    {"@25.12/96", true, 1996, 25, 12},
    {"@01/01/03", true, 1903, 1, 1},
    {"@01/01/103", true, 2003, 1, 1},
    {"@25/12/126 call the bank", true, 2026, 12, 25},
    {"@01/01/1996", true, 3896, 1, 1},
    {"@00/00/00", true, 1900, 0, 0},        // no range checks
    {"@99.99/99x", true, 1999, 99, 99},     // the year run ends at the first non-digit
    {"@5/12/96", false, 0, 0, 0},
    {"@25-12-96", false, 0, 0, 0},
    {"@25/12/9", false, 0, 0, 0},
    {"@25/12/", false, 0, 0, 0},
    {"@25/12", false, 0, 0, 0},
    {"@2", false, 0, 0, 0},
    {"@", false, 0, 0, 0},
    {"#25/12/96", false, 0, 0, 0},          // the done mark is no tag
    {"25/12/96", false, 0, 0, 0},
    {"@25/12 96", false, 0, 0, 0},
    {"@2\xb2/12/96", false, 0, 0, 0},       // superscript two is no digit
    {"@25/12/\xb9\xb9", false, 0, 0, 0},
};

TEST(DateTagGrammar, ReadsTagsAndRejectsMalformedOnes) {
  for (const TagCase& c : kTagCases) {
    std::vector<char> text = ExactCopy(c.text);
    DateTag tag = {-1, -1, -1};
    EXPECT_EQ(c.isTag, ParseDateTag(text.data(), &tag)) << c.text;
    if (c.isTag) {
      EXPECT_EQ(c.year, tag.year) << c.text;
      EXPECT_EQ(c.month, tag.month) << c.text;
      EXPECT_EQ(c.day, tag.day) << c.text;
    }
  }
}

TEST(DateTagGrammar, OnlyAsciiDigitsAreDigits) {
  for (int byte = 0; byte < 256; ++byte) {
    bool ascii = byte >= 0x30 && byte <= 0x39;
    EXPECT_EQ(ascii, IsDigit(static_cast<char>(byte))) << "byte " << byte;
  }
}

TEST(DateTagGrammar, LongYearRunSaturatesInsteadOfOverflowing) {
  std::string text = "@01/01/" + std::string(40, '9');
  std::vector<char> exact = ExactCopy(text.c_str());
  DateTag tag = {};
  ASSERT_TRUE(ParseDateTag(exact.data(), &tag));
  EXPECT_GT(tag.year, 1000000);
  EXPECT_FALSE(IsTagDue(tag, DateYMD(9999, 12, 31)));
}

struct DueCase {
  const char* text;
  LocalDate today;
  bool due;
};

TEST(DateTagDue, DueOnItsDateAndEveryDayAfter) {
  const DueCase cases[] = {
      {"@25/12/96", DateYMD(1996, 12, 24), false},
      {"@25/12/96", DateYMD(1996, 12, 25), true},
      {"@25/12/96", DateYMD(1996, 12, 26), true},
      {"@25/12/96", DateYMD(1997, 1, 1), true},
      {"@25/12/96", DateYMD(1996, 11, 30), false},
      {"@25/12/96", DateYMD(1995, 12, 31), false},
      {"@12.25.96", DateYMD(1996, 12, 24), false},
      {"@12.25.96", DateYMD(1996, 12, 25), true},
      {"@12/25/96", DateYMD(1996, 12, 31), false},   // month 25 is never reached in 1996
      {"@12/25/96", DateYMD(1997, 1, 1), true},
      {"@25.12/96", DateYMD(1996, 12, 31), false},
      {"@25.12/96", DateYMD(1997, 1, 1), true},
      {"@01/01/03", DateYMD(2026, 12, 22), true},    // 1903
      {"@01/01/103", DateYMD(2002, 12, 31), false},
      {"@01/01/103", DateYMD(2003, 1, 1), true},
  };
  for (const DueCase& c : cases) {
    std::vector<char> text = ExactCopy(c.text);
    DateTag tag = {};
    ASSERT_TRUE(ParseDateTag(text.data(), &tag)) << c.text;
    EXPECT_EQ(c.due, IsTagDue(tag, c.today))
        << c.text << " on " << c.today.year << "-" << int(c.today.month) << "-"
        << int(c.today.day);
  }
}

struct FindCase {
  const char* text;
  long at;
};

TEST(DateTagFind, FirstDueTagInByteOrder) {
  const LocalDate today = DateYMD(2026, 12, 22);
  const FindCase cases[] = {
      {"", -1},
      {"no tag here", -1},
      {"@01/01/100", 0},
      {"call @01/01/100", 5},
      {"@24/12/200 later, @01/01/100 now", 18},   // a tag not yet due is passed over
      {"@5/12/96 @25-12-96 @25/12/9 @25/12/96", 28},
      {"@@25/12/96", 1},
      {"#25/12/96 done", -1},
      {"@01/01/100 @02/01/100", 0},
      {"cut short @25/1", -1},
      {"cut short @25/12/9", -1},
      {"\xa3@25/12/96\xa3", 1},
  };
  for (const FindCase& c : cases) {
    std::vector<char> text = ExactCopy(c.text);
    EXPECT_EQ(c.at, FindDueTag(text.data(), today)) << c.text;
  }
}

}  // namespace
