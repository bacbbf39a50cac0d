// The memory monitor, About and Help as the user meets them: opened modally, inspected while
// they run, closed by every way the user has.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialogs.h"
#include "dialogs/kilobytes.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

// Opens the program's modal dialogs directly, without running the whole application, and checks
// them from inside their own message loops. RunDialog carries the tests: it registers a callback
// for the next dialog, calls the blocking open function, and in the callback first inspects the
// dialog and then gives it the input that should close it. A guard timer, shared with RunDialog
// through three globals, ends a dialog that ignores that input. The memory monitor tests also move
// the global baseline and peak to imitate memory use, so their fixture clears both first.
const DWORD kCloseBoundMs = 3000;
const UINT_PTR kGuardTimerId = 0;   // a thread timer gets its own id

// An item that is missing or empty gives an empty string, and text beyond 1023 characters is cut
// off.
std::string ItemText(HWND dialog, int item) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, item, text, sizeof(text));
  return text;
}

// " 1 234 kb" -> 1234; "-56 kb" -> -56.
long ParseKilobytes(const std::string& text) {
  // Dropping all but digits and minus signs removes the group spaces and the unit: \" 512 000 kb\"
  // becomes \"512000\". Text without a digit gives 0.
  std::string digits;
  for (char c : text) {
    if (c == '-' || (c >= '0' && c <= '9')) {
      digits.push_back(c);
    }
  }
  return strtol(digits.c_str(), NULL, 10);
}

std::string Kilobytes(int32_t count) {
  // Uses the program's own formatter, so expected texts follow its grouping and unit.
  char text[kKilobytesTextSize];
  FormatKilobytes(count, text, sizeof(text));
  return text;
}

// ---- running a modal dialog under test ------------------------------------------------------

HWND gGuardedDialog = NULL;
// Set only when the guard had to end the dialog; RunDialog then returns false.
bool gGuardFired = false;
// Zero means that no guard is running, so RunDialog knows whether there is a timer left to stop.
UINT_PTR gGuardTimer = 0;

// Has no window of its own: the modal loop of the dialog under test dispatches it. A timer repeats
// until killed, so the tick stops it first, and it leaves a dialog that is already gone alone.
void CALLBACK GuardTick(HWND, UINT, UINT_PTR, DWORD) {
  KillTimer(NULL, gGuardTimer);
  gGuardTimer = 0;
  if (IsWindow(gGuardedDialog)) {
    gGuardFired = true;
    EndDialog(gGuardedDialog, 0);
  }
}

// Runs `open` (which shows a modal dialog and returns when it has ended). When the dialog
// shows, `inspect` looks at it and `close` gives it the input that should end it. Returns
// false when the dialog did not end by itself within the bound (it is then ended by force).
bool RunDialog(const std::function<void()>& open, const std::function<void(HWND)>& inspect,
               const std::function<void(HWND)>& close) {
  bool shown = false;
  gGuardFired = false;
  // The callback runs while open() is still blocked below, and it holds references to this
  // function's locals and parameters. The watch must therefore be cancelled before returning, or a
  // later dialog could call into a dead frame.
  OnNextDialog([&](HWND dialog) {
    shown = true;
    gGuardedDialog = dialog;
    inspect(dialog);
    // Started after the inspection, so the 3000 ms bound covers closing only; an inspection that
    // pumps messages for a while is not cut short.
    gGuardTimer = SetTimer(NULL, kGuardTimerId, kCloseBoundMs, GuardTick);
    close(dialog);
  });
  open();
  CancelDialogWatch();
  // A dialog that closed in time leaves the guard running. It is stopped here so that it cannot
  // fire during a later dialog.
  if (gGuardTimer != 0) {
    KillTimer(NULL, gGuardTimer);
    gGuardTimer = 0;
  }
  gGuardedDialog = NULL;
  EXPECT_TRUE(shown) << "the dialog never showed";
  return shown && !gGuardFired;
}

