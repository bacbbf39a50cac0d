// The two text buffers and the page text forms: encoding, decoding, blank tests, growth
// of the buffers, reading stored pages whole, and sizing the buffers at start-up to what
// the store holds.
#include "store_fixture.h"

#include <algorithm>

namespace store_test {
namespace {

class PageText : public StoreFixture {
 protected:
  std::string Encoded(const std::string& edit) {
    strcpy(gDisplayBuffer, edit.c_str());
    EncodePageText();
    return gDisplayBuffer;
  }
  std::string Decoded(const std::string& stored) {
    strcpy(gStoredBuffer, stored.c_str());
    DecodePageText();
    return gDisplayBuffer;
  }
};

TEST_F(PageText, EncodeAndDecodeFollowTheStoredForm) {
  struct Case {
    const char* name;
    std::string edit;       // what the editor returns
    std::string stored;     // what the store keeps
    std::string loaded;     // what the editor gets back
  } cases[] = {
      {"line ends", "one\r\ntwo\r\n", "one\xA3two\xA3", "one\r\ntwo\r\n"},
      {"tab becomes a space", "a\tb", "a b", "a b"},
      {"lone LF vanishes", "a\nb", "ab", "ab"},
      {"lone CR becomes a line end", "a\rb", "a\xA3" "b", "a\r\nb"},
      {"other control bytes", std::string("\x01\x1F\x7F", 3), " \x20\x7F", "  \x7F"},
      {"pound sign reads back as a line break", "\xA3" "5", "\xA3" "5", "\r\n5"},
      {"high bytes unchanged", "\xE9\xFF\x80", "\xE9\xFF\x80", "\xE9\xFF\x80"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encoded(c.edit), c.stored);
    EXPECT_EQ(Decoded(c.stored), c.loaded);
  }
}

TEST_F(PageText, BlankTests) {
  struct Case {
    const char* text;
    bool blankEdit;
    bool blankStored;
  } cases[] = {
      {"", true, true},
      {"  \r\n \r\n", true, false},
      {" \xA3\xA3 ", false, true},
      {"\t", false, false},
      {" x ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsBlankEditText(c.text), c.blankEdit);
    EXPECT_EQ(IsBlankStoredText(c.text), c.blankStored);
  }
}

TEST_F(PageText, CapacityKeepsTwentyBytesOfSlack) {
  struct Case {
    DWORD pageSize;
    size_t length;
    TextCapacity result;
    DWORD pageSizeAfter;
  } cases[] = {
      {2048, 2027, kTextFits, 2048},
      {2048, 2028, kTextGrown, 3072},
      {3072, 3051, kTextFits, 3072},
      // At 20 or less the unsigned test would pass every text; it must grow instead.
      {20, 0, kTextGrown, 1044},
      {1, 0, kTextGrown, 1025},
      {0, 0, kTextGrown, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pageSize << " / " << c.length);
    gPageSize = c.pageSize;
    if (c.pageSize > 0) {
      ASSERT_TRUE(ResizeTextBuffers());
    }
    std::string text(c.length, 'x');
    EXPECT_EQ(EnsureTextCapacity(text.c_str()), c.result);
    EXPECT_EQ(gPageSize, c.pageSizeAfter);
    ASSERT_NE(gDisplayBuffer, nullptr);
    gDisplayBuffer[gPageSize - 1] = '\0';   // the whole new block is usable
  }
}

#ifndef _WIN32
TEST_F(PageText, NoMemoryLeavesSizeAndBuffersAsTheyWere) {
  strcpy(gDisplayBuffer, "typed text");
  strcpy(gStoredBuffer, "stored");
  char* display = gDisplayBuffer;
  char* stored = gStoredBuffer;
  std::string full(2028, 'x');
  for (int allowed : {0, 1}) {   // the first or the second block fails
    SCOPED_TRACE(allowed);
    NativeFailGlobalAllocAfter(allowed);
    EXPECT_EQ(EnsureTextCapacity(full.c_str()), kTextNoMemory);
    EXPECT_EQ(gPageSize, kDefaultPageSize);
    EXPECT_EQ(gDisplayBuffer, display);
    EXPECT_EQ(gStoredBuffer, stored);
    EXPECT_STREQ(gDisplayBuffer, "typed text");
    EXPECT_STREQ(gStoredBuffer, "stored");
  }
  NativeFailGlobalAllocAfter(-1);
  EXPECT_EQ(EnsureTextCapacity(full.c_str()), kTextGrown);
}
#endif

// Between uses the buffers let their memory go and keep their size, holding an empty text:
// long pages' buffers are traded for fresh ones, others keep their place.
TEST_F(PageText, IdleBuffersKeepTheirSizeAndHoldAnEmptyText) {
  struct Case {
    DWORD size;
    bool isTraded;
  };
  const Case cases[] = {{kDefaultPageSize, false}, {64 * 1024, false}, {600 * 1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    gPageSize = c.size;
    ASSERT_TRUE(ResizeTextBuffers());
    memset(gDisplayBuffer, 'x', gPageSize - 1);
    gDisplayBuffer[gPageSize - 1] = '\0';
    strcpy(gStoredBuffer, "stored");
    char* display = gDisplayBuffer;
    char* stored = gStoredBuffer;
    ReleaseIdleTextBuffers();
    EXPECT_EQ(gPageSize, c.size);
    EXPECT_EQ(gDisplayBuffer != display, c.isTraded);
    EXPECT_EQ(gStoredBuffer != stored, c.isTraded);
    EXPECT_STREQ(gDisplayBuffer, "");
    EXPECT_STREQ(gStoredBuffer, "");
#ifndef _WIN32
    // Kept in place, the buffer's whole pages were let go: the stand-in scribbles over them.
    if (!c.isTraded && c.size >= 16 * 1024) {
      EXPECT_EQ(static_cast<unsigned char>(gDisplayBuffer[c.size / 2]), 0xCD);
      EXPECT_EQ(static_cast<unsigned char>(gStoredBuffer[c.size / 2]), 0xCD);
    }
#endif
    // The whole size is there to take a page again.
    memset(gDisplayBuffer, 'y', gPageSize - 1);
    gDisplayBuffer[gPageSize - 1] = '\0';
    EXPECT_EQ(strlen(gDisplayBuffer), gPageSize - 1);
  }
}

#ifndef _WIN32
// Long pages' buffers that cannot be traded for lack of memory stay where they are.
TEST_F(PageText, LargeBuffersThatCannotBeTradedStayWhereTheyAre) {
  gPageSize = 600 * 1024;
  ASSERT_TRUE(ResizeTextBuffers());
  strcpy(gDisplayBuffer, "typed text");
  strcpy(gStoredBuffer, "stored");
  char* display = gDisplayBuffer;
  char* stored = gStoredBuffer;
  for (int allowed : {0, 1}) {   // the first or the second block fails
    SCOPED_TRACE(allowed);
    NativeFailGlobalAllocAfter(allowed);
    ReleaseIdleTextBuffers();
    EXPECT_EQ(gPageSize, 600u * 1024);
    EXPECT_EQ(gDisplayBuffer, display);
    EXPECT_EQ(gStoredBuffer, stored);
    EXPECT_STREQ(gDisplayBuffer, "");
    EXPECT_STREQ(gStoredBuffer, "");
  }
  NativeFailGlobalAllocAfter(-1);
}
#endif

TEST_F(PageText, DecodingNeverRunsPastTheDisplayBuffer) {
  // Every byte a mark: the edit form is twice as long as the buffer.
  memset(gStoredBuffer, 0xA3, gPageSize - 1);
  gStoredBuffer[gPageSize - 1] = '\0';
  gDisplayBuffer[gPageSize - 1] = 'G';
  DecodePageText();
  size_t length = strlen(gDisplayBuffer);
  EXPECT_LT(length, static_cast<size_t>(gPageSize));
  EXPECT_EQ(length % 2, 0u) << "a line end was cut in half";
  EXPECT_EQ(std::string(gDisplayBuffer, 4), "\r\n\r\n");
}

TEST_F(PageText, EncodingStaysInsideAnUnterminatedBuffer) {
  memset(gDisplayBuffer, 'a', gPageSize);
  EncodePageText();
  EXPECT_EQ(strlen(gDisplayBuffer), static_cast<size_t>(gPageSize - 1));
}

// An editor holding `text`: GetDlgItemTextA's way of cutting to the buffer.
static void ReadFakeEditor(char* buffer, DWORD size, void* context) {
  const std::string& text = *static_cast<const std::string*>(context);
  size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// A page saved as SavePageText saves it, read back as every page read does (a page step,
// the chooser, printing, a new note), and saved again: nothing is cut on the way, even when
// its edit form is longer than the buffers that took it in.
TEST_F(PageText, PagesReadDuringARunComeInWholeAndSaveBackUnchanged) {
  std::string pounds;   // typed pound signs, each read back as a line break
  for (int i = 0; i < 70; ++i) {
    pounds += std::string(27, 'p') + "\xA3";
  }
  pounds += std::string(60, 'q');   // 2020 bytes: saved at the default page size
  struct Case {
    const char* name;
    std::string typed;
    bool inSettingsFile;   // a copy in the settings file, as an older run may have left
  } cases[] = {
      {"plain text at the limit", std::string(2027, 'x'), false},
      {"70 pound signs near the limit", pounds, false},
      {"nothing but line ends", std::string(1500, '\xA3'), false},
      {"pound signs in the settings file", pounds, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(sidePath_.c_str());
    DeleteFileA(settingsPath_.c_str());
    gPageSize = kDefaultPageSize;
    ASSERT_TRUE(ResizeTextBuffers());
    std::string editor = c.typed;
    ASSERT_EQ(ReadGrowingText(ReadFakeEditor, &editor), kTextFits);
    EncodePageText();
    const std::string stored = gDisplayBuffer;
    if (c.inSettingsFile) {
      WriteSettings("[Memora Green]\r\nText4=" + stored + "\r\n");
    } else {
      ASSERT_TRUE(Write("Memora Green", "Text4", stored.c_str()));
    }

    bool isWhole = false;
    editor = ReadStoredPageText("Memora Green", 4, &isWhole);
    EXPECT_TRUE(isWhole);
    size_t marks = static_cast<size_t>(std::count(stored.begin(), stored.end(), '\xA3'));
    EXPECT_EQ(editor.size(), stored.size() + marks) << "page cut on reload";
    EXPECT_EQ(ReadWholeStoredText("Memora Green", "Text4"), kTextFits);
    EXPECT_TRUE(std::string(gStoredBuffer) == stored);

    ASSERT_EQ(ReadGrowingText(ReadFakeEditor, &editor), kTextFits);
    EncodePageText();
    ASSERT_TRUE(Write("Memora Green", "Text4", gDisplayBuffer));
    std::string saved = Read("Memora Green", "Text4");
    EXPECT_TRUE(saved == stored) << "saved back " << saved.size() << " bytes of " << stored.size();
  }
}

// A stored text longer than the buffers (left by a run that grew them and never wrote its
// page size back) is found whole, and the reminder scan's read takes it whole as well.
TEST_F(PageText, StoredTextLongerThanTheBuffersIsReadWhole) {
  const std::string longText = std::string(9000, 'L') + "\xA3" + "end";
  WriteSide({{"Memora Red_Text9", longText}});
  EXPECT_EQ(ReadWholeStoredText("Memora Red", "Text9"), kTextFits);
  EXPECT_TRUE(std::string(gStoredBuffer) == longText) << strlen(gStoredBuffer);
  EXPECT_GE(gPageSize, longText.size() + 1 + 1 + kPageSizeSlack);
  EXPECT_EQ(gPageSize % kPageSizeStep, kDefaultPageSize % kPageSizeStep);
  EXPECT_TRUE(std::string(ReadStoredPageText("Memora Red", 9)) ==
              std::string(9000, 'L') + "\r\nend");
}

#ifndef _WIN32
// Out of memory a page can only come in cut; the reader says so, so that the cut text is
// never stored back, and the buffers keep working at their old size.
TEST_F(PageText, PageThatCannotComeInWholeIsReportedCut) {
  const std::string marks(1500, '\xA3');
  WriteSide({{"Memora_Text2", marks}});
  NativeFailGlobalAllocAfter(0);
  bool isWhole = true;
  std::string shown = ReadStoredPageText("Memora", 2, &isWhole);
  EXPECT_FALSE(isWhole);
  EXPECT_LT(shown.size(), marks.size() * 2);
  EXPECT_EQ(gPageSize, kDefaultPageSize);
  EXPECT_EQ(ReadWholeStoredText("Memora", "Text2"), kTextNoMemory);
  NativeFailGlobalAllocAfter(-1);
  EXPECT_TRUE(Read("Memora", "Text2", 4096) == marks);
  EXPECT_EQ(std::string(ReadStoredPageText("Memora", 2, &isWhole)).size(), marks.size() * 2);
  EXPECT_TRUE(isWhole);
}
#endif

TEST_F(PageText, StartUpBoundsThePageSizeSetting) {
  struct Case {
    DWORD setting;
    DWORD fitted;
  } cases[] = {
      {0, kMinimumPageSize},        {20, kMinimumPageSize}, {1000, kMinimumPageSize},
      {3000, 3000},                 {kMaximumPageSize, kMaximumPageSize},
      {0xFFFFFFFFu, kMaximumPageSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    gPageSize = c.setting;
    ASSERT_TRUE(FitTextBuffersToStore(settingsName_.c_str()));
    EXPECT_EQ(gPageSize, c.fitted);
    ASSERT_NE(gStoredBuffer, nullptr);
    gStoredBuffer[gPageSize - 1] = '\0';
  }
}

TEST_F(PageText, StartUpGrowsTheBuffersToTheLongestStoredText) {
  const std::string plain(5000, 'p');                 // needs 5021 -> 5120
  const std::string marks(3000, '\xA3');              // edit form 6000, needs 6021 -> 6144
  const std::string settingsText(6200, 's');          // needs 6221 -> 7168
  struct Case {
    const char* name;
    Pairs side;
    std::string settings;
    DWORD fitted;
  } cases[] = {
      {"nothing stored", {}, "", 2048},
      {"short texts", {{"Memora_Text0", "hello"}}, "[Memora Red]\r\nText9=hi\r\n", 2048},
      {"long side text", {{"Memora Green_Text4", plain}}, "", 5120},
      {"many marks", {{"Memora_Text1", marks}, {"Memora_Text2", "x"}}, "", 6144},
      {"long settings text", {{"Memora_Text1", marks}},
       "[Memora Red]\r\nText9=" + settingsText + "\r\n", 7168},
      {"quoted settings text", {}, "[Memora]\r\nText0=\"" + settingsText + "\"\r\n", 7168},
      {"blanks and case in the key", {},
       "[memora blue]\r\n  TEXT5 =  " + settingsText + "  \r\n", 7168},
      // A read gives the first of two equal keys, so only that one needs room.
      {"second of two equal keys", {},
       "[Memora]\r\nText3=short\r\nText3=" + settingsText + "\r\n", 2048},
      {"key without a value first", {},
       "[Memora]\r\nText3\r\nText3=" + settingsText + "\r\n", 2048},
  };
  auto checkNothingIsCut = [this](const Pairs& side) {
    for (const Pair& pair : side) {
      std::string section = pair.first.substr(0, pair.first.find('_'));
      std::string key = pair.first.substr(pair.first.find('_') + 1);
      ReadProfileText(section.c_str(), key.c_str(), gStoredBuffer, gPageSize,
                      settingsName_.c_str());
      EXPECT_EQ(std::string(gStoredBuffer), pair.second);
      DecodePageText();
      size_t marks = static_cast<size_t>(
          std::count(pair.second.begin(), pair.second.end(), '\xA3'));
      size_t expected = pair.second.size() + marks;
      EXPECT_EQ(strlen(gDisplayBuffer), expected);
      EXPECT_EQ(EnsureTextCapacity(gDisplayBuffer), kTextFits);
    }
  };
  // Start-up sizes under a snapshot that holds the sections; other callers key by key.
  const bool kHeld[] = {false, true};
  for (const bool held : kHeld) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
      DeleteFileA(sidePath_.c_str());
      DeleteFileA(settingsPath_.c_str());
      if (!c.side.empty()) {
        WriteSide(c.side);
      }
      if (!c.settings.empty()) {
        WriteSettings(c.settings);
      }
      gPageSize = kDefaultPageSize;
      if (held) {
        BeginReadSnapshot(settingsName_.c_str());
      }
      const bool fitted = FitTextBuffersToStore(settingsName_.c_str());
      if (held) {
        EndReadSnapshot();
      }
      ASSERT_TRUE(fitted);
      EXPECT_EQ(gPageSize, c.fitted);
      checkNothingIsCut(c.side);
    }
  }
}

}  // namespace
}  // namespace store_test
