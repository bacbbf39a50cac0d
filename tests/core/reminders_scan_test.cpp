// The reminder scan against the real note store: which tag fires first, what is written
// back, and what a later scan sees. Each test works on the scratch store files of
// StoreFixture, which removes them afterwards.
#include "reminders/date_tags.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/kernel32.h"
#include "store/note_store.h"
#include "store/store.h"
#include "store_fixture.h"
#include "tests/local_date_support.h"
#include "tests/support/wide_units.h"

namespace {

// Runs ScanReminders against scratch store files with the local date pinned to 22 December 2026.
// Store puts tagged text in a page, ExpectAlarm runs one scan and checks where it hit, and Stored
// or SideFileBytes shows what was written back. A tag reads @dd/mm/yyy with the year counted from
// 1900, so @22/12/126 is the pinned day and @01/01/100 lies long past. Each hit turns one @ into
// #, so the order of scans within a test matters.
const int kMain = 0;
const int kGreen = 1;
const int kBlue = 2;
const int kRed = 3;
const int kPathLength = 80;

// Page indexes start at 0 and go into the key unchanged, so page 0 is Text0.
std::string TextKey(int page) { return "Text" + std::to_string(page); }

class ReminderScan : public store_test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // The scan reads and writes the store through the program's own settings name.
    ASSERT_LT(settingsName_.size(), sizeof gSettingsFileName);
    strcpy(gSettingsFileName, settingsName_.c_str());
    LocalDate today = DateYMD(2026, 12, 22);
    PinLocalDateForTests(&today);
  }

  void TearDown() override {
    PinLocalDateForTests(nullptr);
    // The settings name is a program-wide global, so it goes back to its default before the
    // scratch files are removed.
    strcpy(gSettingsFileName, kDefaultSettingsFileName);
    StoreFixture::TearDown();
  }

  void Store(int slot, int page, const char* text) {
    ASSERT_TRUE(WriteSideText(kNoteSections[slot], TextKey(page).c_str(), text,
                              gSettingsFileName));
  }

  // The buffer takes the page size current at the call, so a text that made a scan grow the
  // buffers is read whole afterwards. Going through c_str() drops the unused NUL bytes behind the
  // text.
  std::string Stored(int slot, int page) {
    std::string buffer(gPageSize, '\0');
    ReadProfileText(kNoteSections[slot], TextKey(page).c_str(), &buffer[0], gPageSize,
                    gSettingsFileName);
    return std::string(buffer.c_str());
  }

  std::string SideFileBytes() { return ReadBytes(sidePath_); }

  // Performs a real scan with its write-back, so every call uses up one due tag. The result is
  // returned for checks on the scan date.
  DueReminder ExpectAlarm(int slot, int page) {
    const DueReminder due = ScanReminders();
    EXPECT_TRUE(due.isDue);
    EXPECT_EQ(slot, due.slot);
    EXPECT_EQ(page, due.page);
    return due;
  }
};

// Slots come first, then pages, then the position within a page. The second tag of the green page
// waits for a scan of its own, and a page further on stays untouched until its turn. When nothing
// is due, slot and page are both kNoReminder.
TEST_F(ReminderScan, FiresOneTagPerScanInSlotPageAndByteOrder) {
  Store(kMain, 2, "first @01/01/100");
  Store(kMain, 5, "second @01/01/100");
  Store(kGreen, 0, "two in one page @01/01/100 and @02/01/100");

  ExpectAlarm(kMain, 2);
  EXPECT_EQ("second @01/01/100", Stored(kMain, 5));
  ExpectAlarm(kMain, 5);
  ExpectAlarm(kGreen, 0);
  EXPECT_EQ("two in one page #01/01/100 and @02/01/100", Stored(kGreen, 0));
  ExpectAlarm(kGreen, 0);
  EXPECT_EQ("two in one page #01/01/100 and #02/01/100", Stored(kGreen, 0));

  const DueReminder miss = ScanReminders();
  EXPECT_FALSE(miss.isDue);
  EXPECT_EQ(kNoReminder, miss.slot);
  EXPECT_EQ(kNoReminder, miss.page);
  EXPECT_EQ("first #01/01/100", Stored(kMain, 2));
  EXPECT_EQ("second #01/01/100", Stored(kMain, 5));
}

// A future date in the main note and the malformed tags in the green one are passed over without
// ending the scan. Red holds an overdue tag too, but its slot comes after blue.
TEST_F(ReminderScan, TagInAColouredNoteBehindBlankFirstPage) {
  Store(kMain, 0, "not yet @01/01/200");
  Store(kGreen, 3, "malformed @5/12/96 @25-12-96 @25/12/9");
  Store(kBlue, 4, "@22/12/126 dentist");
  Store(kRed, 9, "@01/01/100 comes after blue");
  ExpectAlarm(kBlue, 4);
  EXPECT_EQ("#22/12/126 dentist", Stored(kBlue, 4));
}

TEST_F(ReminderScan, WriteBackChangesExactlyTheAtSign) {
  // The bytes above 7F, among them A3 as the stored line break, have to survive the write-back
  // unchanged.
  const char* text = "line one\xa3pay @22/12/126 \xb9\xb2 rent\xa3";
  Store(kMain, 7, text);
  std::string before = SideFileBytes();
  ASSERT_FALSE(before.empty());

  ExpectAlarm(kMain, 7);
  std::string after = SideFileBytes();
  // Equal sizes come first, because the loop below indexes both strings by the same position.
  ASSERT_EQ(before.size(), after.size());
  int differing = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      ++differing;
      EXPECT_EQ('@', before[i]);
      EXPECT_EQ('#', after[i]);
    }
  }
  EXPECT_EQ(1, differing);
  // The scan leaves the marked text in the stored buffer for the caller.
  EXPECT_STREQ("line one\xa3pay #22/12/126 \xb9\xb2 rent\xa3", gStoredBuffer);

  EXPECT_FALSE(ScanReminders().isDue);
  // A scan without a hit leaves the file alone, so the # is not taken for a tag again.
  EXPECT_EQ(after, SideFileBytes());
}

