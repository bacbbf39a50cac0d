// How page texts reach a note's editor on real note windows: every way in carries a page of
// any length the store takes whole; an editor that did not take a page whole leaves it
// read-only and never saved back; the "page full" notice waits until its paste is over.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "platform/local_date.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"
#include "tests/local_date_support.h"
#include "tests/support/side_file_codec.h"

namespace {

const int kStartPage = 0;
const int kNextPage = 1;      // one step right of the start page
const int kChosenPage = 2;    // previewed and picked in the chooser
const int kReminderPage = 3;  // brought up by the day's reminder
const char kShortPage[] = "a short first page";
const char kDueTag[] = "@22/12/126 ";
const char kFiredTag[] = "#22/12/126 ";

// The caption of a 200-pixel note: its right arrow and its title, in window pixels.
const int kRightArrowX = 115, kRightArrowY = 12;
const int kTitleX = 74, kTitleY = 10;

// The longest page the store takes, counted in edit form.
const size_t kLongestPage = kMaximumPageSize - kPageSizeSlack - 1;

// A page of exactly `length` characters in edit form: numbered lines of 100 characters, so
// that a page cut, shifted or doubled anywhere reads back different. It ends in letters, so
// editing its last character leaves its line ends as they are.
std::string EditFormPage(size_t length, const std::string& head = "") {
  std::string text = head;
  text.reserve(length + 100);
  for (int line = 0; text.size() < length; ++line) {
    char number[16];
    snprintf(number, sizeof number, "%07d ", line);
    text += number;
    text.append(90, static_cast<char>('a' + line % 26));
    text += "\r\n";
  }
  text.resize(length);
  for (size_t i = length >= 2 ? length - 2 : 0; i < length; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      text[i] = 'z';
    }
  }
  return text;
}

std::string StoredPage(const std::string& edit) {
  std::string stored;
  stored.reserve(edit.size());
  for (size_t i = 0; i < edit.size(); ++i) {
    if (edit[i] == '\r') {
      stored += static_cast<char>(kLineEndMark);
    } else if (edit[i] != '\n') {
      stored += edit[i];
    }
  }
  return stored;
}

// The pair's value in the side file as it stands; "<missing>" when it holds none.
std::string StoredValue(const std::string& settingsName, const std::string& key) {
  bool wellFormed = false;
  const side_file::Pairs pairs =
      side_file::ParseSide(ReadWindowsFile(SideFileName(settingsName)), &wellFormed);
  for (const auto& pair : pairs) {
    if (pair.first == key) {
      return pair.second;
    }
  }
  return "<missing>";
}

void PinDay(int day) {
  LocalDate date = DateYMD(2026, 12, day);
  PinLocalDateForTests(&date);
}

HWND Editor(const NoteSlot& slot) { return GetDlgItem(slot.window, IDE_NOTE_EDITOR); }

bool IsReadOnly(const NoteSlot& slot) {
  return (GetWindowLongA(Editor(slot), GWL_STYLE) & ES_READONLY) != 0;
}

LRESULT ClickCaption(const NoteSlot& slot, int x, int y) {
  RECT rect;
  GetWindowRect(slot.window, &rect);
  return SendMessageA(slot.window, WM_NCLBUTTONDOWN, HTNOWHERE,
                      MAKELPARAM(rect.left + x, rect.top + y));
}

