// The custom caption through the real start-up and window procedure: click areas, page
// steps with their saves, the page chooser and the page-name editor, the tool-window
// repaint trigger and the painted pixels.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "notes/caption_geometry.h"
#include "notes/colours.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

const int kNoteLeft = 100;
const int kNoteTop = 80;

std::string PageText(int page) {
  char text[32];
  snprintf(text, sizeof text, "text of page %d", page);
  return text;
}

// The letter is 'A' plus the page number, so page 0 is "Title A" and page 9 is "Title J". Start
// writes these titles to the settings, and the tests compare against them.
std::string PageTitle(int page) {
  char text[32];
  snprintf(text, sizeof text, "Title %c", 'A' + page);
  return text;
}

// Reads the page from the settings rather than from the editor, so a test can tell a saved page
// from one that is merely shown. The buffer starts empty.
std::string StoredText(int page) {
  char key[16];
  snprintf(key, sizeof key, "Text%d", page);
  char text[4096] = "";
  ReadProfileText(gNoteSlots[kMainSlot].sectionName, key, text, sizeof(text), gSettingsFileName);
  return text;
}

std::string ControlText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// Messages sent to chosen windows, recorded by a thread hook.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled by RecordSent and read by the tests. It is global because a hook procedure gets no
// pointer of the caller's. It keeps its messages after the recorder is gone, until the next
// recorder clears it.
std::vector<SentMessage> gSent;
HWND gWatched[2];

// A WH_CALLWNDPROC hook sees messages that are sent, before the window procedure gets them. Posted
// messages do not pass through here; TakeRepaintCommands looks for those in the queue instead.
LRESULT CALLBACK RecordSent(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->hwnd == gWatched[0] || call->hwnd == gWatched[1]) {
      gSent.push_back({call->hwnd, call->message, call->wParam, call->lParam});
    }
  }
  // The hook only watches, so each call goes on down the hook chain whether or not it was
  // recorded.
  return CallNextHookEx(NULL, code, wParam, lParam);
}

// Records for as long as the object lives. The list and the watched windows are global, so two
// recorders must not be alive at once: the second would clear the first one's messages and replace
// its windows.
class SentRecorder {
 public:
  SentRecorder(HWND a, HWND b = NULL) {
    // The list and the windows are set before the hook goes in, so its first call already finds
    // them right.
    gSent.clear();
    gWatched[0] = a;
    gWatched[1] = b;
    // The hook covers the calling thread alone, so only messages to windows of the test's own
    // thread are recorded. A hook on a thread of the same process needs no module handle.
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, RecordSent, NULL, GetCurrentThreadId());
  }
  ~SentRecorder() {
    UnhookWindowsHookEx(hook_);
    gWatched[0] = gWatched[1] = NULL;
  }
  int Count(UINT message) const {
    int n = 0;
    for (const SentMessage& m : gSent) {
      n += m.message == message ? 1 : 0;
    }
    return n;
  }

 private:
  HHOOK hook_;
};

// Refuses to create any dialog box, as when the system has no room for one.
LRESULT CALLBACK BlockDialogs(int code, WPARAM wParam, LPARAM lParam) {
  // HCBT_CREATEWND arrives while a window is being created, with its handle in wParam. Returning 1
  // makes the creation fail, so the code that asked for the dialog sees it refused. "#32770" is
  // the system's window class for dialog boxes; windows of other classes are let through.
  if (code == HCBT_CREATEWND) {
    char cls[16] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), cls, sizeof(cls));
    if (lstrcmpA(cls, "#32770") == 0) {
      return 1;
    }
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}

// Fixture that runs the whole application on freshly written note files. A test calls Start first,
// since slot_ and window_ are unset until then, and afterwards drives the main note by messages at
// points counted from the window's top left corner.
class CaptionGui : public NoteFilesTest {
 protected:
  // The dialog watch goes first, so that no handler left over from the test can answer a dialog
  // during shutdown. The application then ends before the base class does its own clean-up.
  void TearDown() override {
    CancelDialogWatch();
    app_.reset();
    NoteFilesTest::TearDown();
  }

  // Writes both files before the application starts, because start-up reads them. The extra text
  // follows directly on the main section's keys: a plain line such as "ToolWindow=1" becomes one
  // more main key, while text that opens with a section header starts a section for another note.
  void Start(const std::string& extraMainKeys = "") {
    std::string ini = "[Memora]\r\nPosX=100\r\nPosY=80\r\nSizeX=200\r\nSizeY=200\r\n";
    for (int page = 0; page < kPageCount; ++page) {
      ini += "Title" + std::to_string(page) + "=" + PageTitle(page) + "\r\n";
    }
    ini += extraMainKeys;
    WriteWindowsFile(ini_, ini);
    // The titles go into the settings file and the page texts into the side file. Each page has
    // its own text, so the editor's content alone shows which page is loaded.
    WriteWindowsFile(SideFileName(ini_),
                     SideFileBytes({{"Memora_Text0", PageText(0)}, {"Memora_Text1", PageText(1)},
                                    {"Memora_Text2", PageText(2)}, {"Memora_Text3", PageText(3)},
                                    {"Memora_Text4", PageText(4)}, {"Memora_Text5", PageText(5)},
                                    {"Memora_Text6", PageText(6)}, {"Memora_Text7", PageText(7)},
                                    {"Memora_Text8", PageText(8)}, {"Memora_Text9", PageText(9)}}));
    app_.reset(new AppRun(ini_));
    ASSERT_TRUE(app_->started());
    slot_ = &gNoteSlots[kMainSlot];
    window_ = slot_->window;
    // The tests read pixels and send clicks, so Start waits until the note is on the screen and
    // then lets the remaining start-up messages run.
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    PumpPending();
    ASSERT_EQ(EditorText(window_), PageText(0));
  }