TEST_F(ReminderScan, HitMovesATextFromTheSettingsFileToTheSideFile) {
  // Written straight into the settings file, past WriteSideText, so that the text exists only
  // there before the scan.
  ASSERT_TRUE(WritePrivateProfileStringA("Memora Red", "Text3", "old @01/01/100",
                                         gSettingsFileName));
  ExpectAlarm(kRed, 3);
  char raw[kPathLength] = "unchanged";
  // A length of 0 shows that the old key no longer holds text, so the page is not left stored in
  // two places.
  EXPECT_EQ(0u, GetPrivateProfileStringA("Memora Red", "Text3", "", raw, sizeof raw,
                                         gSettingsFileName));
  EXPECT_EQ("old #01/01/100", Stored(kRed, 3));
  EXPECT_NE(std::string::npos, SideFileBytes().find("Memora Red_Text3"));
}

// None of these is due: tomorrow's date, a tag already marked #, a year or day with too few
// digits, a month of 25, and high bytes where the year's digits belong. The scan date is filled in
// even on a miss.
TEST_F(ReminderScan, MissRecordsTheDateAndWritesNothing) {
  Store(kMain, 0, "@23/12/126 tomorrow, #01/01/100 done, @01/01/0 short, @1/01/100");
  Store(kBlue, 1, "@12/25/126 month 25, @25.12/126 also month 25, @25/12/\xb9\xb9");
  std::string before = SideFileBytes();

  const DueReminder miss = ScanReminders();
  EXPECT_FALSE(miss.isDue);
  EXPECT_EQ(kNoReminder, miss.slot);
  EXPECT_EQ(kNoReminder, miss.page);
  EXPECT_EQ(2026, miss.scanDate.year);
  EXPECT_EQ(12, miss.scanDate.month);
  EXPECT_EQ(22, miss.scanDate.day);
  EXPECT_EQ(before, SideFileBytes());
}

TEST_F(ReminderScan, TagFallsDueWhenTheDayComes) {
  Store(kGreen, 6, "@25/12/126 call the bank");
  EXPECT_FALSE(ScanReminders().isDue);
  LocalDate christmas = DateYMD(2026, 12, 25);
  PinLocalDateForTests(&christmas);
  // The returned date proves that the scan used the newly pinned day, not the one from SetUp.
  EXPECT_EQ(25, ExpectAlarm(kGreen, 6).scanDate.day);
}

// The text is 11 + 300 + 4 = 315 characters, far beyond a 64-byte page. A scan that read only what
// fits would write a shortened text back and lose the tail. Both places a text can come from are
// covered, the side file for green and the settings file for red.
TEST_F(ReminderScan, TextLongerThanTheBuffersIsMarkedWhole) {
  const std::string tail(300, 'x');
  const std::string text = "@01/01/100 " + tail + " end";
  Store(kGreen, 2, text.c_str());
  ASSERT_TRUE(WritePrivateProfileStringA("Memora Red", "Text5", text.c_str(), gSettingsFileName));
  // Shrunk only after both texts are stored, so that the scan itself has to grow the buffers.
  gPageSize = 64;
  ASSERT_TRUE(ResizeTextBuffers());

  ExpectAlarm(kGreen, 2);
  ExpectAlarm(kRed, 5);
  const std::string marked = "#01/01/100 " + tail + " end";
  EXPECT_EQ(marked, Stored(kGreen, 2));
  EXPECT_EQ(marked, Stored(kRed, 5));
  EXPECT_GT(gPageSize, text.size());
}

TEST_F(ReminderScan, EmptyStoreFindsNothing) {
  EXPECT_FALSE(ScanReminders().isDue);
  // Even the side file is not created by a scan that has nothing to mark.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sidePath_.c_str()));
}

}  // namespace

namespace {

// A page typed in a script the code page lacks keeps its tag in its Unicode record; the fired
// tag is marked there and in the plain form together, and the page reads back with every
// character and the mark.
TEST_F(ReminderScan, ATagInAUnicodePageIsMarkedInBothForms) {
  const Wide typed = W(u"\u041f\u043e\u0437\u0432\u043e\u043d\u0438\u0442\u044c @20/12/126 \u0431\u0430\u043d\u043a");
  // One question mark for each letter the code page lacks, so both forms have the same length and
  // the @ stands at index 10 in each.
  const std::string plain = "????????? @20/12/126 ????";
  PageToStore page = {kNoteSections[kBlue], 4, "Title", plain.c_str(), kPageTextGiven,
                      nullptr, 0, typed.c_str(), typed.size(), false};
  ASSERT_TRUE(StorePage(page).isStored);
  const DueReminder due = ScanReminders();
  EXPECT_TRUE(due.isDue);
  EXPECT_EQ(due.slot, kBlue);
  EXPECT_EQ(due.page, 4);
  EXPECT_EQ(Stored(kBlue, 4), "????????? #20/12/126 ????");
  StoredPage read = ReadStoredPage(kNoteSections[kBlue], 4);
  // The wide text is returned only while the record matches the plain form. Marking the plain form
  // alone would break that match and lose the typed letters.
  ASSERT_NE(read.wide, nullptr) << "the record no longer stands for the marked plain form";
  Wide marked = typed;
  marked[marked.find('@')] = '#';
  EXPECT_EQ(Wide(read.wide, read.wideUnits), marked);
  ReleaseStoredPage(&read);
  EXPECT_FALSE(ScanReminders().isDue);
}

}  // namespace
