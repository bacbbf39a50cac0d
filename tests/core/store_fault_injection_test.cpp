// Every fallible call of the store's operations made to fail in turn, as trusted stores are
// tested: for each N the Nth file, profile or memory call fails (once, or for good from then
// on), until a run makes no call fail. After each failure, with nothing failing any more,
// every page must read back as its old or its new text, the side file must be well-formed,
// and an operation that says it stored a text must really have stored it (a false result
// keeps the text on screen). Native only: the failures come from the native stand-in.
#include "store_fixture.h"

#ifndef _WIN32
#include <stdio.h>

#include <functional>
#include <map>

#include "reminders/date_tags.h"
#include "store/note_store.h"
#include "tests/local_date_support.h"
#include "tests/support/wide_units.h"
#include "tests/support/failure_points.h"

namespace store_test {
namespace {

typedef std::map<std::string, std::string> Texts;   // side-file key -> stored text
typedef std::vector<std::pair<std::string, std::string>> Settings;   // key -> value

const int kNotes = 4;
const int kPages = 10;
const long kMostFailurePoints = 100000;
const size_t kReadSize = 64 * 1024;
const char kDueTag[] = "@20/12/126";

std::string SideKey(int slot, int page) {
  return std::string(kNoteSections[slot]) + "_Text" + std::to_string(page);
}

std::string EditForm(const std::string& stored) {
  std::string edit;
  for (char c : stored) {
    edit += c == '\xA3' ? std::string("\r\n") : std::string(1, c);
  }
  return edit;
}

// Four notes of ten pages, of a few hundred bytes each with line ends, one far longer than
// the buffers, and one with a date tag that is due.
Texts FullStore() {
  Texts texts;
  for (int slot = 0; slot < kNotes; ++slot) {
    for (int page = 0; page < kPages; ++page) {
      std::string text = "note " + std::to_string(slot) + " page " + std::to_string(page);
      for (int line = 0; line < 8; ++line) {
        text += "\xA3" + std::string(30, static_cast<char>('a' + (slot * 10 + page) % 26));
      }
      texts[SideKey(slot, page)] = text;
    }
  }
  texts[SideKey(3, 7)] = std::string(20000, 'L') + "\xA3" "end of the long page";
  texts[SideKey(2, 2)] += std::string(" ") + kDueTag + " call the bank";
  return texts;
}

// Forty pages of a few thousand bytes each, of unlike lengths, so that a save's reads of the
// old file end at record boundaries and inside lengths, keys and texts alike.
Texts LongStore() {
  Texts texts;
  for (int slot = 0; slot < kNotes; ++slot) {
    for (int page = 0; page < kPages; ++page) {
      const int index = slot * kPages + page;
      texts[SideKey(slot, page)] = "page " + std::to_string(index) + " " +
                                   std::string(7000 + index * 733 % 4001, static_cast<char>('a' + index % 26));
    }
  }
  return texts;
}

Pairs InStoreOrder(const Texts& texts) {
  Pairs pairs;
  for (const auto& text : texts) {
    pairs.push_back(Pair(text.first, text.second));
  }
  return pairs;
}

struct Operation {
  const char* name;
  std::function<void()> prepare;        // the store before the operation, nothing failing
  std::function<bool()> run;            // the operation, its result
  // With nothing failing: whether nothing was lost; `why` says what was.
  std::function<bool(bool result, std::string* why)> kept;
};

class FaultInjection : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    old_ = FullStore();
    LocalDate today = DateYMD(2026, 12, 22);
    PinLocalDateForTests(&today);
  }
  void TearDown() override {
    PinLocalDateForTests(nullptr);
    StoreFixture::TearDown();
  }

  void ClearStore() {
    for (const std::string& path : {sidePath_, tempPath_, settingsPath_}) {
      DeleteFileA(path.c_str());
    }
    for (int index = 0; index < kDamagedCopies; ++index) {
      DeleteFileA(DamagedCopyPath(index).c_str());
    }
    gPageSize = kDefaultPageSize;
    ASSERT_TRUE(ResizeTextBuffers());
  }

