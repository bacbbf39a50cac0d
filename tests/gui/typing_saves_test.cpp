// Typing that reaches the store with no close, page step or F2: the idle save once typing
// pauses, and the end of a session after typing went on past its query.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"
#include "tests/support/side_file_codec.h"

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

// Holds the idle save's worker just before it creates its temporary file (the old side file
// already read), for as long as the object lives or until the program's own thread waits for
// that rewrite: a wait that never came would leave the worker held, so a test sees it. The
// program's own thread passes straight through.
class HeldRewrite {
 public:
  HeldRewrite()
      : redirect_("kernel32.dll", "_lcreat", reinterpret_cast<void*>(HeldLcreat)) {
    sUiThread = GetCurrentThreadId();
    sEntered = CreateEventA(NULL, TRUE, FALSE, NULL);
    sRelease = CreateEventA(NULL, TRUE, FALSE, NULL);
    sOriginal = reinterpret_cast<HFILE(WINAPI*)(LPCSTR, int)>(redirect_.original());
    sReleasedByWait = false;
    WatchSideRewriteWaitsForTests(ReleaseOnWait);
  }
  ~HeldRewrite() {
    SetEvent(sRelease);
    FinishSideRewrite();
    WatchSideRewriteWaitsForTests(nullptr);
    CloseHandle(sEntered);
    CloseHandle(sRelease);
  }
  HeldRewrite(const HeldRewrite&) = delete;
  HeldRewrite& operator=(const HeldRewrite&) = delete;
  bool found() const { return redirect_.found(); }
  // Bounded: a save made on the program's own thread never comes here.
  bool WaitUntilHeld() const { return WaitForSingleObject(sEntered, 10000) == WAIT_OBJECT_0; }
  bool IsReleased() const { return WaitForSingleObject(sRelease, 0) == WAIT_OBJECT_0; }
  void Release() const { SetEvent(sRelease); }
  bool releasedByWait() const { return sReleasedByWait; }

 private:
  static HFILE WINAPI HeldLcreat(LPCSTR path, int attributes) {
    if (GetCurrentThreadId() != sUiThread) {
      SetEvent(sEntered);
      WaitForSingleObject(sRelease, 30000);
    }
    return sOriginal(path, attributes);
  }
  static void ReleaseOnWait() {
    sReleasedByWait = true;
    SetEvent(sRelease);
  }
  static DWORD sUiThread;
  static HANDLE sEntered;
  static HANDLE sRelease;
  static HFILE(WINAPI* sOriginal)(LPCSTR, int);
  static bool sReleasedByWait;
  ImportRedirect redirect_;
};
DWORD HeldRewrite::sUiThread = 0;
HANDLE HeldRewrite::sEntered = NULL;
HANDLE HeldRewrite::sRelease = NULL;
HFILE(WINAPI* HeldRewrite::sOriginal)(LPCSTR, int) = NULL;
bool HeldRewrite::sReleasedByWait = false;

