// A page's Unicode record through the store: written beside the plain form in the same
// rewrite exactly when the plain form cannot give the text back, read back only while it
// stands for the plain form, removed with its section, and never there for plain ASCII.
#include "store_fixture.h"

#include "platform/local_date.h"
#include "store/note_store.h"
#include "store/wide_text.h"
#include "tests/local_date_support.h"
#include "tests/support/wide_units.h"

namespace store_test {
namespace {

class WidePage : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ForgetDailyBackupForTests();
    pinned_ = DateYMD(2026, 12, 22);
    PinLocalDateForTests(&pinned_);
    ASSERT_TRUE(ResizeTextBuffers());
  }

  void TearDown() override {
    FreeTextBuffers();
    PinLocalDateForTests(nullptr);
    ForgetDailyBackupForTests();
    StoreFixture::TearDown();
  }

  // A save as the Unicode editor makes it: `plain` is what the code page makes of the text.
  PageStoreResult Save(const char* section, int page, const Wide& text, const char* plain,
                       const Wide& title = Wide(), const char* plainTitle = "Title") {
    PageToStore stored = {section, page, plainTitle, plain, kPageTextGiven,
                          title.empty() ? nullptr : title.c_str(), title.size(),
                          text.c_str(), text.size(), false};
    return StorePage(stored);
  }

  // The page as a load gives it: its Unicode text, or "plain:" and the plain edit form.
  std::string Load(const char* section, int page, Wide* wide) {
    StoredPage stored = ReadStoredPage(section, page);
    EXPECT_TRUE(stored.isWhole);
    std::string plain = stored.text;
    wide->clear();
    if (stored.wide != nullptr) {
      wide->assign(stored.wide, stored.wideUnits);
    }
    ReleaseStoredPage(&stored);
    return plain;
  }

  LocalDate pinned_;
};

// The plain record is exactly the design's stored form of what the code page made of the
// text; the Unicode record follows it in the same rewrite.
TEST_F(WidePage, KeepsEveryCharacterBesideThePlainForm) {
  const struct {
    const char* name;
    const char16_t* typed;
    const char* plain;    // as code page 1252 gives it, in edit form
    const char* stored;   // the plain record
    const char* shown;    // what a reader of the plain record alone shows
  } cases[] = {
      {"Cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", "?????? ???",
       "?????? ???", "?????? ???"},
      {"CJK, two lines", u"\u65e5\u672c\u8a9e\r\n\u4e2d\u6587", "???\r\n??", "???\xa3??",
       "???\r\n??"},
      {"emoji", u"ok \U0001F600", "ok ??", "ok ??", "ok ??"},
      {"pound and euro", u"\u00a3 5\u20ac\r\n", "\xa3 5\x80\r\n", "\xa3 5\x80\xa3",
       "\r\n 5\x80\r\n"},
      {"accents", u"caf\u00e9 na\u00efve", "caf\xe9 na\xefve", "caf\xe9 na\xefve",
       "caf\xe9 na\xefve"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Wide typed = W(c.typed);
    ASSERT_TRUE(Save("Memora Green", 3, typed, c.plain).isStored);
    const Pairs pairs = SidePairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], Pair("Memora Green_Text3", c.stored));
    EXPECT_EQ(pairs[1].first, "Memora Green_UText3");
    Wide back;
    EXPECT_EQ(Load("Memora Green", 3, &back), std::string(c.shown));
    EXPECT_EQ(back, typed);
  }
}

// Plain ASCII is stored byte for byte as a plain-only save stores it, and a page that no
// longer needs its record loses it in the same rewrite.
TEST_F(WidePage, PlainAsciiIsStoredAsBeforeAndDropsAnOldRecord) {
  struct Step {
    int page;
    const char16_t* typed;
    const char* plain;
  } steps[] = {
      {0, u"just ascii\r\nhere", "just ascii\r\nhere"},
      {1, u"\u00e9t\u00e9", "\xe9t\xe9"},
      {1, u"summer", "summer"},
      {2, u"\u00e9t\u00e9", "\xe9t\xe9"},
      {2, u"", ""},
  };
  std::string files[2];
  for (bool wide : {false, true}) {
    DeleteFileA(settingsPath_.c_str());
    DeleteFileA(sidePath_.c_str());
    for (const Step& step : steps) {
      // The plain-only saves store only what never needed a record.
      if (!wide && NeedsWideRecord(W(step.typed).c_str(), W(step.typed).size())) {
        continue;
      }
      const Wide typed = W(step.typed);
      const Wide title = W(u"Title");
      PageToStore page = {"Memora", step.page, "Title", step.plain, kPageTextGiven,
                          wide ? title.c_str() : nullptr, title.size(),
                          wide ? typed.c_str() : nullptr, typed.size(), false};
      ASSERT_TRUE(StorePage(page).isStored);
    }
    files[wide] = ReadBytes(settingsPath_) + "|" + ReadBytes(sidePath_);
  }
  EXPECT_EQ(files[1], files[0]);
}