  void PrepareFullStore(const std::string& settings = kSettings) {
    ClearStore();
    WriteSide(InStoreOrder(old_));
    WriteSettings(settings);
  }

  std::string ReadKey(const std::string& sideKey) {
    size_t split = sideKey.find('_');
    std::vector<char> buffer(kReadSize);
    ReadProfileText(sideKey.substr(0, split).c_str(), sideKey.substr(split + 1).c_str(),
                    buffer.data(), kReadSize, settingsName_.c_str());
    return buffer.data();
  }

  // Every page reads back as its old text, or as its new one where `changed` gives one.
  bool PagesKept(const Texts& old, const Texts& changed, std::string* why) {
    bool kept = true;
    for (const auto& page : old) {
      std::string read = ReadKey(page.first);
      auto next = changed.find(page.first);
      if (read != page.second && (next == changed.end() || read != next->second)) {
        *why += page.first + " reads " + std::to_string(read.size()) + " bytes; ";
        kept = false;
      }
    }
    return kept;
  }

  // The store's file: the side file, or the temporary file that stands in for it when a
  // save could not put it in place (reads take it, the next save or start brings it back).
  bool SideFileWellFormed(std::string* why) {
    bool wellFormed = false;
    ParseSide(ReadBytes(Exists(sidePath_) ? sidePath_ : tempPath_), &wellFormed);
    if (!wellFormed) {
      *why += "the side file is not well-formed; ";
    }
    return wellFormed;
  }

  bool SettingsKept(const char* section, const Settings& old, const Settings& changed,
                    std::string* why) {
    bool kept = true;
    for (size_t i = 0; i < old.size(); ++i) {
      std::string read = Setting(section, old[i].first.c_str());
      if (read != old[i].second && read != changed[i].second) {
        *why += old[i].first + "=" + read + "; ";
        kept = false;
      }
    }
    return kept;
  }

  // For N = 1, 2, ... the Nth fallible call fails (once, then for good from it on) until a
  // run makes no call fail, which must then succeed. Prints and records the points tried.
  void TryEveryFailurePoint(const Operation& op) {
    long tried = 0;
    long lost = 0;
    for (bool persistent : {false, true}) {
      SCOPED_TRACE(testing::Message() << op.name << ", failing " << (persistent ? "for good" : "once"));
      const failure_points::FailurePointTally tally = failure_points::TryEveryFailurePoint(
          [&](failure_points::FailurePoint* point) {
            op.prepare();
            NativeFailCall(point->call, persistent);
            bool result = op.run();
            const char* failed = NativeFailedCallName();
            std::string failedCall = failed != nullptr ? failed : "";
            NativeFailCall(0, false);
            std::string why;
            bool kept = op.kept(result, &why);
            if (failedCall.empty()) {
              EXPECT_TRUE(result) << op.name << ": fails with nothing failing";
              EXPECT_TRUE(kept) << op.name << " with nothing failing: " << why;
              return;
            }
            point->failed = true;
            if (!kept) {
              point->lost = "(" + failedCall + ") " + why;
            }
          },
          kMostFailurePoints);
      tried += tally.tried;
      lost += tally.lost;
    }
    printf("fault injection: %s: %ld failure points tried, %ld lost\n", op.name, tried, lost);
    RecordProperty(std::string("failure_points: ") + op.name, static_cast<int>(tried));
    EXPECT_GT(tried, 0) << op.name;
    EXPECT_EQ(lost, 0) << op.name;
  }

  static const std::string kSettings;
  Texts old_;
};

const std::string FaultInjection::kSettings =
    "[Memora]\r\nPageSize=2048\r\nTitle0=Main one\r\n[Memora Green]\r\nTitle3=Green three\r\n";