class TypingSaves : public NoteFilesTest {
 protected:
  void SetUp() override {
    NoteFilesTest::SetUp();
    SetUpFiles();
  }
  // Again for each case of a test that starts the program more than once.
  void SetUpFiles() {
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
  FILETIME SideWriteTime() const {
    FILETIME written = {0, 0};
    HANDLE file = CreateFileA(WindowsFilePath(SideFileName(ini_)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) {
      GetFileTime(file, NULL, NULL, &written);
      CloseHandle(file);
    }
    return written;
  }
  std::string Files() const { return ReadWindowsFile(ini_) + ReadWindowsFile(SideFileName(ini_)); }
  // The side file's page as it stands, read past the store, which would wait for the rewrite
  // under way.
  std::string OnDisk(int page) const {
    bool wellFormed = false;
    const std::string text = ReadOnDisk(page, &wellFormed);
    EXPECT_TRUE(wellFormed);
    return text;
  }
  // Polled while the worker may be writing: the instant its new side file is put in place the
  // file cannot be opened (a sharing violation under Wine), which is only "not yet".
  bool OnDiskBecomes(int page, const std::string& text, DWORD timeoutMs = 5000) const {
    return PumpMessagesUntil(
        [&] {
          bool wellFormed = false;
          return ReadOnDisk(page, &wellFormed) == text && wellFormed;
        },
        timeoutMs);
  }
  std::string ReadOnDisk(int page, bool* wellFormed) const {
    std::map<std::string, std::string> pages;
    for (const side_file::Pair& pair :
         side_file::ParseSide(ReadWindowsFile(SideFileName(ini_)), wellFormed)) {
      pages[pair.first] = pair.second;
    }
    return pages[std::string(kNoteSections[kMainSlot]) + "_" + PageTextKey(page).text];
  }
  // Typing, then the pause's save, held as its worker is about to write.
  bool StartHeldSave(const HeldRewrite& held, const std::string& typed) {
    Type(main_->window, typed);
    FireIdleTimer(main_->window);
    return held.found() && held.WaitUntilHeld();
  }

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

// The timer is set at a run's first key, not at each; when it comes while typing goes on, the
// save waits for the pause after the last key.
TEST_F(TypingSaves, ATimerThatComesWhileTypingGoesOnWaitsForThePause) {
  ASSERT_TRUE(Start());
  Type(main_->window, " and");
  SendMessageA(main_->window, WM_TIMER, IDLE_SAVE_TIMER_ID, 0);
  EXPECT_EQ(Stored(0), "main");
  EXPECT_TRUE(MarkedChanged(main_->window));
  Type(main_->window, " more");
  EXPECT_TRUE(PumpMessagesUntil([&] { return Stored(0) == "main and more"; }, kIdleSaveBoundMs));
  EXPECT_FALSE(MarkedChanged(main_->window));
}

// Every save stores the note's settings and title, but rewrites the side file only for a
// page that changed; a page whose editor holds it as stored stays as the file has it: at the
// end of the run, at a page step and at a close. A text set whole from outside the program is
// a change as typing is, which the editor itself marks not.
TEST_F(TypingSaves, ASaveRewritesTheSideFileOnlyForAChangedPage) {
  struct Change {
    const char* name;
    void (*make)(HWND note);
    const char* stored;
  };
  const Change changes[] = {
      {"untouched", [](HWND) {}, "main"},
      {"typed into", [](HWND note) { Type(note, "!"); }, "main!"},
      {"set from outside",
       [](HWND note) { SetDlgItemTextA(note, IDE_NOTE_EDITOR, "from outside"); },
       "from outside"},
  };
  const char* const ways[] = {"the end of the run", "a page step", "a close"};
  for (const char* way : ways) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(way) + ", " + change.name);
      SetUpFiles();
      ASSERT_TRUE(Start());
      const FILETIME before = SideWriteTime();
      change.make(main_->window);
      if (way == ways[0]) {
        run_->Stop();
      } else if (way == ways[1]) {
        RECT rect;
        GetWindowRect(main_->window, &rect);
        SendMessageA(main_->window, WM_NCLBUTTONDOWN, HTNOWHERE,
                     MAKELPARAM(rect.left + 115, rect.top + 12));
        EXPECT_EQ(main_->currentPage, 1);
      } else {
        SendMessageA(main_->window, WM_CLOSE, 0, 0);
      }
      const FILETIME after = SideWriteTime();
      EXPECT_EQ(CompareFileTime(&before, &after) != 0, std::string(change.stored) != "main");
      EXPECT_EQ(Stored(0), change.stored);
      EXPECT_EQ(Stored(1), "second");
      EXPECT_NE(ReadWindowsFile(ini_).find("Title0="), std::string::npos);
      run_.reset();
    }
  }
}

// A page the pause's save stored is one the editor holds as stored: a close then leaves the
// side file alone, yet the note's icon shows the page as the store holds it, not as it was
// loaded.
TEST_F(TypingSaves, AClosedPageThatThePauseStoredKeepsItsEmptiness) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(main_->isEmpty, 0);
  SendMessageA(main_->window, WM_COMMAND, IDM_CLEAR, 0);
  FireIdleTimer(main_->window);
  ASSERT_TRUE(PumpMessagesUntil([&] { return Stored(0).empty(); }, kIdleSaveBoundMs));
  FinishSideRewrite();
  const FILETIME before = SideWriteTime();
  SendMessageA(main_->window, WM_CLOSE, 0, 0);
  const FILETIME after = SideWriteTime();
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
  EXPECT_FALSE(IsWindowVisible(main_->window));
  EXPECT_EQ(main_->isEmpty, 1);
}

