// Settings answered from a whole section, and the read snapshot of the settings sections that
// serves start-up. The answers must be those of one GetPrivateProfileStringA call per key:
// natively that is our stand-in, under Wine the real KERNEL32, so the same table checks both.
#include "store_fixture.h"

#include "reminders/date_tags.h"
#include "store/note_store.h"

namespace store_test {
namespace {

class SectionReads : public StoreFixture {
 protected:
  std::string Section(const char* section, DWORD size, DWORD* count) {
    std::vector<char> buffer(size + 1, '#');
    *count = GetPrivateProfileSectionA(section, buffer.data(), size, settingsName_.c_str());
    return std::string(buffer.data(), size + 1);
  }
  std::string KeyRead(const char* section, const char* key, DWORD size, DWORD* count) {
    std::vector<char> buffer(size, '#');
    *count = GetPrivateProfileStringA(section, key, "", buffer.data(), size,
                                      settingsName_.c_str());
    return std::string(buffer.data());
  }
  std::string HeldRead(const char* section, const char* key, DWORD size, DWORD* count) {
    std::vector<char> buffer(size, '#');
    *count = ReadSettingsValue(section, key, buffer.data(), size, settingsName_.c_str());
    return std::string(buffer.data());
  }
};

// Files as people and other programs leave them. Quoted values are never read into a
// buffer of one byte: the platform then writes before the buffer.
const std::string kSettingsFiles[] = {
    // duplicates (the first wins, also across case), blanks, quotes, empty and bare keys
    "[Memora]\r\n  Title0 =  Groceries  \r\nTITLE0=second\r\ntitle1=\r\nTitle1=late\r\n"
    "Quoted=\"  padded  \"\r\nSingle='q'\r\nHalf=\"open\r\nLone=\"\r\nEmpty=\"\"\r\n"
    "Inner=\"a\"b\"\r\nbare line\r\nBare\r\nbare=after\r\nKey = a = b \r\n\tTab\t=\tv\t\r\n",
    // comments, blank lines, a broken header, a second section of the same name
    "; a comment\r\n[Memora]\r\n;PosX=5\r\n  ;PosY=6\r\n\r\n   \r\nPosX=7\r\n[Memora Green\r\n"
    "SizeX=8\r\n[MEMORA]\r\nSizeY=9\r\nPosX=10\r\n[Memora Green]\r\nSizeX=11\r\n",
    // long values, one past any first guess of the section's size
    "[Memora]\r\nText0=" + std::string(5000, 'L') + "\r\nText1=\"" + std::string(300, 'q') +
        "\"\r\nlfFaceName=Courier New\r\n[Memora Green]\r\nText0=" + std::string(9000, 'g') +
        "\r\n",
    // a value exactly as long as the buffers it is read with, quoted or not
    "[Memora]\r\nA=1234567\r\nB=\"1234567\"\r\nC=\"123456\"\r\nD=123456789012345\r\n"
    "E=\"12345678901234\"\r\n",
    // no section at all, and an empty file
    "PosX=1\r\nTitle0=none\r\n",
    "",
};
const char* const kSections[] = {"Memora", "memora green", "Memora Blue"};
const char* const kKeys[] = {"Title0", "title1", "Quoted", "Single", "Half", "Lone", "Empty",
                             "Inner", "bare line", "bare", "Key", "Tab", "PosX", "POSY",
                             "SizeX", "SizeY", "Text0", "Text1", "lfFaceName", "A", "B",
                             "C", "D", "E", "Missing", ";PosX"};
const DWORD kSizes[] = {2, 3, 7, 8, 9, 15, 16, 80, 5001, 9001, 20000};

TEST_F(SectionReads, AnswersEqualOneKeyReadEach) {
  for (const std::string& file : kSettingsFiles) {
    SCOPED_TRACE(file.substr(0, 60));
    WriteSettings(file);
    BeginReadSnapshot(settingsName_.c_str());
    for (const char* section : kSections) {
      for (const char* key : kKeys) {
        for (DWORD size : kSizes) {
          SCOPED_TRACE(testing::Message() << section << "/" << key << " in " << size);
          DWORD expectedCount = 0;
          DWORD heldCount = 0;
          const std::string expected = KeyRead(section, key, size, &expectedCount);
          EXPECT_EQ(HeldRead(section, key, size, &heldCount), expected);
          EXPECT_EQ(heldCount, expectedCount);
        }
      }
    }
    EndReadSnapshot();
  }
}

// Our stand-in lists a section as the real platform does, down to a list cut short.
TEST_F(SectionReads, SectionListsEntriesTrimmedWithoutComments) {
  WriteSettings(
      "[K]\r\nk=1\r\n[L]\r\n  ab = 1 \r\n;c=3\r\nbare\r\nq=\"x \"\r\nEmpty=\r\n[M]\r\n");
  const std::string fullL("ab=1\0bare\0q=\"x \"\0Empty=\0\0", 25);
  struct Case {
    const char* section;
    DWORD size;
    std::string bytes;   // what the call writes, then a byte it leaves alone
    DWORD count;
  } cases[] = {
      {"L", 64, fullL + "#", 24},
      {"l", 26, fullL + "#", 24},
      {"K", 6, std::string("k=1\0\0#", 6), 4},
      // a list that would just fit is reported as cut, as is one that does not fit
      {"K", 5, std::string("k=1\0\0#", 6), 3},
      {"K", 4, std::string("k=\0\0#", 5), 2},
      {"L", 7, std::string("ab=1\0\0\0#", 8), 5},
      {"L", 9, std::string("ab=1\0ba\0\0#", 10), 7},
      {"M", 8, std::string("\0\0#", 3), 0},
      {"Missing", 4, std::string("\0\0#", 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << " in " << c.size);
    DWORD count = 0;
    std::string bytes = Section(c.section, c.size, &count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(bytes.substr(0, c.bytes.size()), c.bytes);
  }
}

TEST_F(SectionReads, HeldReadsSeeEveryWriteAndNothingElse) {
  WriteSettings("[Memora]\r\nTitle0=first\r\n");
  WriteSide({{"Memora_Text0", "one"}});
  BeginReadSnapshot(settingsName_.c_str());
  EXPECT_EQ(Read("Memora", "Title0", 80), "first");
  EXPECT_EQ(Read("Memora", "Text0"), "one");
  // Changed behind the store's back, neither file is read again while the snapshot holds.
  WriteSettings("[Memora]\r\nTitle0=changed\r\n");
  WriteSide({{"Memora_Text0", "two"}});
  EXPECT_EQ(Read("Memora", "Title0", 80), "first");
  EXPECT_EQ(Read("Memora", "Text0"), "one");
  // Any write through the store drops what was read: the next reads see both files whole.
  ASSERT_TRUE(Write("Memora", "Text5", "five"));
  EXPECT_EQ(Read("Memora", "Title0", 80), "changed");
  EXPECT_EQ(Read("Memora", "Text0"), "two");
  EXPECT_EQ(Read("Memora", "Text5"), "five");
  WriteSettings("[Memora]\r\nTitle0=again\r\n");
  WriteSide({{"Memora_Text0", "side again"}, {"Memora_Text5", "five"}});
  EXPECT_EQ(Read("Memora", "Title0", 80), "changed");
  EXPECT_EQ(Read("Memora", "Text0"), "two");
  ASSERT_TRUE(WriteSettingsValue(settingsName_.c_str(), "Memora", "Title1", "x"));
  EXPECT_EQ(Read("Memora", "Title0", 80), "again");
  EXPECT_EQ(Read("Memora", "Text0"), "side again");
  // Holds nest; once the last one ends every read goes to the files.
  BeginReadSnapshot(settingsName_.c_str());
  EndReadSnapshot();
  WriteSettings("[Memora]\r\nTitle0=held\r\n");
  EXPECT_EQ(Read("Memora", "Title0", 80), "again");
  EndReadSnapshot();
  EXPECT_EQ(Read("Memora", "Title0", 80), "held");
  WriteSide({{"Memora_Text0", "three"}});
  EXPECT_EQ(Read("Memora", "Text0"), "three");
}

#ifndef _WIN32
// Without memory for a snapshot every settings read goes to the file, with the same answers:
// with none at all, and with memory for a section's entries but not for their index. A short
// side file needs no memory of its own, so it is held all the same.
TEST_F(SectionReads, NoMemoryForASnapshotReadsTheFiles) {
  const int kAllocationsAllowed[] = {0, 1};
  for (const int allowed : kAllocationsAllowed) {
    SCOPED_TRACE(allowed);
    WriteSettings("[Memora]\r\nTitle0=first\r\n");
    WriteSide({{"Memora_Text0", "one"}});
    BeginReadSnapshot(settingsName_.c_str());
    NativeFailGlobalAllocAfter(allowed);
    EXPECT_EQ(Read("Memora", "Title0", 80), "first");
    EXPECT_EQ(Read("Memora", "Text0"), "one");
    WriteSettings("[Memora]\r\nTitle0=changed\r\n");
    WriteSide({{"Memora_Text0", "two"}});
    EXPECT_EQ(Read("Memora", "Title0", 80), "changed");
    EXPECT_EQ(Read("Memora", "Text0"), "one");
    NativeFailGlobalAllocAfter(-1);
    EndReadSnapshot();
    EXPECT_EQ(Read("Memora", "Text0"), "two");
  }
}

// Start-up's reads under one snapshot: the sizing of the buffers, the reminder scan of every
// page with its Unicode record, and each note's titles and start page. The side file is read
// once for all of them; a write drops it, and the reads after it see the new store.
TEST_F(SectionReads, StartUpReadsTheSideFileOnce) {
  Pairs pairs;
  for (const char* section : kNoteSections) {
    for (int page = 0; page < kPageCount; ++page) {
      pairs.push_back(Pair(std::string(section) + "_Text" + std::to_string(page),
                           std::string(300 + page, 'p')));
    }
  }
  WriteSide(pairs);
  WriteSettings("[Memora]\r\nPageSize=2048\r\n");
  NativeResetFileCounts();
  BeginReadSnapshot(settingsName_.c_str());
  ASSERT_TRUE(FitTextBuffersToStore(settingsName_.c_str()));
  FindDueReminder();
  for (const char* section : kNoteSections) {
    char titles[kPageCount][kTitleSize];
    WideUnit wide[kPageCount][kTitleSize];
    bool hasWide[kPageCount];
    ReadPageTitles(section, titles);
    ReadWideTitles(section, titles, wide, hasWide);
    StoredPage page = ReadStoredPage(section, 9);
    EXPECT_EQ(std::string(page.text), std::string(309, 'p'));
    ReleaseStoredPage(&page);
  }
  EXPECT_EQ(NativeOpensOf(sidePath_.c_str()), 1);
  ASSERT_TRUE(WriteSideText("Memora", "Text0", "new", settingsName_.c_str()));
  EXPECT_EQ(Read("Memora", "Text0"), "new");
  EXPECT_EQ(Read("Memora", "Text1"), std::string(301, 'p'));
  EndReadSnapshot();
  // the write's own copy of the old file, then one read after it
  EXPECT_EQ(NativeOpensOf(sidePath_.c_str()), 3);
}
#endif

}  // namespace
}  // namespace store_test