// One page written, emptied, or a whole note removed, into a full store; in a store whose
// page still has a settings-file copy; and in a damaged store, whose damaged bytes must
// survive somewhere.
TEST_F(FaultInjection, PageSavesAndSectionRemoval) {
  const std::string newText = std::string(3000, 'n') + "\xA3" "new text";
  Texts greenRemoved;
  for (int page = 0; page < kPages; ++page) {
    greenRemoved[SideKey(1, page)] = "";
  }
  const std::string damagedTail = Record("Memora Red_Text9") + LengthBytes(5000) + "cut";
  const std::string damaged = SideBytes(InStoreOrder(old_), false) + damagedTail;
  enum Store { kFull, kSettingsCopy, kDamaged, kLong };
  struct Case {
    const char* name;
    Store store;
    const char* section;
    const char* key;
    std::string value;
    Texts changed;
  } cases[] = {
      {"page save", kFull, "Memora Blue", "Text5", newText, {{SideKey(2, 5), newText}}},
      {"page emptied", kFull, "Memora Blue", "Text5", "", {{SideKey(2, 5), ""}}},
      {"section removal", kFull, "Memora Green", nullptr, "", greenRemoved},
      {"page save over a settings-file copy", kSettingsCopy, "Memora Green", "Text3", newText,
       {{SideKey(1, 3), newText}}},
      {"page save into a damaged store", kDamaged, "Memora", "Text0", newText,
       {{SideKey(0, 0), newText}}},
      {"page save into a long store", kLong, "Memora Blue", "Text5", newText,
       {{SideKey(2, 5), newText}}},
  };
  for (const Case& c : cases) {
    Texts old = c.store == kLong ? LongStore() : old_;
    if (c.store == kSettingsCopy) {
      old[SideKey(1, 3)] = "the settings copy";
    }
    Operation op;
    op.name = c.name;
    op.prepare = [&] {
      PrepareFullStore(c.store == kSettingsCopy
                           ? kSettings + "Text3=the settings copy\r\n"
                           : kSettings);
      if (c.store == kLong) {
        WriteSide(InStoreOrder(old));
      }
      if (c.store == kDamaged) {
        WriteBytes(sidePath_, damaged);
      }
    };
    op.run = [&] {
      return WriteSideText(c.section, c.key, c.key != nullptr ? c.value.c_str() : nullptr,
                           settingsName_.c_str());
    };
    op.kept = [&](bool result, std::string* why) {
      bool kept = PagesKept(old, c.changed, why);
      bool sideUntouched = ReadBytes(sidePath_) == (c.store == kDamaged ? damaged : "");
      if (!sideUntouched) {
        kept = SideFileWellFormed(why) && kept;
      }
      if (result && !PagesKept(c.changed, {}, why)) {
        *why += "said stored but is not; ";
        kept = false;
      }
      if (c.store == kDamaged) {
        bool damagedKept = ReadBytes(sidePath_) == damaged;
        for (int index = 0; index < kDamagedCopies; ++index) {
          damagedKept = damagedKept || ReadBytes(DamagedCopyPath(index)) == damaged;
        }
        if (!damagedKept) {
          *why += "the damaged bytes are gone; ";
          kept = false;
        }
      }
      if (c.key == nullptr && result && Setting(c.section, "Title3") != "") {
        *why += "the note's settings stayed; ";
        kept = false;
      }
      return kept;
    };
    TryEveryFailurePoint(op);
  }
}

// The idle save's page, its rewrite on the worker and its result taken on this thread: into a
// full store, and over a page whose settings-file copy must go only once the side file holds
// the new text.
TEST_F(FaultInjection, BackgroundPageSave) {
  const std::string newText = std::string(3000, 'b') + "\xA3" "background";
  for (bool settingsCopy : {false, true}) {
    Texts old = old_;
    if (settingsCopy) {
      old[SideKey(1, 3)] = "the settings copy";
    }
    const Texts changed = {{SideKey(1, 3), newText}};
    TakenResults taken;
    Operation op;
    op.name = settingsCopy ? "background page save over a settings-file copy"
                           : "background page save";
    op.prepare = [&] {
      PrepareFullStore(settingsCopy ? kSettings + "Text3=the settings copy\r\n" : kSettings);
      taken = TakenResults();
    };
    op.run = [&] {
      const std::string edit = EditForm(newText);
      PageToStore page = {"Memora Green", 3, "Green three", edit.c_str(), kPageTextGiven,
                          nullptr, 0, nullptr, 0, false};
      const BackgroundPageStart start = StorePageInBackground(page, CountingCalls(&taken));
      FinishSideRewrite();
      FinishSideRewrite();   // a second wait, as a late nudge, finds nothing to take
      if (!start.isStarted) {
        return start.result.isStored;
      }
      EXPECT_EQ(taken.calls, 1);
      return taken.last.isStored;
    };
    op.kept = [&](bool result, std::string* why) {
      bool kept = PagesKept(old, changed, why) && SideFileWellFormed(why);
      if (result && !PagesKept(changed, {}, why)) {
        *why += "said stored but is not; ";
        kept = false;
      }
      return kept;
    };
    TryEveryFailurePoint(op);
  }
}