// Picks `page` in the list, as the user's move through it does.
void SelectInChooser(HWND dialog, int page) {
  HWND list = GetDlgItem(dialog, IDC_PAGE_LIST);
  SendMessageA(list, CB_SETCURSEL, page, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// Edits the page's last character, so that what the editor holds, not what the store held,
// is what a whole page's save must store.
std::string EditLastCharacter(const NoteSlot& slot, const std::string& text) {
  const WPARAM end = text.size();
  SendMessageA(Editor(slot), EM_SETSEL, end - 1, end);
  SendMessageA(Editor(slot), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("!"));
  return text.substr(0, text.size() - 1) + "!";
}

class EditorLoads : public NoteFilesTest {
 protected:
  void TearDown() override {
    CancelDialogWatch();
    PinLocalDateForTests(nullptr);
    NoteFilesTest::TearDown();
  }
  void Prepare(const side_file::Pairs& pairs) {
    WriteWindowsFile(ini_, "[Memora]\r\nPosX=100\r\nPosY=80\r\nSizeX=200\r\nSizeY=200\r\n");
    WriteWindowsFile(SideFileName(ini_), side_file::SideBytes(pairs));
  }
  static std::string Key(int page) { return "Memora_Text" + std::to_string(page); }
};

enum LoadPath { kAtStartup, kByPageStep, kByChooser, kByReminder };
const char* const kPathNames[] = {"start-up", "page step", "chooser", "reminder"};

// Brings the page up in the main note along `path`, checking on the way, when told to, that
// the chooser's preview shows it whole; returns the page the note then shows.
int BringUp(LoadPath path, const std::string& text, bool checkPreview = true) {
  NoteSlot& main = gNoteSlots[kMainSlot];
  switch (path) {
    case kAtStartup:
      return kStartPage;
    case kByPageStep:
      ClickCaption(main, kRightArrowX, kRightArrowY);
      return main.currentPage;
    case kByChooser: {
      bool previewed = false;
      const bool opened = RunWithDialog(
          [&] { ClickCaption(main, kTitleX, kTitleY); },
          [&](HWND dialog) {
            SelectInChooser(dialog, kChosenPage);
            previewed = EditorText(main.window) == text;
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
          });
      EXPECT_TRUE(opened);
      EXPECT_TRUE(previewed || !checkPreview) << "the preview did not show the page whole";
      return main.currentPage;
    }
    case kByReminder:
      PinDay(22);
      SendMessageA(main.window, WM_TIMER, HOURLY_TIMER_ID, 0);
      return main.currentPage;
  }
  return -1;
}

// Every way in carries pages of every length the store takes, and the note stores them back
// whole with what was typed: either side of 32,767 characters, where Wine's EDIT began to lose
// a creation text, a length it took modulo 65,536, a long page and the longest the store takes.
TEST_F(EditorLoads, EveryWayInCarriesPagesOfEveryLengthWhole) {
  const size_t lengths[] = {32766, 32767, 65536, 300000, kLongestPage};
  for (LoadPath path : {kAtStartup, kByPageStep, kByChooser, kByReminder}) {
    for (size_t length : lengths) {
      SCOPED_TRACE(testing::Message() << kPathNames[path] << ", " << length << " characters");
      const int page = path == kAtStartup    ? kStartPage
                       : path == kByPageStep ? kNextPage
                       : path == kByChooser  ? kChosenPage
                                             : kReminderPage;
      const std::string text = EditFormPage(length, path == kByReminder ? kDueTag : "");
      std::string shown = text;
      if (path == kByReminder) {
        shown.replace(0, strlen(kFiredTag), kFiredTag);
      }
      side_file::Pairs pairs;
      if (page != kStartPage) {
        pairs.push_back(side_file::Pair(Key(kStartPage), kShortPage));
      }
      pairs.push_back(side_file::Pair(Key(page), StoredPage(text)));
      Prepare(pairs);
      PinDay(21);
      std::string typed;
      {
        AppRun run(ini_);
        ASSERT_TRUE(run.started());
        NoteSlot& main = gNoteSlots[kMainSlot];
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
        ASSERT_EQ(BringUp(path, shown), page);
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
        const std::string held = EditorText(main.window);
        EXPECT_EQ(held.size(), shown.size());
        EXPECT_TRUE(held == shown);
        EXPECT_FALSE(main.isPageCut);
        EXPECT_FALSE(IsReadOnly(main));
        typed = EditLastCharacter(main, shown);
        SendMessageA(main.window, WM_COMMAND, IDM_EXIT, 0);
      }
      const std::string stored = StoredValue(ini_, Key(page));
      EXPECT_EQ(stored.size(), StoredPage(typed).size());
      EXPECT_TRUE(stored == StoredPage(typed));
      if (page != kStartPage) {
        EXPECT_EQ(StoredValue(ini_, Key(kStartPage)), kShortPage);
      }
    }
  }
}

// The check counts what the editor holds, so a page holding bytes a save never writes (from a
// side file written elsewhere) must still count as whole, or it would come up read-only.
TEST_F(EditorLoads, APageWithBytesASaveNeverWritesStaysEditable) {
  const std::string stored =
      "a\ttab, a lone\nline feed, a lone\rreturn, \x01\x1f and \xff\xa3" "end";
  std::string shown = stored;
  shown.replace(shown.size() - strlen("\xa3" "end"), 1, "\r\n");
  Prepare({side_file::Pair(Key(kStartPage), stored)});
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  const NoteSlot& main = gNoteSlots[kMainSlot];
  EXPECT_EQ(EditorText(main.window), shown);
  EXPECT_FALSE(main.isPageCut);
  EXPECT_FALSE(IsReadOnly(main));
}

// ---- an editor that does not take its page whole --------------------------------------

enum EditorFault { kRefusesText, kTakesTheHead, kRunsOutOfSpace };
const char* const kFaultNames[] = {"refuses the text", "takes only its head",
                                   "runs out of space"};

EditorFault gFault;
WNDPROC gEditorProcedure;

// The editor as it behaves when the system cannot give it room for a page.
LRESULT CALLBACK FaultyEditor(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && lParam != 0 && *reinterpret_cast<const char*>(lParam) != '\0') {
    const std::string text = reinterpret_cast<const char*>(lParam);
    switch (gFault) {
      case kRefusesText:
        return FALSE;
      case kTakesTheHead:
        return CallWindowProcA(gEditorProcedure, editor, message, wParam,
                               reinterpret_cast<LPARAM>(text.substr(0, text.size() / 2).c_str()));
      case kRunsOutOfSpace: {
        const LRESULT result =
            CallWindowProcA(gEditorProcedure, editor, message, wParam, lParam);
        SendMessageA(GetParent(editor), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(editor), EN_ERRSPACE),
                     reinterpret_cast<LPARAM>(editor));
        return result;
      }
    }
  }
  return CallWindowProcA(gEditorProcedure, editor, message, wParam, lParam);
}

