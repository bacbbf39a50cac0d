// A note's save and load through the store's plain records: the keys a close writes and
// their order, what the settings read gives back, whether a page counts as stored and blank,
// and the day's copy taken before a save touches any file.
#include "store_fixture.h"

#include "platform/local_date.h"
#include "store/note_store.h"
#include "tests/local_date_support.h"
#include "tests/support/wide_units.h"

namespace store_test {
namespace {

typedef std::vector<std::pair<std::string, std::string>> Lines;

class NoteSave : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ForgetDailyBackupForTests();
    pinned_ = DateYMD(2026, 12, 22);
    PinLocalDateForTests(&pinned_);
  }

  void TearDown() override {
    PinLocalDateForTests(nullptr);
    ForgetDailyBackupForTests();
    StoreFixture::TearDown();
  }

  // The settings file's lines in file order: "[section]" with an empty value, then each
  // key and its value.
  Lines SettingsLines() {
    Lines lines;
    const std::string text = ReadBytes(settingsPath_);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) {
        end = text.size();
      }
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      at = end + 1;
      if (line.empty()) {
        continue;
      }
      const size_t equals = line.find('=');
      if (line[0] == '[' || equals == std::string::npos) {
        lines.push_back({line, ""});
      } else {
        lines.push_back({line.substr(0, equals), line.substr(equals + 1)});
      }
    }
    return lines;
  }

  static NoteSettings SampleSettings() {
    NoteSettings settings;
    memset(&settings, 0, sizeof settings);
    settings.topMost = 0;
    settings.posX.value = 10;
    settings.posY.value = -20;
    settings.sizeX.value = 300;
    settings.sizeY.value = 150;
    settings.page = 7;
    settings.font.lfHeight = -13;
    settings.font.lfWidth = 5;
    settings.font.lfEscapement = 900;
    settings.font.lfOrientation = 1800;
    settings.font.lfWeight = 700;
    settings.font.lfItalic = 1;
    settings.font.lfUnderline = 255;
    settings.font.lfStrikeOut = 1;
    settings.font.lfCharSet = 238;   // has no key
    settings.font.lfOutPrecision = 3;
    settings.font.lfClipPrecision = 2;
    settings.font.lfQuality = 4;
    settings.font.lfPitchAndFamily = 34;
    strcpy(settings.font.lfFaceName, "Face Name");
    settings.showStartup = 0;
    settings.oneTray = 1;
    return settings;
  }

  static PageToStore Page(const char* section, int page, const char* title, const char* text,
                          PageTextSource source = kPageTextGiven) {
    PageToStore stored = {section, page, title, text, source, nullptr, 0, nullptr, 0, false};
    return stored;
  }
  // Each page as a hidden note's with the sample settings, the first the main note's.
  static bool AddNotes(NoteBatch* batch, const PageToStore* pages, int count) {
    for (int i = 0; i < count; ++i) {
      NoteToStore note;
      note.isMainNote = i == 0;
      note.wasShown = false;
      note.settings = SampleSettings();
      note.page = pages[i];
      if (!AddNoteToBatch(batch, note)) {
        return false;
      }
    }
    return true;
  }

  LocalDate pinned_;
};