// A close's save (StoreNote): the day's copy, the note's settings one key at a time, its page
// title, then the page as the editor gave it (growing the buffers for a long one).
TEST_F(FaultInjection, NoteSave) {
  const Settings oldSettings = {
      {"TopMost", "1"},      {"PosX", "10"},           {"PosY", "20"},
      {"SizeX", "200"},      {"SizeY", "200"},         {"Page", "0"},
      {"lfHeight", "16"},    {"lfWidth", "0"},         {"lfEscapement", "0"},
      {"lfOrientation", "0"}, {"lfWeight", "400"},     {"lfItalic", "0"},
      {"lfUnderline", "0"},  {"lfStrikeOut", "0"},     {"lfOutPrecision", "0"},
      {"lfClipPrecision", "0"}, {"lfQuality", "0"},    {"lfPitchAndFamily", "0"},
      {"lfFaceName", "Old Face"}, {"ShowStartup", "1"}, {"OneTray", "0"},
      {"Title4", "Old title"},
  };
  Settings newSettings = oldSettings;
  for (auto& setting : newSettings) {
    setting.second = setting.first == "lfFaceName" ? "New Face"
                     : setting.first == "Title4"   ? "New title"
                                                   : std::to_string(ParseLong(
                                                         setting.second.c_str()) + 3);
  }
  const std::string typed = std::string(2500, 't') + "\r\nline two\r\n";
  std::string stored = typed;
  stored.replace(stored.find("\r\n"), 2, "\xA3");
  stored.replace(stored.find("\r\n"), 2, "\xA3");
  Operation op;
  op.name = "note save";
  op.prepare = [&] {
    std::string settings = "[Memora]\r\n";
    for (const auto& setting : oldSettings) {
      settings += setting.first + "=" + setting.second + "\r\n";
    }
    PrepareFullStore(settings);
  };
  NoteToStore note;
  memset(&note, 0, sizeof note);
  note.isMainNote = true;
  note.wasShown = true;
  // Every number of the new settings is its old one plus 3.
  note.settings.topMost = 4;
  note.settings.posX.value = 13;
  note.settings.posY.value = 23;
  note.settings.sizeX.value = 203;
  note.settings.sizeY.value = 203;
  note.settings.page = 3;
  note.settings.font.lfHeight = 19;
  note.settings.font.lfWidth = 3;
  note.settings.font.lfEscapement = 3;
  note.settings.font.lfOrientation = 3;
  note.settings.font.lfWeight = 403;
  note.settings.font.lfItalic = 3;
  note.settings.font.lfUnderline = 3;
  note.settings.font.lfStrikeOut = 3;
  note.settings.font.lfOutPrecision = 3;
  note.settings.font.lfClipPrecision = 3;
  note.settings.font.lfQuality = 3;
  note.settings.font.lfPitchAndFamily = 3;
  strcpy(note.settings.font.lfFaceName, "New Face");
  note.settings.showStartup = 4;
  note.settings.oneTray = 3;
  note.page.section = kMainSection;
  note.page.page = 4;
  note.page.title = "New title";
  note.page.text = typed.c_str();
  note.page.source = kPageTextGiven;
  op.run = [&] { return StoreNote(note).isStored; };
  op.kept = [&](bool result, std::string* why) {
    Texts changed = {{SideKey(0, 4), stored}};
    bool kept = PagesKept(old_, changed, why) && SideFileWellFormed(why);
    kept = SettingsKept(kMainSection, oldSettings, newSettings, why) && kept;
    if (result && !PagesKept(changed, {}, why)) {
      *why += "said stored but is not; ";
      kept = false;
    }
    return kept;
  };
  TryEveryFailurePoint(op);
}