  RECT WindowRect() const {
    RECT rect;
    GetWindowRect(window_, &rect);
    return rect;
  }

  // Changes the width alone: SWP_NOMOVE makes the system ignore the zero position, and the height
  // stays at the 200 that Start wrote. The tests use 149 as a width too narrow for arrows and
  // title.
  void Resize(int width) {
    SetWindowPos(window_, NULL, 0, 0, width, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
  }

  // A caption button message at window point (x, y). The hit code says "nowhere" so that a
  // message the caption passes on does nothing in the system's handler (no move loop).
  LRESULT Click(UINT message, int x, int y, WPARAM hit = HTNOWHERE) {
    // Caption messages carry screen coordinates, so the window's corner is added. With the corner
    // at (100, 80), a click at (35, 12) goes out as (135, 92). The rectangle is read anew for each
    // click because tests move and resize the note.
    const RECT rect = WindowRect();
    return SendMessageA(window_, message, hit, MAKELPARAM(rect.left + x, rect.top + y));
  }

  // Clicks, handing whatever dialog opens meanwhile to `onDialog` (which must end it);
  // returns whether one opened.
  bool ClickWithDialog(UINT message, int x, int y, const std::function<void(HWND)>& onDialog) {
    return RunWithDialog([&] { Click(message, x, y); }, onDialog);
  }

  // Returns whether the click opened a dialog, and cancels it if so. The cancel is posted, so it
  // waits in the queue for the dialog's own message loop instead of ending the dialog inside the
  // handler.
  bool ClickCancellingChooser(int x, int y) {
    return ClickWithDialog(WM_NCLBUTTONDOWN, x, y, [](HWND dialog) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }

  // A window DC has its origin at the corner of the whole window, caption and frame included, so
  // these points match the ones Click takes.
  COLORREF Pixel(int x, int y) {
    HDC dc = GetWindowDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
  }

  // RDW_FRAME together with RDW_INVALIDATE makes the system repaint the caption and frame too, and
  // RDW_UPDATENOW does it before the call returns, so Pixel can be used straight afterwards.
  void Repaint() {
    RedrawWindow(window_, NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPending();
  }

  std::unique_ptr<AppRun> app_;
  // Points into the global slot table; the fixture does not own it.
  NoteSlot* slot_ = nullptr;
  HWND window_ = NULL;
};

// Checks the wrap in both directions, first with edited pages and then over full rounds. Each step
// must store the editor's text under the page being left before the next page's text replaces it.
TEST_F(CaptionGui, ArrowsStepBothWaysWrappingAndSaveThePageLeft) {
  Start();
  SetDlgItemTextA(window_, IDE_NOTE_EDITOR, "edited page 0");
  EXPECT_EQ(Click(WM_NCLBUTTONDOWN, 35, 12), 0);
  EXPECT_EQ(slot_->currentPage, 9);
  EXPECT_EQ(StoredText(0), "edited page 0");
  EXPECT_EQ(EditorText(window_), PageText(9));

  SetDlgItemTextA(window_, IDE_NOTE_EDITOR, "edited page 9");
  EXPECT_EQ(Click(WM_NCLBUTTONDOWN, 115, 12), 0);
  EXPECT_EQ(slot_->currentPage, 0);
  EXPECT_EQ(StoredText(9), "edited page 9");
  EXPECT_EQ(EditorText(window_), "edited page 0");

  // Ten steps forward visit pages 1 to 9 and then, as 10 % 10 is 0, page 0 again. Pages 0 and 9
  // must come back with the edits made above, the others with their starting text.
  for (int step = 1; step <= kPageCount; ++step) {
    Click(WM_NCLBUTTONDOWN, 115, 12);
    const int page = step % kPageCount;
    ASSERT_EQ(slot_->currentPage, page);
    const std::string expected =
        page == 0 ? "edited page 0" : page == 9 ? "edited page 9" : PageText(page);
    EXPECT_EQ(EditorText(window_), expected);
  }
  // The same round backwards: step 1 expects (10 - 1) % 10 = 9 and step 10 expects (10 - 10) % 10
  // = 0.
  for (int step = 1; step <= kPageCount; ++step) {
    Click(WM_NCLBUTTONDOWN, 35, 12);
    ASSERT_EQ(slot_->currentPage, (kPageCount - step) % kPageCount);
  }
  EXPECT_EQ(slot_->pageDialog, (HWND)NULL);
}

// The caption acts on button-downs only; a double click anywhere on it, the arrows
// included, is the system's.
int gDefaultDoubleClicks;
void* gDefWindowProc;

// Stands in for DefWindowProcA. It counts the double clicks that the note hands on and then calls
// the real function, so the default handling still takes place.
LRESULT WINAPI CountDefaultDoubleClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCLBUTTONDBLCLK) {
    ++gDefaultDoubleClicks;
  }
  return reinterpret_cast<WNDPROC>(gDefWindowProc)(window, message, wParam, lParam);
}

TEST_F(CaptionGui, DoubleClickOnArrowsOrTitleGoesToTheSystemAndStepsNothing) {
  Start();
  Click(WM_NCLBUTTONDOWN, 115, 12);
  ASSERT_EQ(slot_->currentPage, 1);
  const std::string stored = StoredText(1);
  ImportRedirect redirect("user32.dll", "DefWindowProcA",
                          reinterpret_cast<void*>(CountDefaultDoubleClicks));
  ASSERT_TRUE(redirect.found());
  // Must be set before the next message is sent, because the replacement forwards each message
  // through this pointer.
  gDefWindowProc = redirect.original();
  gDefaultDoubleClicks = 0;
  // The right arrow, the left arrow and the title, which a single click would answer with a step
  // forward, a step back and the page chooser.
  const POINT points[] = {{115, 12}, {35, 12}, {74, 10}};
  for (const POINT& p : points) {
    SCOPED_TRACE(p.x);
    bool dialog = false;
    // No dialog is expected. Should one open, it is noted and cancelled, so the test fails instead
    // of waiting in a modal loop.
    OnNextDialog([&](HWND d) {
      dialog = true;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    Click(WM_NCLBUTTONDBLCLK, p.x, p.y);
    // When no dialog came, the watch is still waiting. It is withdrawn before `dialog` goes out of
    // scope, since the handler refers to it.
    CancelDialogWatch();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(slot_->currentPage, 1);
    EXPECT_EQ(EditorText(window_), PageText(1));
  }
  EXPECT_EQ(gDefaultDoubleClicks, 3);
  EXPECT_EQ(StoredText(1), stored);
}

// One real click per area of the caption, and per way the areas move with the caption's
// height and style, through the window procedure: every point of the areas is the core
// tier's hit-test table.
TEST_F(CaptionGui, EachClickAreaDoesWhatItShows) {
  Start();
  ASSERT_EQ(gCaptionLayout.captionHeight, 20)
      << "the click table assumes Wine's 19-pixel caption";
  // The layout's caption height is one more than the metric it is built from: 20 here comes from
  // Wine's 19.
  const int normalMetric = gCaptionLayout.captionHeight - 1;
  enum Expect { kBack, kForward, kChooser, kNothing };
  // The metric and the style go to SetCaptionLayout and the width to Resize. The point is where
  // the click lands in the resulting caption.
  struct Case {
    bool tool;
    int metric, width, x, y;
    Expect expect;
  } cases[] = {
      {false, normalMetric, 200, 30, 4, kBack},        {false, normalMetric, 200, 109, 4, kForward},
      {false, normalMetric, 200, 41, 10, kChooser},    // the title, right of the left arrow
      {false, normalMetric, 200, 121, 10, kNothing},   // past the title band
      {false, normalMetric, 149, 35, 12, kNothing},    // a narrow note takes no click
      {false, 23, 200, 74, 0, kChooser},               // a taller caption widens the band
      {false, 31, 200, 45, 12, kChooser},              // ... and from 31 on has no left arrow
      {true, 15, 200, 40, 10, kBack},                  // a short tool caption: right of the arrow
      {true, 15, 200, 70, 8, kNothing},                // its band is only y 10..16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.tool ? "tool " : "normal ") << c.metric << ", width "
                                    << c.width << " at " << c.x << "," << c.y);
    SetCaptionLayout(gCaptionLayout.captionButtonWidth, gCaptionLayout.captionButtonHeight,
                     c.metric, c.tool);
    Resize(c.width);
    // The cases share one note, so the page carries over and each expectation starts from the page
    // found here. The first case steps back from 0 to 9, and the second steps forward to 0 again.
    const int before = slot_->currentPage;
    EXPECT_EQ(ClickCancellingChooser(c.x, c.y), c.expect == kChooser);
    const int expected = c.expect == kBack      ? StepPage(before, -1)
                         : c.expect == kForward ? StepPage(before, +1)
                                                : before;
    EXPECT_EQ(slot_->currentPage, expected);
  }
  // The cases overwrite the global layout, the last of them with a tool caption. This puts the
  // normal style's layout back.
  SetUpCaptionLayout(false);
}

TEST_F(CaptionGui, ChooserDropsTheListAndPreviewsWithoutStoringThePreview) {
  Start();
  Click(WM_NCLBUTTONDOWN, 115, 12);   // page 1
  ASSERT_EQ(slot_->currentPage, 1);
  const RECT note = WindowRect();
  // Set near the end of the handler. An ASSERT inside the lambda returns from the lambda alone, so
  // this flag shows that the checks ran through.
  bool checked = false;
  const bool opened = ClickWithDialog(WM_NCLBUTTONDOWN, 74, 10, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_PAGE_LIST);
    // The list need not be open yet when the dialog is first seen, so messages are pumped until it
    // reports itself dropped.
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000));
    EXPECT_EQ(slot_->pageDialog, dialog);
    EXPECT_TRUE(slot_->isPreviewing);
    RECT rect;
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, note.left + 43);
    EXPECT_EQ(rect.top, note.top + 1);
    EXPECT_EQ(rect.right - rect.left, 84);
    EXPECT_EQ(rect.bottom - rect.top, 24);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), kPageCount);
    for (int page = 0; page < kPageCount; ++page) {
      char title[kTitleSize] = "";
      SendMessageA(list, CB_GETLBTEXT, page, reinterpret_cast<LPARAM>(title));
      EXPECT_EQ(title, PageTitle(page));
    }
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(EditorText(window_), PageText(1));   // nothing previewed before a move
    // CB_SETCURSEL does not notify the dialog, so CBN_SELCHANGE is sent by hand, as it would come
    // from a user moving through the list. It is sent, not posted, so the preview is in the editor
    // when the call returns.
    for (int page : {2, 3, 7}) {
      SendMessageA(list, CB_SETCURSEL, page, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
      EXPECT_EQ(EditorText(window_), PageText(page));
    }
    // A save of the note while the preview shows (F2, the daily scan, a colour choice)
    // must keep the current page's own text.
    SendMessageA(window_, WM_COMMAND, IDM_SAVE, 0);
    checked = true;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_TRUE(opened);
  EXPECT_TRUE(checked);
  // Cancelling must undo the preview entirely: page 1 stays current, its text is back in the
  // editor, and neither it nor page 7, the last one previewed, has changed in the store.
  EXPECT_EQ(slot_->currentPage, 1);
  EXPECT_EQ(EditorText(window_), PageText(1));
  EXPECT_EQ(StoredText(1), PageText(1));
  EXPECT_EQ(StoredText(7), PageText(7));
  EXPECT_FALSE(slot_->isPreviewing);
  EXPECT_EQ(slot_->pageDialog, (HWND)NULL);
}