// Posts to the focused control, as real typing would. The keys must go through the queue because a
// dialog loop translates Enter and Esc only in messages it retrieves itself. An lParam of 1 is a
// single press; 0xC0000001 adds the two top bits that mark a release of a key that was down.
void PostKey(UINT key) {
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

struct CloseWay {
  const char* name;
  std::function<void(HWND)> close;
};

// The order matters: the memory monitor test picks entries 1 to 3 by index. Each way only posts
// its input, so it returns before the dialog has ended.
const CloseWay kCloseWays[] = {
    {"OK button", [](HWND d) { PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }},
    {"Enter", [](HWND) { PostKey(VK_RETURN); }},
    {"Esc", [](HWND) { PostKey(VK_ESCAPE); }},
    {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

// The dialogs are opened here without an AppRun, so the fixture points gInstance at the test
// executable itself and puts the former value back afterwards. Each test gets a fresh visible
// owner window, which lets it check ownership and modality.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    savedInstance_ = gInstance;
    gInstance = GetModuleHandleA(NULL);
    // A note-like owner well away from the screen's centre.
    owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 700, 520,
                             200, 150, NULL, NULL, gInstance, NULL);
    ASSERT_TRUE(owner_ != NULL);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    gInstance = savedInstance_;
    PumpPending();
  }
  HWND owner_ = NULL;
  HINSTANCE savedInstance_ = NULL;
};

// ---- About and Help ------------------------------------------------------------------------

void ExpectCentredOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Both halves are rounded down separately, and the expectation must do the same. On a screen
  // 1024 wide, a dialog of 301 belongs at 512 - 150 = 362, whereas (1024 - 301) / 2 would give
  // 361.
  EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2);
  EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2);
}

struct InfoDialog {
  const char* caption;
  void (*open)(HWND owner);
};

const InfoDialog kInfoDialogs[] = {
    {"About Noterra", OpenAboutDialog},
    {"Help on Noterra", OpenHelpDialog},
};

TEST_F(DialogTest, AboutAndHelpOpenCentredOverTheirOwnerAndCloseEveryWay) {
  for (const InfoDialog& info : kInfoDialogs) {
    for (const CloseWay& way : kCloseWays) {
      SCOPED_TRACE(std::string(info.caption) + ", closed by " + way.name);
      const bool closed = RunDialog(
          [&] { info.open(owner_); },
          [&](HWND dialog) {
            char caption[64] = "";
            GetWindowTextA(dialog, caption, sizeof(caption));
            EXPECT_STREQ(caption, info.caption);
            ExpectCentredOnScreen(dialog);
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner_);
            EXPECT_FALSE(IsWindowEnabled(owner_));   // modal to its note only
          },
          way.close);
      EXPECT_TRUE(closed);
      // A modal dialog disables its owner while it runs; an owner left disabled would be a note
      // the user can no longer click.
      EXPECT_TRUE(IsWindowEnabled(owner_));
    }
  }
}