void MakeFaulty(HWND editor) {
  gEditorProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(editor, GWLP_WNDPROC));
  SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FaultyEditor));
}

// Every editor made while it stands is faulty from its creation on.
LRESULT CALLBACK FaultyEditorsFromCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    char cls[16] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), cls, sizeof(cls));
    if (lstrcmpiA(cls, "Edit") == 0) {
      MakeFaulty(reinterpret_cast<HWND>(wParam));
    }
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}

// A page the editor did not take whole is shown read-only, and neither Esc, a page step nor
// Exit writes what the editor holds over it; the page before it is stored as usual.
TEST_F(EditorLoads, APageTheEditorDidNotTakeWholeIsReadOnlyAndNeverSavedBack) {
  const std::string page0 = EditFormPage(5000);
  const std::string page1 = EditFormPage(7000, "next ");
  for (LoadPath path : {kAtStartup, kByPageStep, kByChooser}) {
    for (EditorFault fault : {kRefusesText, kTakesTheHead, kRunsOutOfSpace}) {
      SCOPED_TRACE(testing::Message() << kPathNames[path] << ": the editor " << kFaultNames[fault]);
      const int page = path == kAtStartup    ? kStartPage
                       : path == kByPageStep ? kNextPage
                                             : kChosenPage;
      const std::string& text = page == kStartPage ? page0 : page1;
      Prepare({side_file::Pair(Key(kStartPage), StoredPage(page0)),
               side_file::Pair(Key(page), StoredPage(page1))});
      gFault = fault;
      HHOOK hook = NULL;
      if (path == kAtStartup) {
        hook = SetWindowsHookExA(WH_CBT, FaultyEditorsFromCreation, NULL, GetCurrentThreadId());
      }
      {
        AppRun run(ini_);
        if (hook != NULL) {
          UnhookWindowsHookEx(hook);
        }
        ASSERT_TRUE(run.started());
        NoteSlot& main = gNoteSlots[kMainSlot];
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
        if (path != kAtStartup) {
          EXPECT_FALSE(main.isPageCut);
          MakeFaulty(Editor(main));
          ASSERT_EQ(BringUp(path, text, false), page);
        }
        EXPECT_TRUE(main.isPageCut);
        EXPECT_TRUE(IsReadOnly(main));
        // Whatever the editor was left holding: the previous page, half of this one, or all
        // of it without the room to show it.
        SendMessageA(main.window, WM_COMMAND, IDM_CLOSE_KEY, 0);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(main.window); }));
        EXPECT_TRUE(StoredValue(ini_, Key(page)) == StoredPage(text));
        ClickCaption(main, kRightArrowX, kRightArrowY);
        SendMessageA(main.window, WM_COMMAND, IDM_EXIT, 0);
      }
      EXPECT_TRUE(StoredValue(ini_, Key(page)) == StoredPage(text));
      EXPECT_TRUE(StoredValue(ini_, Key(kStartPage)) == StoredPage(page0));
    }
  }
}