// What an Esc writes, in order, from an empty store: every setting in the schema's order, the
// place, size and page only for a note opened since its last save, the two program-wide keys
// only in the main note's section, then the page's title; the text goes to the side file.
TEST_F(NoteSave, AnEscWritesTheSchemasKeysInItsOrder) {
  const Lines fontLines = {
      {"lfHeight", "-13"},     {"lfWidth", "5"},          {"lfEscapement", "900"},
      {"lfOrientation", "1800"}, {"lfWeight", "700"},     {"lfItalic", "1"},
      {"lfUnderline", "255"},  {"lfStrikeOut", "1"},      {"lfOutPrecision", "3"},
      {"lfClipPrecision", "2"}, {"lfQuality", "4"},       {"lfPitchAndFamily", "34"},
      {"lfFaceName", "Face Name"},
  };
  const Lines placeLines = {{"PosX", "10"}, {"PosY", "-20"}, {"SizeX", "300"},
                            {"SizeY", "150"}, {"Page", "7"}};
  struct Case {
    const char* name;
    const char* section;
    bool isMainNote;
    bool wasShown;
  } cases[] = {
      {"main note, shown", "Memora", true, true},
      {"main note, not shown since its last save", "Memora", true, false},
      {"coloured note, shown", "Memora Blue", false, true},
      {"coloured note, not shown", "Memora Red", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(settingsPath_.c_str());
    DeleteFileA(sidePath_.c_str());
    NoteToStore note;
    note.isMainNote = c.isMainNote;
    note.wasShown = c.wasShown;
    note.settings = SampleSettings();
    note.page = Page(c.section, 7, "Seventh", "first\r\nsecond");
    const PageStoreResult result = StoreNote(note);
    EXPECT_TRUE(result.isStored);
    EXPECT_FALSE(result.isBlank);

    Lines expected = {{std::string("[") + c.section + "]", ""}, {"TopMost", "0"}};
    if (c.wasShown) {
      expected.insert(expected.end(), placeLines.begin(), placeLines.end());
    }
    expected.insert(expected.end(), fontLines.begin(), fontLines.end());
    if (c.isMainNote) {
      expected.push_back({"ShowStartup", "0"});
      expected.push_back({"OneTray", "1"});
    }
    expected.push_back({"Title7", "Seventh"});
    EXPECT_EQ(SettingsLines(), expected);
    EXPECT_EQ(SidePairs(), Pairs({{std::string(c.section) + "_Text7", "first\xA3second"}}));
  }
}

// A section read back gives the record that was written, but for the page (never read, a
// note starts at its first page) and the character set (no key, the ANSI one).
TEST_F(NoteSave, SettingsReadBackAsWrittenButForPageAndCharacterSet) {
  for (bool isMainNote : {true, false}) {
    SCOPED_TRACE(isMainNote ? "main note" : "coloured note");
    const char* section = isMainNote ? "Memora" : "Memora Green";
    NoteSettings written = SampleSettings();
    WriteNoteSettings(section, isMainNote, true, written);
    NoteSettings read;
    ReadNoteSettings(section, isMainNote, &read);
    EXPECT_EQ(read.topMost, written.topMost);
    EXPECT_EQ(read.posX.value, 10);
    EXPECT_EQ(read.posY.value, -20);
    EXPECT_EQ(read.sizeX.value, 300);
    EXPECT_EQ(read.sizeY.value, 150);
    EXPECT_TRUE(read.posX.isRead && read.posY.isRead && read.sizeX.isRead && read.sizeY.isRead);
    EXPECT_EQ(read.page, 0);
    EXPECT_EQ(read.font.lfHeight, -13);
    EXPECT_EQ(read.font.lfWidth, 5);
    EXPECT_EQ(read.font.lfEscapement, 900);
    EXPECT_EQ(read.font.lfOrientation, 1800);
    EXPECT_EQ(read.font.lfWeight, 700);
    EXPECT_EQ(read.font.lfItalic, 1);
    EXPECT_EQ(read.font.lfUnderline, 255);
    EXPECT_EQ(read.font.lfStrikeOut, 1);
    EXPECT_EQ(read.font.lfCharSet, 0);
    EXPECT_EQ(read.font.lfOutPrecision, 3);
    EXPECT_EQ(read.font.lfClipPrecision, 2);
    EXPECT_EQ(read.font.lfQuality, 4);
    EXPECT_EQ(read.font.lfPitchAndFamily, 34);
    EXPECT_STREQ(read.font.lfFaceName, "Face Name");
    // A coloured note's section holds no program-wide keys, and its read keeps the defaults.
    EXPECT_EQ(read.showStartup, isMainNote ? 0 : 1);
    EXPECT_EQ(read.oneTray, isMainNote ? 1 : 0);
    EXPECT_EQ(Setting(section, "ShowStartup"), isMainNote ? "0" : "");
  }
}

TEST_F(NoteSave, SettingsReadTakesDefaultsLowBytesAndCutsTheFaceName) {
  struct Case {
    const char* name;
    const char* lines;   // of the main note's section
    BYTE topMost;
    LONG posX;
    bool posXRead;
    LONG weight;
    const char* face;
    BYTE showStartup;
  } cases[] = {
      {"no keys: the defaults", "", 1, kPlatformPlacement, false, kDefaultFontWeight, "", 1},
      {"empty values count as missing", "TopMost=\r\nPosX=\r\nlfWeight=\r\n", 1,
       kPlatformPlacement, false, kDefaultFontWeight, "", 1},
      {"a byte takes the low byte", "TopMost=256\r\nShowStartup=257\r\n", 0,
       kPlatformPlacement, false, kDefaultFontWeight, "", 1},
      {"numbers stop at the first non-digit", "PosX=  -12px\r\nlfWeight=700 bold\r\n", 1, -12,
       true, 700, "", 1},
      {"a face name too long for its field is cut",
       "lfFaceName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n", 1, kPlatformPlacement, false,
       kDefaultFontWeight, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(std::string("[Memora]\r\n") + c.lines + "Page=5\r\n");
    NoteSettings read;
    ReadNoteSettings("Memora", true, &read);
    EXPECT_EQ(read.topMost, c.topMost);
    EXPECT_EQ(read.posX.value, c.posX);
    EXPECT_EQ(read.posX.isRead != 0, c.posXRead);
    EXPECT_EQ(read.sizeX.value, kDefaultNoteSize);
    EXPECT_FALSE(read.sizeX.isRead);
    EXPECT_EQ(read.page, 0);
    EXPECT_EQ(read.font.lfHeight, 16);
    EXPECT_EQ(read.font.lfWeight, c.weight);
    EXPECT_STREQ(read.font.lfFaceName, c.face);
    EXPECT_EQ(read.showStartup, c.showStartup);
  }
}

// Whether a save stored the page, and whether the page as it now stands is blank: the close
// marks the note's icon from it. The stored form decides, so a tab alone counts as blank.
TEST_F(NoteSave, APageSaveTellsWhetherItWasStoredAndIsBlank) {
  struct Case {
    const char* name;
    const char* text;
    PageTextSource source;
    bool isStored;
    bool isBlank;
    const char* storedAfter;   // Memora_Text2
  } cases[] = {
      {"a text", "words\r\n", kPageTextGiven, true, false, "words\xA3"},
      {"an empty page", "", kPageTextGiven, true, true, nullptr},
      {"spaces and line ends", "  \r\n\r\n ", kPageTextGiven, true, true, "  \xA3\xA3 "},
      {"a tab alone", "\t", kPageTextGiven, true, true, " "},
      {"a pound sign alone", "\xA3", kPageTextGiven, true, true, "\xA3"},
      {"a text that could not be had whole", "cut", kPageTextCut, false, false, "old text"},
      {"a page the editor does not hold", "preview", kPageTextInStore, true, false, "old text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings("[Memora]\r\nTitle2=Old\r\n");
    WriteSide({{"Memora_Text2", "old text"}});
    const PageStoreResult result = StorePage(Page("Memora", 2, "New", c.text, c.source));
    EXPECT_EQ(result.isStored, c.isStored);
    if (c.isStored) {
      EXPECT_EQ(result.isBlank, c.isBlank);
    }
    // The title goes in whatever becomes of the text.
    EXPECT_EQ(Setting("Memora", "Title2"), "New");
    const Pairs expected =
        c.storedAfter != nullptr ? Pairs({{"Memora_Text2", c.storedAfter}}) : Pairs();
    EXPECT_EQ(SidePairs(), expected);
  }
  // The stored page decides for a page the editor does not hold.
  WriteSide({{"Memora_Text2", " \xA3 "}});
  EXPECT_TRUE(StorePage(Page("Memora", 2, "New", "x", kPageTextInStore)).isBlank);
}

// The idle save's rewrite runs on a worker; whatever reaches the store next waits for it and
// takes its result, once, so that a later save is never composed from the file the worker is
// replacing, nor undone by the worker finishing after it. A long page elsewhere keeps the
// worker busy long enough for the next access to come while it writes.
TEST_F(NoteSave, TheIdleSavesRewriteIsTakenOnceByWhatComesNext) {
  const std::string longPage(16 * 1024 * 1024, 'l');
  struct Case {
    const char* name;
    void (*next)();
    const char* storedAfter;
  } cases[] = {
      {"a read", [] {}, "paused"},
      {"a later save of the page",
       [] { ASSERT_TRUE(StorePage(Page("Memora", 2, "Two", "paused, then more")).isStored); },
       "paused, then more"},
      {"another idle save",
       [] {
         TakenResults later;
         EXPECT_TRUE(StorePageInBackground(Page("Memora", 2, "Two", "paused again"),
                                           CountingCalls(&later))
                         .isStarted);
         FinishSideRewrite();
         EXPECT_EQ(later.calls, 1);
       },
       "paused again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings("[Memora]\r\nTitle2=Old\r\n");
    WriteSide({{"Memora_Text2", "old text"}, {"Memora Red_Text9", longPage}});
    TakenResults taken;
    const BackgroundPageStart start =
        StorePageInBackground(Page("Memora", 2, "Two", "paused"), CountingCalls(&taken));
    ASSERT_TRUE(start.isStarted);
    EXPECT_EQ(Setting("Memora", "Title2"), "Two");   // written as the page is taken
    c.next();
    EXPECT_EQ(Read("Memora", "Text2"), c.storedAfter);
    EXPECT_EQ(taken.calls, 1);
    EXPECT_TRUE(taken.last.isStored);
    FinishSideRewrite();   // a nudge that comes late finds nothing to take
    EXPECT_EQ(taken.calls, 1);
    EXPECT_EQ(Read("Memora Red", "Text9", 17 * 1024 * 1024).size(), longPage.size());
  }
}

// A text longer than the buffers makes them grow and is stored whole; the editor's own read
// hands over the display buffer itself, which is encoded where it lies.
TEST_F(NoteSave, AGivenTextIsStoredWholeWhereverItLies) {
  const std::string longText = std::string(3 * kDefaultPageSize, 'a') + "\r\nend";
  ASSERT_TRUE(StorePage(Page("Memora", 0, "Long", longText.c_str())).isStored);
  EXPECT_GT(gPageSize, kDefaultPageSize);
  EXPECT_EQ(Read("Memora", "Text0"), std::string(3 * kDefaultPageSize, 'a') + "\xA3" "end");

  strcpy(gDisplayBuffer, "in\r\nplace");
  ASSERT_TRUE(StorePage(Page("Memora", 1, "Here", gDisplayBuffer)).isStored);
  EXPECT_EQ(Read("Memora", "Text1"), "in\xA3place");
  EXPECT_STREQ(gDisplayBuffer, "in\xA3place");
}

// The first save of a day copies the store as it stood before that save: the copy must not
// hold the settings the save itself writes before its page.
TEST_F(NoteSave, TheDaysCopyHoldsTheFilesFromBeforeTheSave) {
  const std::string oldSettings = "[Memora]\r\nTopMost=1\r\nTitle0=Old title\r\n";
  WriteSettings(oldSettings);
  WriteSide({{"Memora_Text0", "old text"}});
  const std::string oldSide = ReadBytes(sidePath_);
  NoteToStore note;
  note.isMainNote = true;
  note.wasShown = true;
  note.settings = SampleSettings();
  note.page = Page("Memora", 0, "New title", "new text");
  ASSERT_TRUE(StoreNote(note).isStored);
  const size_t separator = settingsPath_.find_last_of("\\/");
  const std::string day =
      settingsPath_.substr(0, separator) + "\\" + kBackupFolderName + "\\2026-12-22\\";
  EXPECT_EQ(ReadBytes(day + settingsPath_.substr(separator + 1)), oldSettings);
  EXPECT_EQ(ReadBytes(day + sidePath_.substr(separator + 1)), oldSide);
  EXPECT_EQ(Read("Memora", "Text0"), "new text");
}

#ifndef _WIN32
// Exit's save of every note: each note's settings and title in its section as a close
// writes them, then one rewrite of the side file with every page whose text is written; a
// page the editor does not hold keeps its stored text. One note's page longer than the
// buffers makes them grow while the earlier pages wait for the rewrite. Should that rewrite
// fail, none of its pages is stored and none reports stored.
TEST_F(NoteSave, ExitStoresEveryNotesPageInOneRewrite) {
  const Wide typed(12, static_cast<WideUnit>(0x0416));
  const std::string plain(typed.size(), '?');
  const std::string longText = std::string(3 * kDefaultPageSize, 'l') + "\r\nend";
  const std::string longStored = std::string(3 * kDefaultPageSize, 'l') + "\xA3" "end";
  PageToStore pages[kNoteSectionCount] = {
      Page(kNoteSections[0], 1, "One", "first\r\nnote"),
      Page(kNoteSections[1], 2, "Two", plain.c_str()),
      Page(kNoteSections[2], 3, "Three", "preview", kPageTextInStore),
      Page(kNoteSections[3], 4, "Four", longText.c_str()),
  };
  pages[1].wideText = typed.c_str();
  pages[1].wideTextUnits = typed.size();
  const Pairs oldPairs = {{"Memora_Text1", "old one"},
                          {"Memora Green_Text2", "old two"},
                          {"Memora Blue_Text3", "old three"},
                          {"Memora Red_Text4", "old four"}};
  for (bool rewriteFails : {false, true}) {
    SCOPED_TRACE(rewriteFails ? "the rewrite fails" : "the rewrite succeeds");
    DeleteFileA(settingsPath_.c_str());
    WriteSide(oldPairs);
    gPageSize = kDefaultPageSize;
    ASSERT_TRUE(ResizeTextBuffers());
    if (rewriteFails) {
      // The temporary file cannot be made.
      ASSERT_TRUE(CreateDirectoryA(tempPath_.c_str(), nullptr));
    }
    NativeResetFileCounts();
    NoteBatch batch;
    BeginNoteBatch(&batch);
    ASSERT_TRUE(AddNotes(&batch, pages, kNoteSectionCount));
    NoteToStore extra;
    memset(&extra, 0, sizeof extra);
    EXPECT_FALSE(AddNoteToBatch(&batch, extra));
    PageStoreResult results[kNoteSectionCount];
    StoreNoteBatch(&batch, results);
    if (rewriteFails) {
      RemoveDirectoryA(tempPath_.c_str());
    }

    for (int i = 0; i < kNoteSectionCount; ++i) {
      SCOPED_TRACE(kNoteSections[i]);
      EXPECT_EQ(results[i].isStored, !rewriteFails || pages[i].source == kPageTextInStore);
      EXPECT_EQ(Setting(kNoteSections[i], ("Title" + std::to_string(i + 1)).c_str()),
                pages[i].title);
      EXPECT_EQ(Setting(kNoteSections[i], "lfFaceName"), "Face Name");
    }
    EXPECT_EQ(NativeRenamesOnto(sidePath_.c_str()), rewriteFails ? 0 : 1);
    if (rewriteFails) {
      EXPECT_EQ(SidePairs(), oldPairs);
      continue;
    }
    EXPECT_EQ(Read("Memora", "Text1"), "first\xA3note");
    EXPECT_EQ(Read("Memora Green", "Text2"), plain);
    EXPECT_EQ(Read("Memora Blue", "Text3"), "old three");
    EXPECT_EQ(Read("Memora Red", "Text4"), longStored);
    StoredPage wide = ReadStoredPage("Memora Green", 2);
    EXPECT_EQ(wide.wide != nullptr ? Wide(wide.wide, wide.wideUnits) : Wide(), typed);
    ReleaseStoredPage(&wide);
  }
}

// A page its editor holds as stored goes into no rewrite: its note's settings and title are
// written and its text stays as the side file has it, byte for byte; the side file is
// rewritten only for a title that needs its Unicode record.
TEST_F(NoteSave, ExitLeavesAPageItsEditorHoldsAsStored) {
  const Wide typedTitle(3, static_cast<WideUnit>(0x0416));
  const std::string plainTitle(typedTitle.size(), '?');
  const Pairs oldPairs = {{"Memora_Text0", "as stored\xA3\x01"}, {"Memora Green_Text1", " \xA3"}};
  for (bool wideTitle : {false, true}) {
    SCOPED_TRACE(wideTitle ? "a title with a Unicode record" : "a plain title");
    DeleteFileA(settingsPath_.c_str());
    WriteSide(oldPairs);
    NativeResetFileCounts();
    PageToStore pages[2] = {Page(kNoteSections[0], 0, "One", nullptr, kPageTextUnchanged),
                            Page(kNoteSections[1], 1, plainTitle.c_str(), nullptr,
                                 kPageTextUnchanged)};
    pages[1].isBlank = true;
    if (wideTitle) {
      pages[1].wideTitle = typedTitle.c_str();
      pages[1].wideTitleUnits = typedTitle.size();
    }
    NoteBatch batch;
    BeginNoteBatch(&batch);
    ASSERT_TRUE(AddNotes(&batch, pages, 2));
    PageStoreResult results[2];
    StoreNoteBatch(&batch, results);

    EXPECT_TRUE(results[0].isStored);
    EXPECT_TRUE(results[1].isStored);
    EXPECT_FALSE(results[0].isBlank);
    EXPECT_TRUE(results[1].isBlank);
    EXPECT_EQ(Setting(kNoteSections[0], "Title0"), "One");
    EXPECT_EQ(Setting(kNoteSections[1], "Title1"), plainTitle);
    EXPECT_EQ(Setting(kNoteSections[1], "lfFaceName"), "Face Name");
    EXPECT_EQ(NativeRenamesOnto(sidePath_.c_str()), wideTitle ? 1 : 0);
    EXPECT_EQ(Read("Memora", "Text0"), "as stored\xA3\x01");
    EXPECT_EQ(Read("Memora Green", "Text1"), " \xA3");
    char titles[kPageCount][kTitleSize] = {};
    strcpy(titles[1], plainTitle.c_str());
    WideUnit wide[kPageCount][kTitleSize] = {};
    bool hasWide[kPageCount] = {};
    ReadWideTitles(kNoteSections[1], titles, wide, hasWide);
    EXPECT_EQ(hasWide[1], wideTitle);
    if (wideTitle) {
      EXPECT_EQ(Wide(wide[1]), typedTitle);
    }
  }
}
#endif

// A page read gives its text in edit form, whether it was read whole and whether it is blank.
TEST_F(NoteSave, APageReadTellsWholeAndBlank) {
  WriteSettings("[Memora]\r\nText3=in the settings\r\n");
  WriteSide({{"Memora_Text1", "one\xA3two"}, {"Memora_Text2", " \xA3 "}});
  struct Case {
    int page;
    const char* text;
    bool isBlank;
  } cases[] = {
      {1, "one\r\ntwo", false},
      {2, " \r\n ", true},
      {3, "in the settings", false},
      {4, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const StoredPage page = ReadStoredPage("Memora", c.page);
    EXPECT_STREQ(page.text, c.text);
    EXPECT_TRUE(page.isWhole);
    EXPECT_EQ(page.isBlank, c.isBlank);
  }
  // A side file that cannot be read leaves the page unknown, never taken for an empty one.
  DeleteFileA(sidePath_.c_str());
  MakeFolder(sidePath_);
  const StoredPage unknown = ReadStoredPage("Memora", 1);
  EXPECT_FALSE(unknown.isWhole);
  RemoveDirectoryA(sidePath_.c_str());
}

}  // namespace
}  // namespace store_test