// Runs `handler` once on the next shown dialog that `owner` owns, from inside that dialog's
// modal loop; another dialog open meanwhile is left alone.
struct OwnedDialogWatch {
  HWND owner;
  std::function<void(HWND)> handler;
  UINT_PTR timer;
};
// The watch now waiting for its dialog, or null when there is none. The timer and enumeration
// callbacks reach their owner and handler through it.
OwnedDialogWatch* gOwnedWatch;

// Stops at the first match by returning FALSE and leaves the window in the variable `found` points
// to. The owner test is what tells two open choosers apart, since both have the same dialog class.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM found) {
  char cls[16] = "";
  GetClassNameA(window, cls, sizeof(cls));
  if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == gOwnedWatch->owner) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK OwnedDialogTick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = NULL;
  EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&dialog));
  // The dialog is not up yet; the timer keeps running and the next tick looks again.
  if (dialog == NULL) {
    return;
  }
  // The timer and the global are both cleared before the handler runs. The handler may pump
  // messages or start a watch of its own, and another tick for this one would call it twice.
  KillTimer(NULL, gOwnedWatch->timer);
  std::function<void(HWND)> handler = gOwnedWatch->handler;
  gOwnedWatch = nullptr;
  handler(dialog);
}

// Runs `action`, which is expected to block in a modal dialog, and returns whether a dialog of
// `owner` was seen. Calls can nest: the previous watch is kept in `outer` and put back at the end.
bool RunWithOwnedDialog(HWND owner, const std::function<void()>& action,
                        const std::function<void(HWND)>& handler) {
  bool shown = false;
  OwnedDialogWatch watch = {owner, [&](HWND dialog) {
                              shown = true;
                              handler(dialog);
                            },
                            0};
  OwnedDialogWatch* outer = gOwnedWatch;
  gOwnedWatch = &watch;
  // A timer without a window is delivered by whatever message loop the thread is running, the
  // dialog's modal loop included. That is how the handler gets to run while `action` is still
  // blocked.
  watch.timer = SetTimer(NULL, 0, 30, OwnedDialogTick);
  action();
  // Still set means that no dialog came. The timer must stop then, because `watch` lives on this
  // stack frame. If the dialog did come, the tick has already killed the timer and cleared the
  // global.
  if (gOwnedWatch == &watch) {
    KillTimer(NULL, watch.timer);
  }
  gOwnedWatch = outer;
  return shown;
}