// ---- the "page full" notice -----------------------------------------------------------

// The notice's box runs a message loop, and the day's reminder may turn the same editor to
// its page from it. The box therefore comes only once the paste is over, so the paste never
// goes on against a text that changed under it.
TEST_F(EditorLoads, ThePageFullNoticeComesAfterThePasteSoAReminderInItKeepsItsPage) {
  const std::string due = std::string(kDueTag) + "the day's page";
  Prepare({side_file::Pair(Key(kStartPage), "first"),
           side_file::Pair(Key(kReminderPage), StoredPage(due))});
  PinDay(21);
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
  const char paste[] = "0123456789abcdefghij";
  const size_t room = 15;
  SendMessageA(Editor(main), EM_SETLIMITTEXT, room, 0);
  SendMessageA(Editor(main), EM_SETSEL, 5, 5);

  bool pasteOver = false, boxSeen = false, boxAfterPaste = false;
  std::string heldAtBox;
  const bool shown = RunWithDialog(
      [&] {
        SendMessageA(Editor(main), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste));
        pasteOver = true;
        PumpMessagesUntil([&] { return boxSeen; }, 3000);
      },
      [&](HWND box) {
        boxSeen = true;
        boxAfterPaste = pasteOver;
        heldAtBox = EditorText(main.window);
        PinDay(22);
        SendMessageA(main.window, WM_TIMER, HOURLY_TIMER_ID, 0);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(boxAfterPaste);
  EXPECT_EQ(heldAtBox, "first0123456789");
  EXPECT_EQ(main.currentPage, kReminderPage);
  EXPECT_EQ(EditorText(main.window), std::string(kFiredTag) + "the day's page");
  EXPECT_EQ(StoredValue(ini_, Key(kStartPage)), "first0123456789");
  EXPECT_EQ(StoredValue(ini_, Key(kReminderPage)), std::string(kFiredTag) + "the day's page");
}

// The longest page the editor takes in the widest form the store holds: CJK, three bytes a
// character in its Unicode record and, in a code page of two-byte characters, two in its
// plain form. It is stored and read back whole, and editable.
TEST_F(EditorLoads, TheLongestPageInTheWidestFormComesBackWhole) {
  std::wstring text;
  text.reserve(kLongestPage + 100);
  for (int line = 0; text.size() < kLongestPage; ++line) {
    text.append(98, static_cast<wchar_t>(0x4E00 + line % 20000));
    text += L"\r\n";
  }
  text.resize(kLongestPage);
  text[text.size() - 2] = text[text.size() - 1] = 0x4E2D;
  Prepare({{Key(kStartPage), kShortPage}});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "typed" : "after a restart");
    AppRun app(ini_);
    ASSERT_TRUE(app.started());
    NoteSlot& main = gNoteSlots[kMainSlot];
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
    if (run == 0) {
      SetWindowTextW(Editor(main), text.c_str());
    }
    const int units = GetWindowTextLengthW(Editor(main));
    ASSERT_EQ(static_cast<size_t>(units), text.size());
    std::wstring held(text.size() + 1, L'\0');
    GetWindowTextW(Editor(main), &held[0], units + 1);
    held.resize(static_cast<size_t>(units));
    EXPECT_TRUE(held == text);
    EXPECT_FALSE(main.isPageCut);
    EXPECT_FALSE(IsReadOnly(main));
    SendMessageA(main.window, WM_COMMAND, IDM_EXIT, 0);
  }
  EXPECT_GT(StoredValue(ini_, "Memora_UText0").size(), 3 * (kLongestPage - kLongestPage / 50));
}

}  // namespace