// A text set whole from outside brings the pause's save, as typing does.
TEST_F(TypingSaves, ATextSetFromOutsideIsStoredOnceItPauses) {
  ASSERT_TRUE(Start());
  SetDlgItemTextW(main_->window, IDE_NOTE_EDITOR, L"from outside");
  EXPECT_TRUE(MarkedChanged(main_->window));
  EXPECT_TRUE(PumpMessagesUntil([&] { return Stored(0) == "from outside"; }, kIdleSaveBoundMs));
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
    // Hidden, as a note whose typing went on in the background: the failure brings it back.
    ShowWindow(main_->window, SW_HIDE);
    FireIdleTimer(main_->window);
    // The rewrite's result comes back to the note once the worker is done.
    EXPECT_TRUE(PumpMessagesUntil([&] { return MarkedChanged(main_->window); }));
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

// The long part of the save, the rewrite of the side file, holds no key: while it is under
// way the note's window takes typing, and the rewrite then stores the page as it was when
// typing paused, the rest at the next pause.
TEST_F(TypingSaves, TypingGoesOnWhileThePausesRewriteIsUnderWay) {
  ASSERT_TRUE(Start());
  HeldRewrite held;
  ASSERT_TRUE(StartHeldSave(held, " paused"));
  EXPECT_FALSE(MarkedChanged(main_->window));   // the page was taken whole
  Type(main_->window, " and typed on");
  EXPECT_EQ(EditorText(main_->window), "main paused and typed on");
  EXPECT_TRUE(MarkedChanged(main_->window));
  EXPECT_FALSE(held.IsReleased());   // no key waited for the rewrite
  EXPECT_EQ(OnDisk(0), "main");
  held.Release();
  EXPECT_TRUE(OnDiskBecomes(0, "main paused"));
  EXPECT_TRUE(MarkedChanged(main_->window));
  EXPECT_TRUE(OnDiskBecomes(0, "main paused and typed on", kIdleSaveBoundMs));
  EXPECT_FALSE(MarkedChanged(main_->window));
}

// Right arrow of a 200-pixel note's caption, in window coordinates.
const int kRightArrowX = 115;
const int kArrowY = 12;

void StepToNextPage(HWND note) {
  RECT rect;
  GetWindowRect(note, &rect);
  SendMessageA(note, WM_NCLBUTTONDOWN, HTNOWHERE,
               MAKELPARAM(rect.left + kRightArrowX, rect.top + kArrowY));
}

// A save the user asks for while the pause's rewrite is under way waits for it: composed from
// the old file meanwhile, its file would leave out that rewrite, and the rewrite, put in
// place after it, would bring the older text back.
TEST_F(TypingSaves, ASaveAskedForDuringThePausesRewriteStoresTheNewerText) {
  struct Case {
    const char* name;
    void (*ask)(HWND note);
    int pageShown;
  };
  const Case cases[] = {
      // Esc posts the close.
      {"Esc",
       [](HWND note) {
         SendMessageA(note, WM_COMMAND, IDM_CLOSE_KEY, 0);
         PumpPending();
       },
       0},
      {"a page step", StepToNextPage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpFiles();
    ASSERT_TRUE(Start());
    {
      HeldRewrite held;
      ASSERT_TRUE(StartHeldSave(held, " older"));
      Type(main_->window, " newer");
      c.ask(main_->window);
      EXPECT_TRUE(held.releasedByWait());
      EXPECT_EQ(OnDisk(0), "main older newer");
    }
    PumpPending();
    EXPECT_EQ(OnDisk(0), "main older newer");
    EXPECT_EQ(main_->currentPage, c.pageShown);
    EXPECT_FALSE(MarkedChanged(main_->window));
    run_.reset();
  }
}

// The end of a session and Exit store everything, the pause's rewrite under way included,
// before the program may be ended, and the typing after it over it, never under it.
TEST_F(TypingSaves, TheEndOfASessionOrExitWaitsForThePausesRewrite) {
  struct Case {
    const char* name;
    void (*end)(HWND note);
    const char* typedOn;
  };
  const Case cases[] = {
      {"query and end",
       [](HWND note) {
         EXPECT_EQ(SendMessageA(note, WM_QUERYENDSESSION, 0, 0), TRUE);
         SendMessageA(note, WM_ENDSESSION, TRUE, 0);
       },
       " and on"},
      // Typing had paused, so no note is changed when the end comes without a query.
      {"end alone", [](HWND note) { SendMessageA(note, WM_ENDSESSION, TRUE, 0); }, ""},
      {"end alone, typed on", [](HWND note) { SendMessageA(note, WM_ENDSESSION, TRUE, 0); },
       " and on"},
      {"Exit",
       [](HWND note) {
         SendMessageA(note, WM_COMMAND, IDM_EXIT, 0);
         MSG msg;
         if (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
           EXPECT_TRUE(RunShutdown(false));
         }
       },
       " and on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpFiles();
    ASSERT_TRUE(Start());
    {
      HeldRewrite held;
      ASSERT_TRUE(StartHeldSave(held, " before the end"));
      Type(main_->window, c.typedOn);
      c.end(main_->window);
      EXPECT_TRUE(held.releasedByWait());
      EXPECT_EQ(OnDisk(0), std::string("main before the end") + c.typedOn);
    }
    EXPECT_EQ(OnDisk(0), std::string("main before the end") + c.typedOn);
    run_->Release();
    run_.reset();
  }
}

}  // namespace