void PreviewSelection(HWND chooser, int page) {
  HWND list = GetDlgItem(chooser, IDC_PAGE_LIST);
  SendMessageA(list, CB_SETCURSEL, page, 0);
  SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// The green note's chooser opens and closes while the main note's is up; the main note's
// chooser then previews into its own note, never into the green one.
TEST_F(CaptionGui, TwoChoosersAtOnceEachPreviewIntoItsOwnNote) {
  Start("[Memora Green]\r\nPosX=400\r\nPosY=80\r\nSizeX=200\r\nSizeY=200\r\n");
  // Written after start-up but before the green note is created, so its first page loads this
  // text.
  ASSERT_TRUE(WriteSideText("Memora Green", "Text0", "green page 0", gSettingsFileName));
  ASSERT_TRUE(WriteSideText("Memora Green", "Text4", "green page 4", gSettingsFileName));
  SendMessageA(window_, WM_COMMAND, IDM_NEW, 0);
  NoteSlot* green = &gNoteSlots[1];
  ASSERT_TRUE(green->isCreated);
  HWND greenWindow = green->window;
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(greenWindow) != 0; }));
  ASSERT_EQ(EditorText(greenWindow), "green page 0");
  RECT greenRect;
  GetWindowRect(greenWindow, &greenRect);

  bool greenChooserRan = false;
  const bool opened = RunWithOwnedDialog(window_, [&] { Click(WM_NCLBUTTONDOWN, 74, 10); },
                                         [&](HWND mainChooser) {
    // Runs inside the main chooser's modal loop, so both choosers are open together. The owner
    // given here keeps the inner watch from picking up the main chooser, which is also visible.
    greenChooserRan = RunWithOwnedDialog(
        greenWindow,
        [&] {
          // Sent directly because Click always aims at the main note.
          SendMessageA(greenWindow, WM_NCLBUTTONDOWN, HTNOWHERE,
                       MAKELPARAM(greenRect.left + 74, greenRect.top + 10));
        },
        [&](HWND greenChooser) {
          PreviewSelection(greenChooser, 4);
          EXPECT_EQ(EditorText(greenWindow), "green page 4");
          EXPECT_EQ(EditorText(window_), PageText(0));
          PostMessageA(greenChooser, WM_COMMAND, IDCANCEL, 0);
        });
    // Cancelling the green chooser restores the green note. The main chooser then previews page 3,
    // which shows that closing the second dialog did not redirect the first.
    EXPECT_EQ(EditorText(greenWindow), "green page 0");
    PreviewSelection(mainChooser, 3);
    EXPECT_EQ(EditorText(window_), PageText(3));
    EXPECT_EQ(EditorText(greenWindow), "green page 0");
    PostMessageA(mainChooser, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_TRUE(opened);
  EXPECT_TRUE(greenChooserRan);
  EXPECT_EQ(EditorText(window_), PageText(0));
  // A save writes the green editor's text. The stored page must still be its own, not page 4 that
  // was previewed.
  SendMessageA(greenWindow, WM_COMMAND, IDM_SAVE, 0);
  char stored[64] = "";
  ReadProfileText("Memora Green", "Text0", stored, sizeof(stored), gSettingsFileName);
  EXPECT_STREQ(stored, "green page 0");
}

TEST_F(CaptionGui, ChooserEndings) {
  Start();
  struct Case {
    const char* name;
    int select;       // selection set before ending; -1 clears it
    bool viaOk;       // the OK command (Enter with the list closed), else CBN_SELENDOK
    // The cases run on one note, so each starts on the page the one before left: 0 becomes 6, then
    // 2, and stays there for the last two.
    int pageAfter;
  } cases[] = {
      {"picked entry", 6, false, 6},
      {"Enter on the shown entry", 2, true, 2},
      {"picked the current page", 2, false, 2},
      {"accepted without selection", -1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool opened = ClickWithDialog(WM_NCLBUTTONDOWN, 74, 10, [&](HWND dialog) {
      HWND list = GetDlgItem(dialog, IDC_PAGE_LIST);
      // No CBN_SELCHANGE follows, so nothing has been previewed. The page and text seen afterwards
      // come from the way the dialog ended.
      SendMessageA(list, CB_SETCURSEL, c.select, 0);
      if (c.viaOk) {
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      } else {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LIST, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
      }
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(slot_->currentPage, c.pageAfter);
    EXPECT_EQ(EditorText(window_), PageText(c.pageAfter));
    EXPECT_EQ(slot_->pageDialog, (HWND)NULL);
    EXPECT_FALSE(slot_->isPreviewing);
  }
}

TEST_F(CaptionGui, DialogsThatCannotOpenLeaveTheNoteOnAValidPage) {
  Start();
  Click(WM_NCLBUTTONDOWN, 115, 12);
  Click(WM_NCLBUTTONDOWN, 115, 12);
  ASSERT_EQ(slot_->currentPage, 2);
  SetDlgItemTextA(window_, IDE_NOTE_EDITOR, "typed on page 2");
  // From here on no dialog can be created on this thread. The click must still save the page,
  // return 0 and leave preview mode.
  HHOOK hook = SetWindowsHookExA(WH_CBT, BlockDialogs, NULL, GetCurrentThreadId());
  EXPECT_EQ(Click(WM_NCLBUTTONDOWN, 74, 10), 0);
  EXPECT_EQ(slot_->currentPage, 2);
  EXPECT_EQ(EditorText(window_), "typed on page 2");   // saved first, then loaded again
  EXPECT_EQ(StoredText(2), "typed on page 2");
  EXPECT_FALSE(slot_->isPreviewing);

  // The page-name editor is refused in the same way, and the title must stay as it was.
  EXPECT_EQ(Click(WM_NCRBUTTONDOWN, 74, 10), 0);
  EXPECT_EQ(slot_->pageTitles[2], PageTitle(2));
  EXPECT_EQ(slot_->currentPage, 2);
  UnhookWindowsHookEx(hook);
}

TEST_F(CaptionGui, RightClickOnTitleBandRenamesThePage) {
  Start();
  const RECT note = WindowRect();
  // The cases build on one another: a cancelled name leaves "Title A", an accepted one replaces
  // it, and an empty name is accepted as well.
  struct Case {
    const char* typed;
    int command;
    const char* titleAfter;
  } cases[] = {
      {"Renamed", IDCANCEL, "Title A"},
      {"Renamed", IDOK, "Renamed"},
      {"", IDOK, ""},
  };
  std::string shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleAfter);
    // On the left arrow: the whole band counts for the right button, arrows included.
    const bool opened = ClickWithDialog(WM_NCRBUTTONDOWN, 35, 12, [&](HWND dialog) {
      // Read before the new name is typed, so it holds the title the editor opened with. The check
      // after the loop sees the third round's value, "Renamed", left by the second.
      shown = ControlText(dialog, IDE_PAGE_NAME);
      RECT rect;
      GetWindowRect(dialog, &rect);
      EXPECT_EQ(rect.left, note.left + 43);
      EXPECT_EQ(rect.top, note.top + 3);
      EXPECT_EQ(rect.right - rect.left, 64);
      EXPECT_EQ(rect.bottom - rect.top, 18);
      EXPECT_EQ(slot_->pageDialog, dialog);
      SetDlgItemTextA(dialog, IDE_PAGE_NAME, c.typed);
      PostMessageA(dialog, WM_COMMAND, c.command, 0);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(slot_->currentPage, 0);
    EXPECT_STREQ(slot_->pageTitles[0], c.titleAfter);
    EXPECT_EQ(slot_->pageDialog, (HWND)NULL);
  }
  EXPECT_EQ(shown, "Renamed");
}

// A page dialog left open while its note hides would float alone on the desktop and act on
// a note the user cannot see; the bound ends such a dialog by force and says so.
HWND gLeftOpen = NULL;
bool gLeftOpenEnded = false;
// Fires once, since it kills its own timer first. A dialog that has already ended is left alone
// and the flag stays false, so the flag is true only when the dialog had to be forced.
void CALLBACK EndLeftOpenDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(NULL, timer);
  if (IsWindow(gLeftOpen) && IsWindowVisible(gLeftOpen)) {
    gLeftOpenEnded = true;
    EndDialog(gLeftOpen, 0);
  }
}

TEST_F(CaptionGui, HidingTheNoteCancelsItsOpenPageDialogAsEscWould) {
  Start();
  struct Case {
    const char* name;
    UINT button;
    void (*edit)(HWND dialog);   // what the user does in the dialog before the note hides
  } cases[] = {
      {"page list, another page previewed", WM_NCLBUTTONDOWN,
       [](HWND dialog) {
         HWND list = GetDlgItem(dialog, IDC_PAGE_LIST);
         SendMessageA(list, CB_SETCURSEL, 7, 0);
         SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list));
       }},
      {"page-name editor, a name typed", WM_NCRBUTTONDOWN,
       [](HWND dialog) { SetDlgItemTextA(dialog, IDE_PAGE_NAME, "typed name"); }},
  };
  // Two ways for a note to hide: the Close command, and a confirmed colour choice, which closes
  // the notes from inside another dialog.
  const UINT hideCommands[] = {IDM_CLOSE, IDM_BACK_COLOUR};
  for (const Case& c : cases) {
    for (UINT hide : hideCommands) {
      SCOPED_TRACE(std::string(c.name) + (hide == IDM_CLOSE ? ", Close" : ", colour confirmed"));
      // The round before left the note hidden, so it is opened again first.
      SendMessageA(window_, WM_COMMAND, IDM_OPEN, 0);
      PumpPending();
      ASSERT_TRUE(IsWindowVisible(window_));
      HWND dialog = NULL;
      gLeftOpenEnded = false;
      const bool opened = ClickWithDialog(c.button, 74, 10, [&](HWND open) {
        dialog = open;
        c.edit(open);
        if (hide == IDM_BACK_COLOUR) {
          // The colour chooser, answered as confirmed, closes every note.
          OnNextDialog([](HWND chooser) { PostMessageA(chooser, WM_COMMAND, IDOK, 0); },
                       "#32770", open);
        }
        // The tray menu's command reaches the note while the dialog runs.
        PostMessageA(window_, WM_COMMAND, hide, 0);
        gLeftOpen = open;
        SetTimer(NULL, 0, 3000, EndLeftOpenDialog);
      });
      ASSERT_TRUE(opened);
      // Withdraws the colour chooser's watch in case that dialog never came, so it cannot answer a
      // dialog of the next round.
      CancelDialogWatch();
      EXPECT_FALSE(gLeftOpenEnded) << "the dialog stayed open while its note hid";
      EXPECT_FALSE(IsWindowVisible(window_));
      EXPECT_NE(GetActiveWindow(), window_) << "the hidden note took the activation";
      EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
      EXPECT_EQ(slot_->pageDialog, (HWND)NULL);
      EXPECT_FALSE(slot_->isPreviewing);
      // The same state as after Esc: page 7 was previewed but not chosen, and the typed name was
      // not taken over.
      EXPECT_EQ(slot_->currentPage, 0);
      EXPECT_EQ(EditorText(window_), PageText(0));
      EXPECT_EQ(StoredText(0), PageText(0));
      EXPECT_STREQ(slot_->pageTitles[0], PageTitle(0).c_str());
    }
  }
}

TEST_F(CaptionGui, PageNameKeepsAtMost79Characters) {
  Start();
  const std::string longTitle(120, 'x');
  ASSERT_TRUE(ClickWithDialog(WM_NCRBUTTONDOWN, 74, 10, [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDE_PAGE_NAME, longTitle.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }));
  // Of the 120 characters the first kTitleSize - 1 remain, leaving room for the terminating zero.
  // The title of page 1 is checked next because an overlong name must not run on into it.
  EXPECT_EQ(std::string(slot_->pageTitles[0]), longTitle.substr(0, kTitleSize - 1));
  EXPECT_STREQ(slot_->pageTitles[1], "Title B");
}

TEST_F(CaptionGui, RightButtonOutsideBandOrNarrowWindowGoesToSystem) {
  Start();
  // At x 150 the click is right of the title band. The second click uses a point that does open
  // the editor at width 200, so there only the width of 149 can be the reason that nothing opens.
  EXPECT_FALSE(ClickWithDialog(WM_NCRBUTTONDOWN, 150, 10, [](HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
  Resize(149);
  EXPECT_FALSE(ClickWithDialog(WM_NCRBUTTONDOWN, 74, 10, [](HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
}

TEST_F(CaptionGui, RightButtonReleaseSwallowedOverTheTitleBand) {
  Start();
  // The releases below carry HTCAPTION, unlike other clicks here. With that code the system's
  // handler would go on to its menu messages, so their absence from the record shows that the note
  // kept the release to itself.
  SentRecorder recorder(window_);
  EXPECT_EQ(Click(WM_NCRBUTTONUP, 74, 10, HTCAPTION), 0);
  EXPECT_EQ(Click(WM_NCRBUTTONUP, 35, 12, HTCAPTION), 0);
  EXPECT_EQ(Click(WM_NCRBUTTONUP, 120, 20, HTCAPTION), 0);
  EXPECT_EQ(recorder.Count(WM_CONTEXTMENU), 0);
  EXPECT_EQ(recorder.Count(WM_SYSCOMMAND), 0);
}

// Takes the posted commands out of the queue, so they are counted and never carried out. Other
// WM_COMMAND messages are removed as well but not counted.
int TakeRepaintCommands(HWND window) {
  int count = 0;
  MSG msg;
  while (PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    count += msg.wParam == IDM_CAPTION_REPAINT ? 1 : 0;
  }
  return count;
}

TEST_F(CaptionGui, ToolWindowHitTestsPostTheButtonRepaint) {
  Start("ToolWindow=1\r\n");
  ASSERT_TRUE(gRunFlags.toolWindow);
  ASSERT_TRUE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // Runs whatever start-up and the showing of the window have posted, so that the counts below
  // start from an empty queue.
  PumpPending();
  // Zero differs from the code of the first step, so that step counts as a change and posts.
  gLastHitTest = 0;
  const RECT rect = WindowRect();
  auto hitTest = [&](int x, int y) {
    return SendMessageA(window_, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
  };
  // A repaint is posted when the code differs from the last one, and on the sizing border each
  // time. So the second HTCLIENT posts nothing while the second HTLEFT posts again. The steps
  // depend on their order.
  struct Step {
    int x, y;
    LRESULT code;
    int posted;
  } steps[] = {
      {100, 100, HTCLIENT, 1},   // changed from the start value
      {100, 120, HTCLIENT, 0},   // same code again
      {150, 8, HTCAPTION, 1},    // caption
      {150, 9, HTCAPTION, 0},
      {1, 100, HTLEFT, 1},       // the sizing border posts on every hit test
      {1, 101, HTLEFT, 1},
      {100, 100, HTCLIENT, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    EXPECT_EQ(hitTest(s.x, s.y), s.code);
    EXPECT_EQ(gLastHitTest, s.code);
    EXPECT_EQ(TakeRepaintCommands(window_), s.posted);
  }
}

TEST_F(CaptionGui, ButtonRepaintCommandPaintsOnlyTheStripsRoundTheCloseButton) {
  Start("ToolWindow=1\r\n");
  const COLORREF captionColour = gColours.scheme.captionColour;
  ASSERT_EQ(gCaptionLayout.captionButtonWidth, 15)
      << "the points assume Wine's small caption buttons";
  ASSERT_EQ(gCaptionLayout.captionHeight, 16);
  HDC dc = GetWindowDC(window_);
  // Blackens x 150 to 197 and y 2 to 18, as FillRect leaves out the right and bottom edges. After
  // the command, caption colour marks what was repainted and remaining black marks what was left
  // alone.
  const RECT dirty = {150, 2, 198, 19};
  FillRect(dc, &dirty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window_, dc);
  SendMessageA(window_, WM_COMMAND, IDM_CAPTION_REPAINT, 0);
  const COLORREF black = RGB(0, 0, 0);
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {
      {179, 10, captionColour}, {180, 10, captionColour},   // left of the button
      {195, 10, captionColour}, {197, 18, captionColour},   // right of it
      {185, 3, captionColour},  {185, 18, captionColour},   // above and below
      {178, 10, black},         {160, 10, black},           // the band is not repainted
      {185, 10, black},                                     // nor the button itself
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
}

TEST_F(CaptionGui, NormalStyleHitTestsPostNothing) {
  Start();
  gLastHitTest = 0;
  const RECT rect = WindowRect();
  // The same kinds of point as in the tool-window test, with the border twice. There they post,
  // but here the queue stays empty and the last hit code is not even recorded.
  for (POINT p : {POINT{100, 100}, POINT{150, 8}, POINT{1, 100}, POINT{1, 100}}) {
    SendMessageA(window_, WM_NCHITTEST, 0, MAKELPARAM(rect.left + p.x, rect.top + p.y));
  }
  EXPECT_EQ(TakeRepaintCommands(window_), 0);
  EXPECT_EQ(gLastHitTest, 0);
}

TEST_F(CaptionGui, PaintedCaptionPixels) {
  Start();
  const COLORREF noteColour = gColours.scheme.noteColour;
  const COLORREF captionColour = gColours.scheme.captionColour;
  const COLORREF shadowColour = gColours.scheme.shadowColour;
  Repaint();
  const COLORREF yellow = RGB(255, 255, 0);
  // Points are counted from the window's corner. The colours come from the scheme in force, apart
  // from the marker, which is plain yellow.
  struct Probe {
    int x, y;
    COLORREF colour;
  } wide[] = {
      {10, 10, yellow},            // marker square (8, 8, 16, 16)
      {8, 8, yellow},
      {15, 15, yellow},
      {30, 11, shadowColour},      // left arrow's tip, outline only
      {33, 12, noteColour},        // left triangle body
      {40, 4, shadowColour},       // left block outline
      {38, 10, noteColour},        // left block body
      {119, 12, shadowColour},     // right arrow's tip
      {116, 12, noteColour},
      {109, 19, shadowColour},
      {20, 12, captionColour},     // band between marker and arrow
      {150, 12, captionColour},    // band right of the title
      {0, 100, captionColour},     // frame line
      {199, 100, captionColour},
      {100, 199, captionColour},
  };
  for (const Probe& p : wide) {
    EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
  }
  // At this width the marker and the frame stay, but the arrow points that had shadow or note
  // colour before must now show the bare caption.
  Resize(149);
  Repaint();
  const Probe narrow[] = {
      {10, 10, yellow},         {33, 12, captionColour}, {30, 11, captionColour},
      {116, 12, captionColour}, {74, 12, captionColour}, {0, 100, captionColour},
  };
  for (const Probe& p : narrow) {
    EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "narrow at " << p.x << "," << p.y;
  }
}

TEST_F(CaptionGui, NoCustomPaintDuringShutdown) {
  Start();
  gRunFlags.shuttingDown = 1;
  Repaint();
  // Read while the flag is still set; the flag is cleared before the comparison. The second
  // repaint then brings the caption colour back, so the flag alone made the difference.
  const COLORREF band = Pixel(150, 12);
  gRunFlags.shuttingDown = 0;
  EXPECT_NE(band, gColours.scheme.captionColour);
  Repaint();
  EXPECT_EQ(Pixel(150, 12), gColours.scheme.captionColour);
}

TEST_F(CaptionGui, WindowOfNoSlotKeepsTheSystemCaption) {
  Start();
  // Same class and procedure as the main note, but no slot knows the window.
  HWND stranger = CreateWindowExA(0, kSlotIdentities[kMainSlot].className, "stranger",
                                  WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 400, 80,
                                  200, 200, NULL, NULL, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(stranger, (HWND)NULL);
  RedrawWindow(stranger, NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  PumpPending();
  HDC dc = GetWindowDC(stranger);
  const COLORREF band = GetPixel(dc, 150, 12);
  ReleaseDC(stranger, dc);
  EXPECT_NE(band, gColours.scheme.captionColour);
  RECT rect;
  GetWindowRect(stranger, &rect);
  // On a note this point is the right arrow. Here the click must not step the main note, although
  // both windows share one window procedure.
  SendMessageA(stranger, WM_NCLBUTTONDOWN, HTNOWHERE, MAKELPARAM(rect.left + 115, rect.top + 12));
  EXPECT_EQ(slot_->currentPage, 0);
  EXPECT_EQ(EditorText(window_), PageText(0));
  // Its destruction must not be taken for the main note's (which would end the run).
  gRunFlags.shuttingDown = 1;
  DestroyWindow(stranger);
  // Cleared again before the fixture ends the application, so that the main note's own destruction
  // is treated as usual.
  gRunFlags.shuttingDown = 0;
}

TEST_F(CaptionGui, ClickIntoEditorSendsButtonAtWindowCornerPoint) {
  Start();
  // A known position for the expected point: the window now spans (100, 50) to (300, 250).
  SetWindowPos(window_, NULL, 100, 50, 200, 200, SWP_NOZORDER);
  PumpPending();
  HWND editor = GetDlgItem(window_, IDE_NOTE_EDITOR);
  SentRecorder recorder(editor);
  ClickIntoEditor(window_);
  std::vector<SentMessage> buttons;
  // The editor is also sent other messages, such as those for the focus, so only the button
  // messages are kept, in the order they came.
  for (const SentMessage& m : gSent) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) {
      buttons.push_back(m);
    }
  }
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].message, (UINT)WM_LBUTTONDOWN);
  EXPECT_EQ(buttons[1].message, (UINT)WM_LBUTTONUP);
  for (const SentMessage& m : buttons) {
    EXPECT_EQ(m.wParam, 0u);
    // The point lies 10 left of and 20 above the window's bottom right corner: 300 - 10 = 290 and
    // 250 - 20 = 230. It is in screen coordinates, not relative to the editor.
    EXPECT_EQ(m.lParam, MAKELPARAM(290, 230));
  }
  EXPECT_EQ(GetFocus(), editor);
}

}  // namespace
