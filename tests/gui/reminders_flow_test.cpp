// Reminders on real note windows: the start-up alarm and the daily flow of the hourly timer,
// driven through WM_TIMER with the local date pinned.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "platform/local_date.h"
#include "reminders/reminders.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"
#include "tests/local_date_support.h"

namespace {

const int kGreen = 1;
const int kBlue = 2;

void PinDay(int year, int month, int day) {
  LocalDate date = DateYMD(year, month, day);
  PinLocalDateForTests(&date);
}

void TypeInto(int index, const char* text) {
  SetDlgItemTextA(gNoteSlots[index].window, IDE_NOTE_EDITOR, text);
}

// The hourly timer's message, as the main note's window receives it.
void Tick() { SendMessageA(gNoteSlots[kMainSlot].window, WM_TIMER, HOURLY_TIMER_ID, 0); }

bool Shows(int index) {
  return gNoteSlots[index].isCreated && IsWindowVisible(gNoteSlots[index].window);
}

struct AlarmBox {
  bool seen = false;
  HWND owner = NULL;
  std::string caption;
  std::string texts;   // every child's text, joined
  bool iconsShown = false;   // the main and the blue note's tray icons, while it shows
};

BOOL CALLBACK CollectChildText(HWND child, LPARAM param) {
  char text[256] = "";
  GetWindowTextA(child, text, sizeof(text));
  reinterpret_cast<AlarmBox*>(param)->texts += std::string(text) + "|";
  return TRUE;
}

// Records the next message box and presses its OK button.
void WatchAlarmBox(AlarmBox* box) {
  OnNextDialog([box](HWND dialog) {
    box->seen = true;
    box->owner = GetWindow(dialog, GW_OWNER);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof(caption));
    box->caption = caption;
    box->iconsShown = ShellHasIcon(gNoteSlots[kMainSlot].window) &&
                      ShellHasIcon(gNoteSlots[kBlue].window);
    EnumChildWindows(dialog, CollectChildText, reinterpret_cast<LPARAM>(box));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
}

class ReminderFlow : public NoteFilesTest {
 protected:
  void TearDown() override {
    run_.reset();
    CancelDialogWatch();
    PinLocalDateForTests(nullptr);
    NoteFilesTest::TearDown();
  }
  void PrepareSide(const std::string& side) { WriteWindowsFile(SideFileName(ini_), side); }
  // Where every daily flow begins: the store, the day of the start-up scan, and the run up
  // with the main note on screen. False when it did not come up so.
  bool StartShowingMain(const std::string& side, const LocalDate& day) {
    PrepareSide(side);
    PinLocalDateForTests(&day);
    run_.reset();
    run_.reset(new AppRun(ini_));
    return run_->started() && PumpMessagesUntil([] { return Shows(kMainSlot); });
  }
  std::string Stored(const char* section, int page) {
    std::string buffer(gPageSize, '\0');
    ReadProfileText(section, ("Text" + std::to_string(page)).c_str(), &buffer[0], gPageSize,
                    gSettingsFileName);
    return buffer.c_str();
  }
  // Turns a note to another page the way the caption arrows do.
  void TurnTo(int index, int page) {
    NoteSlot* slot = &gNoteSlots[index];
    ASSERT_TRUE(SavePageText(slot->window, slot));
    slot->currentPage = page;
    LoadAndShowPage(slot->window, slot);
  }
  std::unique_ptr<AppRun> run_;
};

TEST_F(ReminderFlow, StartupAlarmBringsUpTheBlueNoteAtItsPageUnderTheNotice) {
  PrepareSide(SideFileBytes({{"Memora_Text0", "main"}, {"Memora Blue_Text4", "@01/01/100 dentist"}}));
  const std::string before = ReadWindowsFile(SideFileName(ini_));
  PinDay(2026, 12, 22);
  AlarmBox box;
  WatchAlarmBox(&box);
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(box.seen);

  const NoteSlot& blue = gNoteSlots[kBlue];
  ASSERT_TRUE(blue.isCreated);
  EXPECT_EQ(4, blue.currentPage);
  EXPECT_EQ("#01/01/100 dentist", EditorText(blue.window));
  EXPECT_EQ(blue.window, box.owner);
  EXPECT_EQ("Alarm", box.caption);
  EXPECT_NE(std::string::npos, box.texts.find("Alarm warning is reached !")) << box.texts;
  // The notice holds up the start-up, but not the icons a hidden note is reached by.
  EXPECT_TRUE(box.iconsShown);
  EXPECT_TRUE(PumpMessagesUntil([] { return Shows(kBlue); }));
  EXPECT_FALSE(gNoteSlots[kGreen].isCreated);

  const std::string after = ReadWindowsFile(SideFileName(ini_));
  ASSERT_EQ(before.size(), after.size());
  int differing = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    differing += before[i] != after[i] ? 1 : 0;
  }
  EXPECT_EQ(1, differing);
}

TEST_F(ReminderFlow, DayChangeFiresAndTheTagStaysMarkedThroughTheCloses) {
  ASSERT_TRUE(StartShowingMain(
      SideFileBytes({{"Memora_Text0", "morning"}, {"Memora Green_Text0", "green"}}), DateYMD(2026, 12, 21)));
  ASSERT_TRUE(PumpMessagesUntil([] { return Shows(kGreen); }));
  // The tag is typed on the page the main note shows and not saved yet; the green note has
  // unsaved text of its own.
  TurnTo(kMainSlot, 3);
  TypeInto(kMainSlot, "bills\r\npay @22/12/126 rent");
  TypeInto(kGreen, "green, edited");

  PinDay(2026, 12, 22);
  Tick();
  EXPECT_EQ(22, gLastScanDate.day);
  const NoteSlot& main = gNoteSlots[kMainSlot];
  EXPECT_EQ(3, main.currentPage);
  EXPECT_EQ("bills\r\npay #22/12/126 rent", EditorText(main.window));
  EXPECT_EQ("bills\xa3pay #22/12/126 rent", Stored("Memora", 3));
  EXPECT_EQ("green, edited", Stored("Memora Green", 0));
  EXPECT_TRUE(Shows(kMainSlot));
  EXPECT_FALSE(Shows(kGreen));   // every note was closed before the alarm note opened

  // Closing the note again, and the next day's scan, leave the mark in place.
  SendMessageA(main.window, WM_CLOSE, 0, 0);
  EXPECT_EQ("bills\xa3pay #22/12/126 rent", Stored("Memora", 3));
  PinDay(2026, 12, 23);
  Tick();
  EXPECT_FALSE(Shows(kMainSlot));
  EXPECT_EQ("bills\xa3pay #22/12/126 rent", Stored("Memora", 3));
  EXPECT_EQ(23, gLastScanDate.day);
}

TEST_F(ReminderFlow, DayChangeTurnsTheNoteToTheFiredPage) {
  ASSERT_TRUE(StartShowingMain(
      SideFileBytes({{"Memora_Text0", "morning"}, {"Memora_Text6", "@22/12/126 rent"}}), DateYMD(2026, 12, 21)));
  TypeInto(kMainSlot, "morning, edited");

  PinDay(2026, 12, 22);
  Tick();
  const NoteSlot& main = gNoteSlots[kMainSlot];
  EXPECT_EQ(6, main.currentPage);
  EXPECT_EQ("#22/12/126 rent", EditorText(main.window));
  EXPECT_EQ("#22/12/126 rent", Stored("Memora", 6));
  EXPECT_EQ("morning, edited", Stored("Memora", 0));
  EXPECT_TRUE(Shows(kMainSlot));
}

// The alarm note cannot be stored when the day's tag fires: it keeps its typing, and the tag
// fires on a later day instead.
TEST_F(ReminderFlow, AnAlarmNoteThatCannotBeStoredKeepsItsTextAndTheTagWaits) {
  ASSERT_TRUE(StartShowingMain(
      SideFileBytes({{"Memora_Text0", "morning"}, {"Memora_Text6", "@22/12/126 rent"}}), DateYMD(2026, 12, 21)));
  TypeInto(kMainSlot, "morning, not yet stored");
  const NoteSlot& main = gNoteSlots[kMainSlot];

  SaveBlocker blocker(ini_);
  ASSERT_TRUE(blocker.made());
  PinDay(2026, 12, 22);
  Tick();
  EXPECT_EQ(0, main.currentPage);
  EXPECT_EQ("morning, not yet stored", EditorText(main.window));
  EXPECT_TRUE(Shows(kMainSlot));
  EXPECT_EQ("@22/12/126 rent", Stored("Memora", 6));

  blocker.Lift();
  PinDay(2026, 12, 23);
  Tick();
  EXPECT_EQ(6, main.currentPage);
  EXPECT_EQ("#22/12/126 rent", EditorText(main.window));
  EXPECT_EQ("#22/12/126 rent", Stored("Memora", 6));
  EXPECT_EQ("morning, not yet stored", Stored("Memora", 0));
}

TEST_F(ReminderFlow, TagInANoteWithoutWindowBringsItUp) {
  ASSERT_TRUE(StartShowingMain(
      SideFileBytes({{"Memora_Text0", "main"}, {"Memora Blue_Text4", "@22/12/126 dentist"}}), DateYMD(2026, 12, 21)));
  ASSERT_FALSE(gNoteSlots[kBlue].isCreated);   // blank first page: no window at start-up

  PinDay(2026, 12, 22);
  Tick();
  const NoteSlot& blue = gNoteSlots[kBlue];
  ASSERT_TRUE(blue.isCreated);
  EXPECT_EQ(4, blue.currentPage);
  EXPECT_EQ("#22/12/126 dentist", EditorText(blue.window));
  EXPECT_EQ("#22/12/126 dentist", Stored("Memora Blue", 4));
  EXPECT_TRUE(PumpMessagesUntil([] { return Shows(kBlue); }));
  EXPECT_FALSE(Shows(kMainSlot));
  EXPECT_EQ(4, blue.currentPage);   // the Open posted by its creation does not move it
}

TEST_F(ReminderFlow, NoteMadeByNewLaterStartsAtItsFirstPage) {
  PrepareSide(SideFileBytes({{"Memora_Text0", "main"},
                             {"Memora Green_Text0", "green"},
                             {"Memora Blue_Text0", "blue first page"},
                             {"Memora Blue_Text4", "@01/01/100 dentist"}}));
  PinDay(2026, 12, 22);
  AlarmBox box;
  WatchAlarmBox(&box);
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(box.seen);
  ASSERT_EQ(4, gNoteSlots[kBlue].currentPage);

  // The blue note's destroy handling releases its slot; New then takes that slot again.
  SendMessageA(gNoteSlots[kBlue].window, WM_DESTROY, 0, 0);
  ASSERT_FALSE(gNoteSlots[kBlue].isCreated);
  SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_NEW, 0);
  const NoteSlot& blue = gNoteSlots[kBlue];
  ASSERT_TRUE(blue.isCreated);
  EXPECT_EQ(0, blue.currentPage);
  EXPECT_EQ("blue first page", EditorText(blue.window));
  EXPECT_TRUE(PumpMessagesUntil([] { return Shows(kBlue); }));
}