// A page typed in a script the code page cannot hold, saved over one that already has its
// Unicode record: its plain text and its record change in one rewrite, so the page reads as
// its old characters or its new ones, never as one form's text with the other's record.
TEST_F(FaultInjection, WidePageSave) {
  const Wide oldTyped(40, static_cast<WideUnit>(0x0416));   // Cyrillic
  const Wide newTyped(2600, static_cast<WideUnit>(0x4E2D));   // CJK, longer than the buffers
  const Wide oldTitle(5, static_cast<WideUnit>(0x0436));
  const Wide newTitle(6, static_cast<WideUnit>(0x3042));
  const std::string oldPlain(oldTyped.size(), '?');
  const std::string newPlain(newTyped.size(), '?');
  auto save = [&](const Wide& typed, const std::string& plain, const Wide& title,
                  const char* plainTitle) {
    PageToStore page = {kMainSection, 4, plainTitle, plain.c_str(), kPageTextGiven,
                        title.c_str(), title.size(), typed.c_str(), typed.size(), false};
    return StorePage(page).isStored;
  };
  // The page as a load shows it, in its Unicode form, and its title likewise.
  auto shown = [&](Wide* title) {
    StoredPage page = ReadStoredPage(kMainSection, 4);
    Wide text = page.wide != nullptr ? Wide(page.wide, page.wideUnits) : Wide();
    ReleaseStoredPage(&page);
    char titles[kPageCount][kTitleSize];
    WideUnit wide[kPageCount][kTitleSize];
    bool hasWide[kPageCount];
    ReadPageTitles(kMainSection, titles);
    ReadWideTitles(kMainSection, titles, wide, hasWide);
    *title = hasWide[4] ? Wide(wide[4]) : Wide();
    return text;
  };
  Texts old = old_;
  old.erase(SideKey(0, 4));
  Operation op;
  op.name = "wide page save";
  op.prepare = [&] {
    PrepareFullStore();
    ASSERT_TRUE(save(oldTyped, oldPlain, oldTitle, "?????"));
  };
  op.run = [&] { return save(newTyped, newPlain, newTitle, "??????"); };
  op.kept = [&](bool result, std::string* why) {
    bool kept = PagesKept(old, {}, why) && SideFileWellFormed(why);
    Wide title;
    const Wide text = shown(&title);
    if (text != oldTyped && text != newTyped) {
      *why += "the page reads " + std::to_string(text.size()) + " units; ";
      kept = false;
    }
    if (result && (text != newTyped || title != newTitle)) {
      *why += "said stored but is not; ";
      kept = false;
    }
    return kept;
  };
  TryEveryFailurePoint(op);
}