TEST_F(DialogTest, AboutShowsItsPicture) {
  RunDialog([&] { OpenAboutDialog(owner_); },
            [](HWND dialog) {
              HWND picture = GetDlgItem(dialog, IDI_ABOUT_PICTURE);
              // The static control returns its icon handle, which is zero when no icon was loaded.
              EXPECT_TRUE(SendMessageA(picture, STM_GETICON, 0, 0) != 0);
              EXPECT_EQ(ItemText(dialog, IDG_ABOUT_EMAIL), "Email");
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

// Every text a dialog shows in its labels and buttons, in the dialog's own order (a
// picture's window text names its icon, which the user never reads).
std::vector<std::string> ShownLabels(HWND dialog) {
  std::vector<std::string> labels;
  // Walks the children from first to next sibling, so the labels come out in the order the tests
  // list them.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char className[32] = "";
    GetClassNameA(child, className, sizeof(className));
    // The static type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. Testing for SS_ICON (3) with a plain AND would also match centred text (1)
    // and right-aligned text (2).
    const bool picture = lstrcmpiA(className, "Static") == 0 &&
                         (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    // Edit fields hold values, not labels, and are checked through ItemText.
    if (lstrcmpiA(className, "Edit") == 0 || picture || !IsWindowVisible(child)) {
      continue;
    }
    char text[256] = "";
    GetWindowTextA(child, text, sizeof(text));
    if (text[0] != '\0') {
      labels.push_back(text);
    }
  }
  return labels;
}

TEST_F(DialogTest, AboutShowsTheNameVersionAndWaysToReachUs) {
  const std::vector<std::string> expected = {
      "OK",
      "Noterra !  Version 1.60",
      "(c) 2026 Noterra developers",
      "Mail: noterra@example.org",
      "Support: help@noterra.example.org\nNews: news@noterra.example.org",
      "Email",
      "Home page: https://noterra.example.org/",
  };
  RunDialog([&] { OpenAboutDialog(owner_); },
            [&](HWND dialog) { EXPECT_EQ(ShownLabels(dialog), expected); },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

const char kHelpText[] =
    "Function keys :\r\n\r\n   Ctrl+A \t\t: Select All\r\n   ESC\t\t: Close the Window\r\n"
    "            \t\t  and save changes\r\n   Alt+F4 or Alt+X\t: Exit Noterra\r\n"
    "   F1\t\t: Help\r\n   F2\t\t: Save on the fly\r\n";

// Gives an empty string when the clipboard cannot be opened or holds no text. The data belongs to
// the clipboard, so it is copied while locked, then unlocked but not freed.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(NULL)) {
    return text;
  }
  HANDLE data = GetClipboardData(CF_TEXT);
  const char* bytes = data != NULL ? static_cast<const char*>(GlobalLock(data)) : NULL;
  if (bytes != NULL) {
    text = bytes;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST_F(DialogTest, HelpTextIsExactReadOnlyAndCanBeCopied) {
  RunDialog([&] { OpenHelpDialog(owner_); },
            [](HWND dialog) {
              HWND text = GetDlgItem(dialog, IDE_HELP_TEXT);
              EXPECT_EQ(ItemText(dialog, IDE_HELP_TEXT), kHelpText);
              SetFocus(text);
              // Typing, deleting and pasting are each tried directly on the control, and the text
              // must survive all three.
              SendMessageA(text, WM_CHAR, 'x', 1);
              SendMessageA(text, WM_KEYDOWN, VK_DELETE, 1);
              SendMessageA(text, WM_PASTE, 0, 0);
              EXPECT_EQ(ItemText(dialog, IDE_HELP_TEXT), kHelpText);
              // Emptied first, so that help text left there by an earlier copy cannot satisfy the
              // check.
              if (OpenClipboard(NULL)) {
                EmptyClipboard();
                CloseClipboard();
              }
              // The range from 0 to -1 selects the whole text, so the copy must match it to the
              // last line end.
              SendMessageA(text, EM_SETSEL, 0, -1);
              SendMessageA(text, WM_COPY, 0, 0);
              EXPECT_EQ(ClipboardText(), kHelpText);
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
}

TEST_F(DialogTest, HelpClosesByKeysWhileTheTextHasTheFocus) {
  const UINT keys[] = {VK_ESCAPE, VK_RETURN};
  for (UINT key : keys) {
    SCOPED_TRACE(key == VK_ESCAPE ? "Esc" : "Enter");
    // The focus is moved during the inspection because PostKey looks up the focused window only
    // when the closing step runs.
    EXPECT_TRUE(RunDialog([&] { OpenHelpDialog(owner_); },
                          [](HWND dialog) { SetFocus(GetDlgItem(dialog, IDE_HELP_TEXT)); },
                          [key](HWND) { PostKey(key); }));
  }
}

// ---- memory monitor -------------------------------------------------------------------------

MEMORYSTATUS MemoryStatus() {
  MEMORYSTATUS status;
  ZeroMemory(&status, sizeof(status));
  status.dwLength = sizeof(status);
  GlobalMemoryStatus(&status);
  return status;
}

const uint32_t kMiB = 1024 * 1024;

// The baseline and peak are globals that outlive a dialog, so each test starts with both at zero.
// An opening that finds a zero baseline takes a new one, while a nonzero baseline is kept.
class MemoryMonitorTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gMemBaseline = 0;
    gMemPeak = 0;
  }
};

TEST_F(MemoryMonitorTest, OpensTopmostWithoutOwnerAndShowsNoUseYet) {
  RunDialog(OpenMemoryMonitor,
            [](HWND dialog) {
              EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
              EXPECT_TRUE(GetWindow(dialog, GW_OWNER) == NULL);
              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDE_MEM_FREE_PHYS));
              EXPECT_EQ(ItemText(dialog, IDE_MEM_USED), " 0 kb");
              EXPECT_EQ(ItemText(dialog, IDE_MEM_PEAK), " 0 kb");
              const MEMORYSTATUS status = MemoryStatus();
              // The shift by 10 turns bytes into whole kilobytes, rounding down.
              EXPECT_EQ(ItemText(dialog, IDE_MEM_TOTAL_PHYS),
                        Kilobytes(static_cast<int32_t>(status.dwTotalPhys >> 10)));
              EXPECT_EQ(ItemText(dialog, IDE_MEM_TOTAL_PAGE),
                        Kilobytes(static_cast<int32_t>(status.dwTotalPageFile >> 10)));
              // Free memory can change between two readings, so these fields are checked only for
              // being above zero, unlike the totals.
              EXPECT_GT(ParseKilobytes(ItemText(dialog, IDE_MEM_FREE_PHYS)), 0);
              EXPECT_GT(ParseKilobytes(ItemText(dialog, IDE_MEM_FREE_PAGE)), 0);
              EXPECT_NE(gMemBaseline, 0u);
              char caption[64] = "";
              GetWindowTextA(dialog, caption, sizeof(caption));
              EXPECT_STREQ(caption, "Memory Available");
              const std::vector<std::string> labels = {"/", "/", "Used:"};
              EXPECT_EQ(ShownLabels(dialog), labels);
              // Free amounts and the use stand right-aligned against the "/" and the totals
              // and the peak left-aligned after it; none of them can be typed into.
              const struct {
                int id;
                bool right;
              } fields[] = {{IDE_MEM_FREE_PHYS, true},   {IDE_MEM_FREE_PAGE, true},
                            {IDE_MEM_USED, true},        {IDE_MEM_TOTAL_PHYS, false},
                            {IDE_MEM_TOTAL_PAGE, false}, {IDE_MEM_PEAK, false}};
              for (const auto& field : fields) {
                SCOPED_TRACE(field.id);
                const LONG style = GetWindowLongA(GetDlgItem(dialog, field.id), GWL_STYLE);
                EXPECT_TRUE(style & ES_READONLY);
                EXPECT_EQ((style & ES_RIGHT) != 0, field.right);
              }
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

TEST_F(MemoryMonitorTest, ClosesByEscEnterAndCloseBoxAndStopsItsTimer) {
  // The OK button is left out because this dialog has none: its only labelled button is \"Used:\".
  const CloseWay ways[] = {kCloseWays[1], kCloseWays[2], kCloseWays[3]};
  for (const CloseWay& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_TRUE(RunDialog(OpenMemoryMonitor, [](HWND) {}, way.close));
  }
  bool timerLeft = true;
  RunDialog(OpenMemoryMonitor, [](HWND) {},
            [&](HWND dialog) {
              // Sent, not posted, so the dialog's handler has finished when the next line runs.
              // KillTimer succeeds only if the timer still exists, which makes it the probe here.
              SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
              // The window lives until the modal loop ends; its timer must be gone already.
              timerLeft = KillTimer(dialog, MEMORY_TIMER_ID) != FALSE;
            });
  EXPECT_FALSE(timerLeft);
}

TEST_F(MemoryMonitorTest, RefreshesEverySecond) {
  RunDialog(OpenMemoryMonitor,
            [](HWND dialog) {
              // The marker is text the formatter cannot produce, so its disappearance proves that
              // a refresh rewrote the field. One field from each group is marked: the use and a
              // total.
              SetDlgItemTextA(dialog, IDE_MEM_USED, "stale");
              SetDlgItemTextA(dialog, IDE_MEM_TOTAL_PHYS, "stale");
              EXPECT_TRUE(PumpMessagesUntil(
                  [&] {
                    return ItemText(dialog, IDE_MEM_USED) != "stale" &&
                           ItemText(dialog, IDE_MEM_TOTAL_PHYS) != "stale";
                  },
                  kCloseBoundMs));
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

TEST_F(MemoryMonitorTest, UsedTakesANewBaselineAndClearsThePeak) {
  // In kilobytes, 64 MiB is 65536.
  const long kPretendUseKb = 64 * 1024;
  RunDialog(OpenMemoryMonitor,
            [&](HWND dialog) {
              // As if 64 MiB had been taken since the baseline.
              gMemBaseline += 64 * kMiB;
              // Raising the baseline looks like lost free memory, but the field changes only at
              // the next refresh. Waiting for more than half, 32768 kb, tells the new figure from
              // the small one shown at opening.
              ASSERT_TRUE(PumpMessagesUntil(
                  [&] { return ParseKilobytes(ItemText(dialog, IDE_MEM_USED)) > kPretendUseKb / 2; },
                  kCloseBoundMs));
              // Allows 4096 kb either way, since other programs take and free memory during the
              // test.
              EXPECT_NEAR(ParseKilobytes(ItemText(dialog, IDE_MEM_USED)), kPretendUseKb, 4096);
              EXPECT_GE(ParseKilobytes(ItemText(dialog, IDE_MEM_PEAK)),
                        ParseKilobytes(ItemText(dialog, IDE_MEM_USED)));
              // The click is sent, so the button's handler has run before the fields are read and
              // no pumping is needed.
              SendMessageA(GetDlgItem(dialog, IDB_MEM_USED), BM_CLICK, 0, 0);
              EXPECT_EQ(ItemText(dialog, IDE_MEM_USED), " 0 kb");
              EXPECT_EQ(ItemText(dialog, IDE_MEM_PEAK), " 0 kb");
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

TEST_F(MemoryMonitorTest, EnterOnUsedTakesABaselineInsteadOfClosing) {
  RunDialog(OpenMemoryMonitor,
            [&](HWND dialog) {
              gMemBaseline += 64 * kMiB;
              gMemPeak = 64 * kMiB;
              // PostKey aims at the focused window, so the button needs the focus first; a dialog
              // then lets Enter press the focused push button.
              SetFocus(GetDlgItem(dialog, IDB_MEM_USED));
              PostKey(VK_RETURN);
              EXPECT_TRUE(PumpMessagesUntil(
                  [&] { return ItemText(dialog, IDE_MEM_PEAK) == " 0 kb"; }, kCloseBoundMs));
              EXPECT_TRUE(IsWindowVisible(dialog));
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

TEST_F(MemoryMonitorTest, BaselineAndPeakOutliveTheDialog) {
  // This first opening only serves to take a baseline, which the second opening must find and
  // keep.
  RunDialog(OpenMemoryMonitor, [](HWND) {},
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  ASSERT_NE(gMemBaseline, 0u);
  // Between the two openings the baseline moves as if 100 MiB had been taken meanwhile, and
  // a large peak was seen.
  gMemBaseline += 100 * kMiB;
  // Copied after the shift, so the check inside the dialog fails if opening it takes a new
  // baseline.
  const uint32_t baseline = gMemBaseline;
  // 500 MiB is 512000 kb, well above the pretended use of 102400 kb, so a refresh has no reason to
  // raise the peak and its text can be checked exactly.
  gMemPeak = 500 * kMiB;
  RunDialog(OpenMemoryMonitor,
            [&](HWND dialog) {
              EXPECT_EQ(gMemBaseline, baseline);
              EXPECT_NEAR(ParseKilobytes(ItemText(dialog, IDE_MEM_USED)), 100 * 1024, 4096);
              EXPECT_EQ(ItemText(dialog, IDE_MEM_PEAK), " 512 000 kb");
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}


// The widest figure each field can be given: a 32-bit byte count shifted to kilobytes for the
// four memory fields, a signed 32-bit difference divided by 1024 for the use and its peak.
struct FieldExtreme {
  int item;
  int32_t kilobytes;
};
// The unsigned limit shifted by 10 gives 4194303 kb; the signed limits divided by 1024 give
// -2097152 and 2097151. The use is listed with both signs because it can fall below zero, where
// the minus sign takes room too.
const FieldExtreme kFieldExtremes[] = {
    {IDE_MEM_FREE_PHYS, static_cast<int32_t>(UINT32_MAX >> 10)},
    {IDE_MEM_FREE_PAGE, static_cast<int32_t>(UINT32_MAX >> 10)},
    {IDE_MEM_TOTAL_PHYS, static_cast<int32_t>(UINT32_MAX >> 10)},
    {IDE_MEM_TOTAL_PAGE, static_cast<int32_t>(UINT32_MAX >> 10)},
    {IDE_MEM_USED, INT32_MIN / 1024},
    {IDE_MEM_USED, INT32_MAX / 1024},
    {IDE_MEM_PEAK, INT32_MAX / 1024},
};

TEST_F(MemoryMonitorTest, EveryFieldHoldsItsWidestFigureWhole) {
  RunDialog(OpenMemoryMonitor,
            [](HWND dialog) {
              for (const FieldExtreme& extreme : kFieldExtremes) {
                const std::string text = Kilobytes(extreme.kilobytes);
                SCOPED_TRACE(text);
                HWND field = GetDlgItem(dialog, extreme.item);
                // The edit control draws inside its formatting rectangle, which leaves out
                // the border and the margins.
                RECT room = {0, 0, 0, 0};
                SendMessageA(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
                HDC dc = GetDC(field);
                // A fresh device context carries the system font, so the field's own font is
                // selected before measuring; otherwise the width would belong to other letters.
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(
                                                   SendMessageA(field, WM_GETFONT, 0, 0)));
                SIZE extent = {0, 0};
                GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
                // The former font goes back before the context is released, and the field's font
                // is not deleted because the control still draws with it.
                SelectObject(dc, old);
                ReleaseDC(field, dc);
                EXPECT_LE(extent.cx, room.right - room.left) << "field " << extreme.item;
              }
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
}

}  // namespace