// A writer that knows only the plain keys rewrites the plain pair and copies the Unicode one
// as it is: its text wins, and the next save drops the stale record.
TEST_F(WidePage, APlainOnlyWritersChangeWins) {
  const Wide typed = W(u"\u041f\u0440\u0438\u0432\u0435\u0442");
  ASSERT_TRUE(Save("Memora", 2, typed, "??????").isStored);
  const struct {
    const char* name;
    const char* written;   // stored form the other writer leaves
    const char* shown;
  } cases[] = {
      {"another text", "edited elsewhere\xa3", "edited elsewhere\r\n"},
      {"the same length", "!!!!!!", "!!!!!!"},
      {"emptied", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Save("Memora", 2, typed, "??????").isStored);
    ASSERT_TRUE(WriteSideText("Memora", "Text2", c.written, settingsName_.c_str()));
    Wide back;
    EXPECT_EQ(Load("Memora", 2, &back), c.shown);
    EXPECT_TRUE(back.empty());
  }
  // The page then saved as the editor shows it: plain ASCII, no record left.
  ASSERT_TRUE(Save("Memora", 2, W(u"edited"), "edited").isStored);
  EXPECT_EQ(SidePairs(), Pairs({{"Memora_Text2", "edited"}}));
}

// The records go with their note's section and stay with every other one.
TEST_F(WidePage, SectionRemovalTakesTheRecordsWithIt) {
  ASSERT_TRUE(Save("Memora", 0, W(u"\u00e9"), "\xe9", W(u"\u00e9t\u00e9"), "\xe9t\xe9")
                  .isStored);
  ASSERT_TRUE(Save("Memora Green", 4, W(u"\u00e8"), "\xe8", W(u"\u00e8re"), "\xe8re")
                  .isStored);
  ASSERT_TRUE(WriteSideText("Memora", nullptr, nullptr, settingsName_.c_str()));
  const Pairs pairs = SidePairs();
  ASSERT_EQ(pairs.size(), 3u);
  for (const Pair& pair : pairs) {
    EXPECT_EQ(pair.first.compare(0, 13, "Memora Green_"), 0) << pair.first;
  }
}

// A title keeps its characters beside its plain key the same way, and an edit of the plain
// key by another writer wins.
TEST_F(WidePage, TitlesKeepTheirCharactersUntilThePlainKeyChanges) {
  const Wide title = W(u"\u041f\u043e\u043a\u0443\u043f\u043a\u0438");
  ASSERT_TRUE(Save("Memora Blue", 5, W(u"text"), "text", title, "???????").isStored);
  char titles[kPageCount][kTitleSize];
  WideUnit wide[kPageCount][kTitleSize];
  bool hasWide[kPageCount];
  ReadPageTitles("Memora Blue", titles);
  ReadWideTitles("Memora Blue", titles, wide, hasWide);
  for (int page = 0; page < kPageCount; ++page) {
    EXPECT_EQ(hasWide[page], page == 5) << page;
  }
  EXPECT_EQ(Wide(wide[5]), title);

  ASSERT_TRUE(WriteSettingsValue(settingsName_.c_str(), "Memora Blue", "Title5", "Shopping"));
  ReadPageTitles("Memora Blue", titles);
  ReadWideTitles("Memora Blue", titles, wide, hasWide);
  EXPECT_FALSE(hasWide[5]);
  EXPECT_STREQ(titles[5], "Shopping");
}

// A Unicode record is never read into the text buffers, so start-up does not size them by it.
TEST_F(WidePage, StartUpSizesTheBuffersByThePlainTextsAlone) {
  const Wide typed(6000, 0x4E2D);
  const std::string plain(6000, '?');
  ASSERT_TRUE(Save("Memora", 0, typed, plain.c_str()).isStored);
  gPageSize = kDefaultPageSize;
  ASSERT_TRUE(FitTextBuffersToStore(settingsName_.c_str()));
  EXPECT_EQ(gPageSize, 6144u);   // the 6,000 bytes of the plain text and the slack
  Wide back;
  EXPECT_EQ(Load("Memora", 0, &back), plain);
  EXPECT_EQ(back, typed);
}

}  // namespace
}  // namespace store_test