// Exit's save of every note (a note batch): the day's copy, each note's settings and title,
// then one rewrite with all four pages, one of them longer than the buffers and one with its
// Unicode record. The pages change together or not at all, and a note that reports stored
// has its new page.
TEST_F(FaultInjection, ExitSave) {
  const Wide typed(30, static_cast<WideUnit>(0x0416));
  const std::string plain(typed.size(), '?');
  const std::string longTyped = std::string(2600, 'x') + "\r\nlong end";
  const int pageOf[kNotes] = {4, 0, 7, 9};
  const std::string typedTexts[kNotes] = {"main\r\nnew", plain, longTyped, "red new"};
  Texts changed;
  for (int slot = 0; slot < kNotes; ++slot) {
    std::string stored = typedTexts[slot];
    for (size_t at; (at = stored.find("\r\n")) != std::string::npos;) {
      stored.replace(at, 2, "\xA3");
    }
    changed[SideKey(slot, pageOf[slot])] = stored;
  }
  PageStoreResult results[kNotes];
  Operation op;
  op.name = "exit save";
  op.prepare = [&] { PrepareFullStore(); };
  op.run = [&] {
    NoteBatch batch;
    BeginNoteBatch(&batch);
    for (int slot = 0; slot < kNotes; ++slot) {
      NoteToStore note;
      memset(&note, 0, sizeof note);
      note.isMainNote = slot == 0;
      note.wasShown = true;
      note.settings.posX.value = 10 + slot;
      strcpy(note.settings.font.lfFaceName, "New Face");
      note.page = {kNoteSections[slot], pageOf[slot], "New title", typedTexts[slot].c_str(),
                   kPageTextGiven, nullptr, 0, nullptr, 0, false};
      if (slot == 1) {
        note.page.wideText = typed.c_str();
        note.page.wideTextUnits = typed.size();
      }
      AddNoteToBatch(&batch, note);
    }
    StoreNoteBatch(&batch, results);
    bool stored = true;
    for (const PageStoreResult& result : results) {
      stored = stored && result.isStored;
    }
    return stored;
  };
  op.kept = [&](bool, std::string* why) {
    bool kept = PagesKept(old_, changed, why) && SideFileWellFormed(why);
    // A note that could not be made ready (no memory) is left out of the rewrite and stays
    // on screen; the others change together. So a page may be new while its note reports
    // not stored (the rewrite went through, a later step failed) only if every page is new.
    int newPages = 0;
    bool newButNotStored = false;
    for (int slot = 0; slot < kNotes; ++slot) {
      const std::string key = SideKey(slot, pageOf[slot]);
      const bool isNew = ReadKey(key) == changed[key];
      newPages += isNew ? 1 : 0;
      newButNotStored = newButNotStored || (isNew && !results[slot].isStored);
      if (results[slot].isStored && !isNew) {
        *why += key + " said stored but is not; ";
        kept = false;
      }
    }
    if (newButNotStored && newPages != kNotes) {
      *why += std::to_string(newPages) + " of the pages changed apart from the others; ";
      kept = false;
    }
    return kept;
  };
  TryEveryFailurePoint(op);
}

// Shutdown writes the page size a run grew to, and the colours. Should the page size not
// be written, the next start must still fit its buffers to the longest page.
TEST_F(FaultInjection, ShutdownWrites) {
  const Settings oldSettings = {{"PageSize", "2048"}, {"BackColor", "4653055"},
                                {"TextColor", "0"}};
  const Settings newSettings = {{"PageSize", "22528"}, {"BackColor", "65535"},
                                {"TextColor", "255"}};
  Operation op;
  op.name = "shutdown writes";
  op.prepare = [&] {
    std::string settings = "[Memora]\r\n";
    for (const auto& setting : oldSettings) {
      settings += setting.first + "=" + setting.second + "\r\n";
    }
    PrepareFullStore(settings);
  };
  op.run = [&] {
    for (const auto& setting : newSettings) {
      WriteSettingNumber(kMainSection, setting.first.c_str(), ParseLong(setting.second.c_str()));
    }
    return true;
  };
  op.kept = [&](bool, std::string* why) {
    bool kept = SettingsKept(kMainSection, oldSettings, newSettings, why);
    // The next start, as RunStartup sizes the buffers.
    gPageSize = static_cast<DWORD>(ParseLong(Setting(kMainSection, "PageSize").c_str()));
    if (!FitTextBuffersToStore(settingsName_.c_str())) {
      *why += "no buffers at the next start; ";
      return false;
    }
    for (const auto& page : old_) {
      size_t split = page.first.find('_');
      ReadProfileText(page.first.substr(0, split).c_str(), page.first.substr(split + 1).c_str(),
                      gStoredBuffer, gPageSize, gSettingsFileName);
      if (gStoredBuffer != page.second) {
        *why += page.first + " cut at the next start; ";
        kept = false;
      }
    }
    return kept;
  };
  TryEveryFailurePoint(op);
}

