// Typing that reaches the store with no close, page step or F2: the idle save once typing
// pauses, and the end of a session after typing went on past its query.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

// Longer than the idle delay with room for a loaded machine; polled, never slept.
const DWORD kIdleSaveBoundMs = IDLE_SAVE_DELAY + 8000;

HWND EditorOf(HWND note) { return GetDlgItem(note, IDE_NOTE_EDITOR); }

// Keys as the editor receives them from the keyboard, at the end of its text.
void Type(HWND note, const std::string& text) {
  HWND editor = EditorOf(note);
  const LRESULT end = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
  SendMessageA(editor, EM_SETSEL, static_cast<WPARAM>(end), end);
  for (char c : text) {
    SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
}

bool MarkedChanged(HWND note) { return SendMessageA(EditorOf(note), EM_GETMODIFY, 0, 0) != 0; }

// What the idle timer does when it fires, without waiting for it.
void FireIdleTimer(HWND note) { SendMessageA(note, WM_TIMER, IDLE_SAVE_TIMER_ID, 0); }

class TypingSaves : public NoteFilesTest {
 protected:
  void SetUp() override {
    NoteFilesTest::SetUp();
    Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "main"}, {"Memora_Text1", "second"},
                                            {"Memora_Text2", "third"}}));
  }
  // Starts the run with the main note on screen.
  bool Start() {
    run_.reset(new AppRun(ini_));
    if (!run_->started()) {
      return false;
    }
    main_ = &gNoteSlots[kMainSlot];
    return PumpMessagesUntil([&] { return IsWindowVisible(main_->window) != 0; });
  }
  // Read straight from the files, past the program's own buffers.
  std::string Stored(int page) const {
    char text[4096] = "";
    ReadProfileText(kNoteSections[kMainSlot], PageTextKey(page).text, text, sizeof(text),
                    ini_.c_str());
    return text;
  }
  std::string Files() const { return ReadWindowsFile(ini_) + ReadWindowsFile(SideFileName(ini_)); }

  std::unique_ptr<AppRun> run_;
  NoteSlot* main_ = NULL;
};

TEST_F(TypingSaves, TypingReachesTheStoreOnceItPausesAndTheNoteStaysAsItWas) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(MarkedChanged(main_->window));   // the page start-up loaded is no change
  Type(main_->window, " and more");
  EXPECT_TRUE(MarkedChanged(main_->window));
  EXPECT_EQ(Stored(0), "main");   // not on each key
  EXPECT_TRUE(PumpMessagesUntil([&] { return Stored(0) == "main and more"; }, kIdleSaveBoundMs));
  EXPECT_FALSE(MarkedChanged(main_->window));
  EXPECT_TRUE(IsWindowVisible(main_->window));
  EXPECT_EQ(main_->currentPage, 0);
}

// Alt+D sets the text as the program would, yet it is the user's change.
TEST_F(TypingSaves, AnEmptiedPageIsStoredEmptyOnceTypingPauses) {
  ASSERT_TRUE(Start());
  SendMessageA(main_->window, WM_COMMAND, IDM_CLEAR, 0);
  EXPECT_TRUE(PumpMessagesUntil([&] { return Stored(0).empty(); }, kIdleSaveBoundMs));
  EXPECT_EQ(Stored(1), "second");
}

// When the timer fires with nothing of the user's in the editor, nothing is written: a page
// the program loaded, a preview of another page, a page cut short by a lack of memory.
TEST_F(TypingSaves, TheIdleTimerWritesNothingTheUserDidNotChange) {
  ASSERT_TRUE(Start());
  HWND note = main_->window;
  struct Case {
    const char* name;
    void (*prepare)(NoteSlot* slot);
    void (*undo)(NoteSlot* slot);
  };
  const Case cases[] = {
      {"start-up's page", [](NoteSlot*) {}, [](NoteSlot*) {}},
      {"a page loaded as a step loads it",
       [](NoteSlot* slot) {
         slot->currentPage = 1;
         LoadAndShowPage(slot->window, slot);
       },
       [](NoteSlot* slot) {
         slot->currentPage = 0;
         LoadAndShowPage(slot->window, slot);
       }},
      // The chooser saves before its preview, so the mark is clear then; marked anyway, a
      // preview must still not be taken for the current page.
      {"another page previewed, marked changed",
       [](NoteSlot* slot) {
         slot->isPreviewing = 1;
         SetDlgItemTextA(slot->window, IDE_NOTE_EDITOR, "third");
         SendMessageA(EditorOf(slot->window), EM_SETMODIFY, TRUE, 0);
       },
       [](NoteSlot* slot) {
         slot->isPreviewing = 0;
         LoadAndShowPage(slot->window, slot);
       }},
      {"a cut page, typed into",
       [](NoteSlot* slot) {
         slot->isPageCut = 1;
         Type(slot->window, " cut");
       },
       [](NoteSlot* slot) {
         slot->isPageCut = 0;
         LoadAndShowPage(slot->window, slot);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Files();
    c.prepare(main_);
    FireIdleTimer(note);
    PumpPending();
    EXPECT_EQ(Files(), before);
    c.undo(main_);
    EXPECT_EQ(Files(), before);
  }
  EXPECT_EQ(Stored(0), "main");
  EXPECT_EQ(Stored(1), "second");
}

// A save the store refuses keeps the text on screen, still marked changed, and the next
// change tries again by itself.
TEST_F(TypingSaves, AFailedIdleSaveKeepsTheTextAndTheNextChangeStoresIt) {
  ASSERT_TRUE(Start());
  {
    SaveBlocker blocker(ini_);
    ASSERT_TRUE(blocker.made());
    Type(main_->window, " blocked");
    FireIdleTimer(main_->window);
    EXPECT_TRUE(MarkedChanged(main_->window));
    EXPECT_TRUE(IsWindowVisible(main_->window));
    EXPECT_EQ(EditorText(main_->window), "main blocked");
    EXPECT_EQ(Stored(0), "main");
  }
  Type(main_->window, "!");
  EXPECT_TRUE(PumpMessagesUntil([&] { return Stored(0) == "main blocked!"; }, kIdleSaveBoundMs));
}

// The query stored everything; what is typed before the end arrives is stored at the end.
TEST_F(TypingSaves, TypingBetweenTheQueryAndTheEndOfTheSessionIsStoredAtTheEnd) {
  ASSERT_TRUE(Start());
  Type(main_->window, " asked");
  EXPECT_EQ(SendMessageA(main_->window, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(Stored(0), "main asked");
  Type(main_->window, ", then ended");
  SendMessageA(main_->window, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(Stored(0), "main asked, then ended");
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