struct QuietTick {
  const char* label;
  LocalDate start;   // date of the start-up scan
  LocalDate tick;
  bool shuttingDown;
};

TEST_F(ReminderFlow, TicksWithoutAChangeOfDayDoNothing) {
  const QuietTick cases[] = {
      {"same day", DateYMD(2026, 12, 22), DateYMD(2026, 12, 22), false},
      {"same day of another month", DateYMD(2026, 11, 22), DateYMD(2026, 12, 22), false},
      {"same day of another year", DateYMD(2025, 12, 22), DateYMD(2026, 12, 22), false},
      {"new day while shutting down", DateYMD(2026, 12, 21), DateYMD(2026, 12, 22), true},
  };
  for (const QuietTick& c : cases) {
    SCOPED_TRACE(c.label);
    ini_ = UniqueSettingsName();
    ASSERT_TRUE(StartShowingMain(SideFileBytes({{"Memora_Text0", "note"}}), c.start));
    // A due tag written to the store after start-up, and unsaved text in the editor.
    ASSERT_TRUE(WriteSideText("Memora", "Text1", "@01/01/100 due", gSettingsFileName));
    TypeInto(kMainSlot, "unsaved");

    PinLocalDateForTests(&c.tick);
    if (c.shuttingDown) {
      gRunFlags.shuttingDown = 1;
      EXPECT_EQ(OnReminderTimer(), static_cast<NoteSlot*>(NULL));
      gRunFlags.shuttingDown = 0;
    } else {
      Tick();
    }
    // The quiet cases differ from the tick's date in year, month or day alone.
    EXPECT_EQ(c.start.year, gLastScanDate.year);
    EXPECT_EQ(c.start.month, gLastScanDate.month);
    EXPECT_EQ(c.start.day, gLastScanDate.day);
    EXPECT_EQ("@01/01/100 due", Stored("Memora", 1));
    EXPECT_EQ("note", Stored("Memora", 0));
    EXPECT_EQ("unsaved", EditorText(gNoteSlots[kMainSlot].window));
    EXPECT_TRUE(Shows(kMainSlot));
    run_->Stop();
    DeleteWindowsFile(ini_);
    DeleteWindowsFile(SideFileName(ini_));
  }
}

TEST_F(ReminderFlow, ScanWithoutHitSavesThePagesAndLeavesTheNotesOpen) {
  ASSERT_TRUE(StartShowingMain(SideFileBytes({{"Memora_Text0", "note"}}), DateYMD(2026, 12, 21)));
  TypeInto(kMainSlot, "later @01/01/200");

  PinDay(2026, 12, 22);
  Tick();
  EXPECT_EQ(22, gLastScanDate.day);
  EXPECT_EQ("later @01/01/200", Stored("Memora", 0));
  EXPECT_TRUE(Shows(kMainSlot));
}

}  // namespace