// Start-up recovery of a temporary file left alone, whole or cut short, and of one beside
// the side file. No byte of the only copy may go, whatever failed; the next start finishes
// the work.
TEST_F(FaultInjection, StartUpRecovery) {
  const std::string complete = SideBytes(InStoreOrder(old_));
  const std::string cut = complete.substr(0, complete.size() - 40);
  struct Case {
    const char* name;
    std::string temp;
    bool besideSideFile;
  } cases[] = {
      {"recovery of a complete temporary file", complete, false},
      {"recovery of a temporary file cut short", cut, false},
      {"recovery beside a side file", cut, true},
  };
  for (const Case& c : cases) {
    Operation op;
    op.name = c.name;
    op.prepare = [&] {
      PrepareFullStore();
      if (!c.besideSideFile) {
        DeleteFileA(sidePath_.c_str());
      }
      WriteBytes(tempPath_, c.temp);
    };
    op.run = [&] {
      RecoverSideFile(settingsName_.c_str());
      return true;
    };
    op.kept = [&](bool, std::string* why) {
      bool onlyCopyKept = c.besideSideFile || ReadBytes(sidePath_) == c.temp ||
                          ReadBytes(tempPath_) == c.temp;
      if (!onlyCopyKept) {
        *why += "the temporary file's bytes are gone; ";
      }
      RecoverSideFile(settingsName_.c_str());   // the next start
      std::string expected = c.besideSideFile ? complete : c.temp;
      if (ReadBytes(sidePath_) != expected || Exists(tempPath_)) {
        *why += "the next start did not finish the recovery; ";
        return false;
      }
      Texts readable = old_;
      if (c.temp == cut && !c.besideSideFile) {
        readable.erase(std::prev(readable.end()));   // the pair cut short
      }
      return PagesKept(readable, {}, why) && onlyCopyKept;
    };
    TryEveryFailurePoint(op);
  }
}

// A page read as a page step, the chooser, printing or a new note reads it: what comes in
// whole must be the page; what does not is never stored back (the editor shows it
// read-only), so only the store must be untouched.
TEST_F(FaultInjection, PageReads) {
  struct Case {
    const char* name;
    int slot;
    int page;
  } cases[] = {
      {"page read", 1, 6},
      {"long page read, growing the buffers", 3, 7},
  };
  for (const Case& c : cases) {
    std::string shown;
    bool isWhole = false;
    Operation op;
    op.name = c.name;
    op.prepare = [&] { PrepareFullStore(); };
    op.run = [&] {
      shown = ReadStoredPageText(kNoteSections[c.slot], c.page, &isWhole);
      return true;
    };
    op.kept = [&](bool, std::string* why) {
      bool kept = PagesKept(old_, {}, why);
      if (isWhole && shown != EditForm(old_[SideKey(c.slot, c.page)])) {
        *why += "said whole but shows " + std::to_string(shown.size()) + " bytes; ";
        kept = false;
      }
      return kept;
    };
    TryEveryFailurePoint(op);
  }
}

// Start-up sizes the buffers to the store; whatever it failed to read, every page read
// afterwards must still come in whole.
TEST_F(FaultInjection, StartUpSizing) {
  Operation op;
  op.name = "start-up sizing";
  op.prepare = [&] {
    PrepareFullStore();
    gPageSize = kDefaultPageSize;
  };
  op.run = [&] { return FitTextBuffersToStore(settingsName_.c_str()); };
  op.kept = [&](bool, std::string* why) {
    bool kept = true;
    for (const auto& page : old_) {
      size_t split = page.first.find('_');
      int pageIndex = page.first[page.first.size() - 1] - '0';
      bool isWhole = false;
      std::string shown =
          ReadStoredPageText(page.first.substr(0, split).c_str(), pageIndex, &isWhole);
      if (!isWhole || shown != EditForm(page.second)) {
        *why += page.first + " not whole; ";
        kept = false;
      }
    }
    return kept;
  };
  TryEveryFailurePoint(op);
}

// The daily scan marks the first due tag and writes the page back: the page is its old
// text, tag and all, or the marked one; no other page changes.
TEST_F(FaultInjection, ReminderScan) {
  std::string marked = old_[SideKey(2, 2)];
  marked[marked.find(kDueTag)] = '#';
  Operation op;
  op.name = "reminder scan";
  op.prepare = [&] { PrepareFullStore(); };
  op.run = [&] { return ScanReminders().isDue; };
  op.kept = [&](bool, std::string* why) {
    return PagesKept(old_, {{SideKey(2, 2), marked}}, why) && SideFileWellFormed(why);
  };
  TryEveryFailurePoint(op);
}

}  // namespace
}  // namespace store_test
#endif
