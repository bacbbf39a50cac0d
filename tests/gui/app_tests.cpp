// The application shell and the note commands through the real start-up, window procedure,
// menus and shutdown, on prepared settings and side files.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"
#include "tray/tray.h"

namespace {

// Looks the item up by command id (the FALSE), not by position, and keeps only the three state
// bits the tests compare with ==. A result of 0 therefore means enabled, unchecked and not the
// default item, whatever other bits the menu sets.
UINT MenuState(const NoteSlot& slot, UINT command) {
  MENUITEMINFOA info;
  ZeroMemory(&info, sizeof(info));
  // The API reads cbSize to learn which layout of the structure it was given, so it has to be
  // filled in before the call.
  info.cbSize = kMenuItemInfoSize;
  info.fMask = MIIM_STATE;
  GetMenuItemInfoA(slot.popupMenu, command, FALSE, &info);
  return info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
}

// Reads through the same Windows profile API an INI file is meant for. The default is empty, so a
// missing key and a key with no value both come back as "", and a value longer than 255 characters
// is cut.
std::string Setting(const std::string& ini, const char* section, const char* key) {
  char value[256] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof(value), ini.c_str());
  return value;
}

// Sent, not posted: the handler has finished when this returns, so its direct effects can be
// checked at once. A command that opens a modal dialog does not return until the dialog closes,
// which is why such commands go through RunWithDialog.
void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, id, 0); }

// False when the command showed no notice to confirm.
bool CommandWithNotice(HWND window, int id) {
  // The OK is posted so that the callback returns first and the box then closes from its own
  // message loop.
  return RunWithDialog([&] { Command(window, id); },
                       [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); });
}

// Asks the window itself for its extended style, so a note whose topMost field and real window
// disagree is caught.
bool IsTopMost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Runs the command, answering Yes should it ask before removing a note.
void CommandAnsweringYes(HWND window, int id) {
  // The result is dropped on purpose: a command that removes the note without asking is as welcome
  // here as one that asks. A test that cares about the question calls RunWithDialog itself.
  RunWithDialog([&] { Command(window, id); },
                [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });
}


// Adds nothing to the base; ini_ and Prepare come from NoteFilesTest, and the name groups the
// tests of the whole program.
class AppTest : public NoteFilesTest {};

TEST_F(AppTest, MainNoteWithoutSectionComesUpWithDefaults) {
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // Notes are shown through posted commands, so the queue must be empty before "not visible" below
  // means anything. Without this the check would pass merely because the command had not run yet.
  PumpPending();
  const NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(main.isCreated);
  EXPECT_EQ(main.topMost, 1);
  EXPECT_EQ(main.logFont.lfHeight, 16);
  EXPECT_EQ(main.logFont.lfWeight, 400);
  EXPECT_STREQ(main.pageTitles[0], "Page 1");
  // Titles count from 1 while the array counts from 0, so index 9 holds "Page 10".
  EXPECT_STREQ(main.pageTitles[9], "Page 10");
  RECT rc;
  GetWindowRect(main.window, &rc);
  EXPECT_EQ(rc.right - rc.left, 200);
  EXPECT_EQ(rc.bottom - rc.top, 200);
  EXPECT_EQ(main.currentPage, 0);
  EXPECT_EQ(EditorText(main.window), "");
  // An empty main note does not show at start-up, and the coloured notes were not created.
  EXPECT_FALSE(IsWindowVisible(main.window));
  EXPECT_FALSE(gNoteSlots[1].isCreated);
  char cls[32];
  GetClassNameA(main.window, cls, sizeof(cls));
  EXPECT_STREQ(cls, "MemoraClass");
}

TEST_F(AppTest, SavedSectionGivesFontTitlesGeometryAndText) {
  Prepare(
      "[Memora]\r\nTopMost=0\r\nlfHeight=-20\r\nlfWeight=700\r\nlfItalic=257\r\n"
      "lfFaceName=A face name that is far longer than thirty-one characters\r\n"
      "Title0=Groceries\r\nTitle3=\r\nSizeX=300\r\nSizeY=250\r\nPosX=40\r\nPosY=30\r\n",
      SideFileBytes({{"Memora_Text0", "Hi\xA3there"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  const NoteSlot& main = gNoteSlots[kMainSlot];
  EXPECT_EQ(main.topMost, 0);
  // A negative height is legal in a LOGFONT (character height instead of cell height), so the sign
  // has to survive the reading.
  EXPECT_EQ(main.logFont.lfHeight, -20);
  EXPECT_EQ(main.logFont.lfWeight, 700);
  EXPECT_EQ(main.logFont.lfItalic, 1);   // low byte of 257
  // lfFaceName has room for 32 characters with the terminator, so 31 are kept. The cut falls just
  // after "longer ", whose trailing space is the 31st.
  EXPECT_EQ(std::string(main.logFont.lfFaceName), std::string("A face name that is far longer "));
  EXPECT_STREQ(main.pageTitles[0], "Groceries");
  // Title3 is present but empty in the settings, and an empty title gives way to the default just
  // as a missing one does.
  EXPECT_STREQ(main.pageTitles[3], "Page 4");
  RECT rc;
  GetWindowRect(main.window, &rc);
  EXPECT_EQ(rc.left, 40);
  EXPECT_EQ(rc.top, 30);
  EXPECT_EQ(rc.right - rc.left, 300);
  EXPECT_EQ(rc.bottom - rc.top, 250);
  // The side file holds a line break as the single byte A3; the editor must receive it as CR LF.
  EXPECT_EQ(EditorText(main.window), "Hi\r\nthere");
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
  EXPECT_FALSE(IsTopMost(main.window));
  EXPECT_EQ(MenuState(main, IDM_TOPMOST), 0u);
}

// settings holds the lines that follow the [Memora] header, and the rest is the window expected
// from them. The pointer is not owned: for computed cases it refers to the test's local buffers,
// which have to live as long as the table.
struct GeometryCase {
  const char* settings;
  int width, height;
  int left;
};

TEST_F(AppTest, OutOfScreenSizeFallsBack) {
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  char tooWide[128], screenWide[128], pastRight[128], tallNeg[128];
  // One pixel wider than the screen is the smallest width that must be refused; the next case
  // takes exactly the screen's width and must be kept. On a screen 1920 wide, SizeX=1921 gives 200
  // and SizeX=1920 gives 1920.
  snprintf(tooWide, sizeof(tooWide), "SizeX=%d\r\nPosX=0\r\nPosY=0\r\n", sw + 1);
  snprintf(screenWide, sizeof(screenWide), "SizeX=%d\r\nPosX=0\r\nPosY=0\r\n", sw);
  // With the default width of 200 this puts the right edge one pixel outside. On a screen 1920
  // wide PosX is 1721, the note ends at 1921, and 1721 is still the expected left edge.
  snprintf(pastRight, sizeof(pastRight), "PosX=%d\r\nPosY=10\r\n", sw - 200 + 1);
  // Width and height fall back separately: the height of -5 becomes 200 while the valid width of
  // 250 stays.
  snprintf(tallNeg, sizeof(tallNeg), "SizeX=250\r\nSizeY=-5\r\nPosX=0\r\nPosY=%d\r\n", sh - 200);
  // A note one pixel past the right edge keeps its place (screen_edges_test.cpp).
  const GeometryCase cases[] = {
      {tooWide, 200, 200, 0},
      {screenWide, sw, 200, 0},
      {"SizeX=-3\r\nPosX=0\r\nPosY=0\r\n", 200, 200, 0},
      {pastRight, 200, 200, sw - 200 + 1},
      {tallNeg, 250, 200, 0},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.settings);
    Prepare(std::string("[Memora]\r\n") + c.settings, SideFileBytes({{"Memora_Text0", "x"}}));
    // The run must end within the pass, since a start is refused while an earlier main note's
    // window exists. Leaving the loop body shuts it down before the next case is prepared.
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    RECT rc;
    GetWindowRect(gNoteSlots[kMainSlot].window, &rc);
    EXPECT_EQ(rc.right - rc.left, c.width);
    EXPECT_EQ(rc.bottom - rc.top, c.height);
    EXPECT_EQ(rc.left, c.left);
  }
}

TEST_F(AppTest, ColouredNotesComeUpOnlyWhenPageZeroShowsText) {
  // Three ways to have nothing to show on page 0: Green has only blanks and a line break there and
  // its real text on page 4, Red has two line breaks, while Blue has one visible character and is
  // the only one to come up.
  Prepare("[Memora]\r\n[Memora Green]\r\nText0=  \xA3 \r\n",
          SideFileBytes({{"Memora Green_Text4", "other page"},
                         {"Memora Blue_Text0", "x"},
                         {"Memora Red_Text0", "\xA3\xA3"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // The coloured slots have fixed places: 1 is Green, 2 is Blue and 3 is Red, whichever of them
  // are in use.
  EXPECT_FALSE(gNoteSlots[1].isCreated);
  EXPECT_TRUE(gNoteSlots[2].isCreated);
  EXPECT_FALSE(gNoteSlots[3].isCreated);
  ASSERT_TRUE(PumpMessagesUntil([] { return IsWindowVisible(gNoteSlots[2].window) != 0; }));
  char cls[32];
  GetClassNameA(gNoteSlots[2].window, cls, sizeof(cls));
  EXPECT_STREQ(cls, "MemoraClassB");
}

TEST_F(AppTest, ShowStartupOffShowsNothingButNewShows) {
  Prepare("[Memora]\r\nShowStartup=0\r\n",
          SideFileBytes({{"Memora_Text0", "main"}, {"Memora Red_Text0", "red"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // Start-up shows notes through posted Open commands, all queued by the time it returns.
  PumpPending();
  EXPECT_FALSE(IsWindowVisible(gNoteSlots[0].window));
  EXPECT_FALSE(IsWindowVisible(gNoteSlots[3].window));
  EXPECT_EQ(MenuState(gNoteSlots[0], IDM_SHOW_STARTUP), 0u);
  // Red already holds slot 3, so New takes slot 1, the lowest free one. ShowStartup governs only
  // the start, and a note the user asks for is shown regardless.
  Command(gNoteSlots[0].window, IDM_NEW);
  ASSERT_TRUE(gNoteSlots[1].isCreated);
  EXPECT_TRUE(PumpMessagesUntil([] { return IsWindowVisible(gNoteSlots[1].window) != 0; }));
}

TEST_F(AppTest, SecondInstanceAndOverlongCommandLineAreRefused) {
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // The main note's window exists: any second start returns at once, whatever its file.
  const std::string ownFile = gSettingsFileName;
  EXPECT_FALSE(RunStartup(GetModuleHandleA(NULL), "OTHER.INI"));
  // Refused before it takes anything, it leaves the running one's file name alone.
  EXPECT_EQ(gSettingsFileName, ownFile);
  // The first run has to be gone before the next attempt. Otherwise the existing main window alone
  // would cause the refusal, and the length of the name would not be tested.
  run.Stop();
  const std::string overlong(MAX_PATH + 5, 'N');
  AppRun refused(overlong);
  EXPECT_FALSE(refused.started());
}

TEST_F(AppTest, CloseSavesHidesAndUpdatesMenu) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "old"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
  // While the note is on screen Open is grey and Close is available. Closing swaps the two and
  // makes Open the default item, as checked further down.
  EXPECT_EQ(MenuState(main, IDM_OPEN), static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(MenuState(main, IDM_CLOSE), 0u);

  // Only spaces and line breaks: the note counts as empty even though the editor's text has a
  // length.
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "  \r\n \r\n");
  Command(main.window, IDM_CLOSE_KEY);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(main.window); }));
  EXPECT_TRUE(IsWindow(main.window));   // hidden, never destroyed
  EXPECT_EQ(main.isEmpty, 1);
  EXPECT_EQ(MenuState(main, IDM_OPEN), static_cast<UINT>(MFS_DEFAULT));
  EXPECT_EQ(MenuState(main, IDM_CLOSE), static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(Setting(ini_, "Memora", "PosX").empty(), false);

  Command(main.window, IDM_OPEN);
  // One visible character is enough to make the note non-empty, and the leading spaces must reach
  // the side file unchanged.
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "  x");
  SendMessageA(main.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(main.isEmpty, 0);
  std::string side = ReadWindowsFile(SideFileName(ini_));
  EXPECT_NE(side.find("  x"), std::string::npos);
}

// After a dialog the note owns has closed, the note is active again and the keys the user
// types must reach its editor, not the note window around it.
TEST_F(AppTest, TheEditorHasTheKeyboardAgainWhenADialogOfTheNoteCloses) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "text"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
  HWND editor = GetDlgItem(main.window, IDE_NOTE_EDITOR);
  // About runs a modal dialog, so the command returns only once the posted OK has closed it. What
  // follows looks at the state after the dialog.
  ASSERT_TRUE(RunWithDialog([&] { Command(main.window, IDM_ABOUT); },
                            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); }));
  // Activation and keyboard focus are checked one after the other: the window may be active again
  // while the focus is still on the window and not on its editor. Both may need messages to be
  // handled first, hence the pumping.
  EXPECT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == main.window; }));
  EXPECT_TRUE(PumpMessagesUntil([&] { return GetFocus() == editor; }))
      << "the keyboard stayed with window " << GetFocus();
}

TEST_F(AppTest, ANoteWhosePageCannotBeStoredStaysOnScreen) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "stored"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[kMainSlot].window;
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main) != 0; }));
  // A directory where the save's temporary file must go makes every save fail.
  const std::string blocker = WindowsFilePath(ini_.substr(0, ini_.size() - 3) + "$$$");
  ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), NULL));
  SetDlgItemTextA(main, IDE_NOTE_EDITOR, "typed, not yet stored");
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(EditorText(main), "typed, not yet stored");
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find("stored"), std::string::npos);
  // Exit does not end the run while the main note's text cannot be stored: the shutdown's
  // save fails, and the note is back on screen with its text.
  SendMessageA(main, WM_COMMAND, IDM_EXIT_ALT_X, 0);
  MSG msg;
  // Two outcomes are accepted: Exit may refuse at once and post nothing, or it may post WM_QUIT,
  // and then the shutdown itself must report failure. PM_REMOVE takes the quit message out so that
  // it cannot end a later message loop.
  if (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    EXPECT_FALSE(RunShutdown(false));
  }
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(EditorText(main), "typed, not yet stored");
  RemoveDirectoryA(blocker.c_str());
  // The same close that failed before now succeeds, which shows that the failed attempts left the
  // note and its text in a usable state.
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find("typed, not yet stored"), std::string::npos);
}

// Reads the message out of a system message box through the id of its text control. It must be
// called while the box is open; if there is no such control the result is the empty string the
// buffer starts with.
std::string MessageBoxText(HWND box) {
  const int kMessageStaticId = 0xFFFF;
  char text[256] = "";
  GetDlgItemTextA(box, kMessageStaticId, text, sizeof(text));
  return text;
}

TEST_F(AppTest, TheEditorTakesLongPagesWholeAndTellsWhenAPasteIsCut) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "m"}, {"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // The main note and a coloured one are both checked, because the limit must be raised in either
  // kind of window.
  for (int index : {kMainSlot, 1}) {
    EXPECT_EQ(SendDlgItemMessageA(gNoteSlots[index].window, IDE_NOTE_EDITOR, EM_GETLIMITTEXT, 0, 0),
              static_cast<LRESULT>(kMaximumPageSize - kPageSizeSlack - 1));
  }
  HWND main = gNoteSlots[kMainSlot].window;
  HWND editor = GetDlgItem(main, IDE_NOTE_EDITOR);
  std::string paste;
  // A line is 98 letters plus CR LF, 100 characters, so the loop stops at exactly 40000 after 400
  // lines. That is more than the 32767 characters an edit control accepts from the user by
  // default.
  while (paste.size() < 40000) {
    paste += std::string(98, 'p') + "\r\n";
  }
  // Selecting everything makes the paste replace the prepared "m"; otherwise the size would not
  // equal that of the pasted text.
  SendMessageA(editor, EM_SETSEL, 0, -1);
  EXPECT_FALSE(RunWithDialog(
      [&] {
        SendMessageA(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
        PumpPending();   // the notice, had there been one, comes after the paste
      },
      [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }));
  EXPECT_EQ(EditorText(main).size(), paste.size());
  EXPECT_TRUE(EditorText(main) == paste);
  Command(main, IDM_SAVE);
  // Looks for a full line followed by the byte A3, the stored form of its line break.
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find(std::string(98, 'p') + "\xA3"), std::string::npos);

  // Where a paste still does not fit, the part that did goes in and the user is told.
  SendMessageA(editor, EM_SETLIMITTEXT, paste.size() + 3, 0);
  // An empty selection at the very end is just a caret, so the paste adds text and frees no room
  // by replacing any.
  SendMessageA(editor, EM_SETSEL, paste.size(), paste.size());
  std::string caption, text;
  HWND owner = NULL;
  EXPECT_TRUE(RunWithDialog(
      [&] {
        SendMessageA(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("abcdef"));
        PumpPending();
      },
      [&](HWND box) {
        char buffer[64] = "";
        // Caption, text and owner are copied out here because the box no longer exists when the
        // checks after RunWithDialog run.
        GetWindowTextA(box, buffer, sizeof(buffer));
        caption = buffer;
        text = MessageBoxText(box);
        owner = GetWindow(box, GW_OWNER);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      }));
  EXPECT_EQ(caption, "Noterra");
  EXPECT_EQ(text, "This page is full. The text that did not fit was not added.");
  EXPECT_EQ(owner, main);
  EXPECT_EQ(EditorText(main).size(), paste.size() + 3);
  EXPECT_TRUE(EditorText(main) == paste + "abc");
}

TEST_F(AppTest, ClearDoesNotSaveUntilTheNextSave) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "keep me"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[kMainSlot].window;
  // Clear touches only the editor. The stored page stays as it was until a save, so the side file
  // is read once before and once after IDM_SAVE.
  Command(main, IDM_CLEAR);
  EXPECT_EQ(EditorText(main), "");
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find("keep me"), std::string::npos);
  Command(main, IDM_SAVE);
  EXPECT_EQ(ReadWindowsFile(SideFileName(ini_)).find("keep me"), std::string::npos);
}

TEST_F(AppTest, ExitOnColouredNoteDestroysItAndItsDataButTheMainNoteEndsTheRun) {
  Prepare("[Memora]\r\nTitle0=Main\r\n[Memora Green]\r\nTitle1=Green title\r\n",
          SideFileBytes({{"Memora_Text0", "main text"},
                         {"Memora Green_Text0", "green text"},
                         {"Memora Green_Text5", "more green"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(green.isCreated);
  HWND greenWindow = green.window;
  // For a coloured note Exit means removal, not the end of the program. The note has text, so the
  // question comes up and is answered Yes.
  CommandAnsweringYes(greenWindow, IDM_EXIT_ALT_X);
  EXPECT_FALSE(green.isCreated);
  EXPECT_FALSE(IsWindow(greenWindow));   // no window outlives its slot
  const std::string side = ReadWindowsFile(SideFileName(ini_));
  // The prefix covers pages 0 and 5 alike: removal must take every stored page of the note, not
  // just the one in the editor.
  EXPECT_EQ(side.find("Memora Green_"), std::string::npos);
  EXPECT_NE(side.find("main text"), std::string::npos);
  EXPECT_EQ(Setting(ini_, "Memora Green", "Title1"), "");
  EXPECT_EQ(Setting(ini_, "Memora", "Title0"), "Main");

  // New brings the green note back from defaults.
  Command(gNoteSlots[0].window, IDM_NEW);
  ASSERT_TRUE(green.isCreated);
  // The slot is used again but the window is a new one. The old title "Green title" went with the
  // settings, so page 1 is back to "Page 2".
  EXPECT_NE(green.window, greenWindow);
  EXPECT_STREQ(green.pageTitles[1], "Page 2");
  EXPECT_EQ(EditorText(green.window), "");

  // Exit on the main note posts the end of the run.
  Command(gNoteSlots[0].window, IDM_EXIT);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  // Exit on the main note only posts WM_QUIT; the slots are taken down later, by the shutdown.
  EXPECT_TRUE(gNoteSlots[0].isCreated);
}

// Whatever took the note away, a close still posted to its window must not land on the main
// note, which a window without a slot would be taken for.
TEST_F(AppTest, AMessageLeftForADestroyedNoteReachesNoOtherNote) {
  Prepare("[Memora]\r\nPosX=10\r\nPosY=20\r\n",
          SideFileBytes({{"Memora_Text0", "main text"}, {"Memora Green_Text0", "green text"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND greenWindow = gNoteSlots[1].window;
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(greenWindow) != 0; }));
  // The close is already waiting when Destroy begins, so it can be delivered at any stage of the
  // removal, even by the message loop of the question.
  PostMessageA(greenWindow, WM_CLOSE, 0, 0);
  CommandAnsweringYes(greenWindow, IDM_DESTROY);
  ASSERT_FALSE(gNoteSlots[1].isCreated);
  PumpPending();
  EXPECT_FALSE(IsWindow(greenWindow));
  // Closing a note saves its position and text. Had the stray close been taken for the main note,
  // the green note's values could have replaced those under Memora.
  EXPECT_EQ(Setting(ini_, "Memora", "PosX"), "10");
  const std::string side = ReadWindowsFile(SideFileName(ini_));
  EXPECT_NE(side.find("main text"), std::string::npos);
  EXPECT_EQ(side.find("green text"), std::string::npos);
}

// A coloured note whose close cannot store it stays up with its text and keeps its slot,
// whichever way it was to go; its own close box later stores it as its own.
TEST_F(AppTest, AColouredNoteThatCannotBeStoredIsNeitherRemovedNorTakenForTheMainNote) {
  const int commands[] = {IDM_EXIT_ALT_X, IDM_EXIT_ALT_F4, IDM_DESTROY};
  for (int command : commands) {
    SCOPED_TRACE(command);
    // A fresh name for each command keeps the files of one case out of the next.
    ini_ = UniqueSettingsName();
    Prepare("[Memora]\r\nPosX=10\r\nPosY=20\r\n",
            SideFileBytes({{"Memora_Text0", "main text"}, {"Memora Green_Text0", "green text"}}));
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    NoteSlot& green = gNoteSlots[1];
    HWND greenWindow = green.window;
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(greenWindow) != 0; }));
    SetDlgItemTextA(greenWindow, IDE_NOTE_EDITOR, "typed in green");
    SaveBlocker blocker(ini_);
    // Without the blocker the save would succeed and the note would rightly be removed, so there
    // is no point in going on.
    ASSERT_TRUE(blocker.made());
    CommandAnsweringYes(greenWindow, command);
    // The user said Yes, and still the note stays: a removal that cannot store its result must
    // leave slot, window and text as they were.
    EXPECT_TRUE(green.isCreated);
    EXPECT_EQ(green.window, greenWindow);
    EXPECT_TRUE(IsWindowVisible(greenWindow));
    EXPECT_EQ(EditorText(greenWindow), "typed in green");

    blocker.Lift();
    SendMessageA(greenWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(greenWindow));
    EXPECT_EQ(Setting(ini_, "Memora", "PosX"), "10");
    const std::string side = ReadWindowsFile(SideFileName(ini_));
    EXPECT_NE(side.find("main text"), std::string::npos);
    EXPECT_NE(side.find("typed in green"), std::string::npos);
    // The shutdown writes the notes and settings, so the run has to stop before the files are
    // deleted or it would create them again.
    run.Stop();
    DeleteWindowsFile(ini_);
    DeleteWindowsFile(SideFileName(ini_));
  }
}

// The exit itself goes through; by the time the run would end, the store takes nothing.
TEST_F(AppTest, TheRunDoesNotEndWhileANoteCannotBeStored) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "main"}, {"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green.window) != 0; }));
  Command(gNoteSlots[kMainSlot].window, IDM_EXIT);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  // Typed after Exit has already posted the quit message, so only the save made by the shutdown
  // can still store it.
  SetDlgItemTextA(green.window, IDE_NOTE_EDITOR, "typed while the exit ran");
  SaveBlocker blocker(ini_);
  ASSERT_TRUE(blocker.made());
  RunShutdown(false);   // what the program does once its loop has ended
  // A shutdown that fails must take its flag back, because the program goes on running and has to
  // behave normally again.
  EXPECT_EQ(gRunFlags.shuttingDown, 0);
  EXPECT_TRUE(green.isCreated);
  EXPECT_TRUE(IsWindowVisible(green.window));
  EXPECT_EQ(EditorText(green.window), "typed while the exit ran");

  blocker.Lift();
  // The second shutdown has a writable store and completes; the text that survived the first
  // attempt is now found in the side file.
  run.Stop();
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find("typed while the exit ran"), std::string::npos);
}

// editor and page3 together decide whether the note has text worth asking about. An empty page3
// means that no green entry is stored at all. answer matters only where asks is true.
struct RemovalCase {
  const char* label;
  const char* editor;   // typed into the green note, made by New
  const char* page3;    // stored before the run
  int command;
  bool asks;
  int answer;           // 0: the default button
  bool removed;
};

TEST_F(AppTest, RemovingAColouredNoteWithTextAsksFirstAndNoIsTheDefault) {
  // One page with text is enough for the question, whether it is in the editor or stored
  // elsewhere: case two has an empty editor and asks because of "kept" on page 3. Blanks and line
  // breaks do not count, so case four goes without a question even though both pages hold
  // characters.
  const RemovalCase cases[] = {
      {"text in the editor, Alt+X, Enter", "typed", "", IDM_EXIT_ALT_X, true, 0, false},
      {"a stored page, Alt+F4, No", "", "kept", IDM_EXIT_ALT_F4, true, IDNO, false},
      {"a stored page, Destroy, Yes", "", "kept", IDM_DESTROY, true, IDYES, true},
      {"spaces and empty lines only, Destroy", " \r\n ", "  ", IDM_DESTROY, false, 0, true},
      {"nothing at all, Alt+X", "", "", IDM_EXIT_ALT_X, false, 0, true},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.label);
    ini_ = UniqueSettingsName();
    Prepare("[Memora]\r\n", *c.page3 != '\0'
                                ? SideFileBytes({{"Memora_Text0", "m"}, {"Memora Green_Text3", c.page3}})
                                : SideFileBytes({{"Memora_Text0", "m"}}));
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    // Text on page 3 alone does not bring the green note up at start-up, so New has to create it.
    // The stored page still belongs to the note and counts when it is removed.
    Command(gNoteSlots[kMainSlot].window, IDM_NEW);
    NoteSlot& green = gNoteSlots[1];
    ASSERT_TRUE(green.isCreated);
    HWND greenWindow = green.window;
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(greenWindow) != 0; }));
    SetDlgItemTextA(greenWindow, IDE_NOTE_EDITOR, c.editor);

    HWND owner = NULL;
    std::string caption, text;
    LRESULT defaultId = 0;
    bool hasYes = false, hasNo = false;
    // The callback records everything about the box before it answers, since the answer destroys
    // the box. If no box appears it is not called, and the variables keep their initial values.
    const bool asked = RunWithDialog([&] { Command(greenWindow, c.command); }, [&](HWND box) {
      owner = GetWindow(box, GW_OWNER);
      char buffer[256] = "";
      GetWindowTextA(box, buffer, sizeof(buffer));
      caption = buffer;
      text = MessageBoxText(box);
      for (int id : {IDYES, IDNO}) {
        const LONG style = GetWindowLongA(GetDlgItem(box, id), GWL_STYLE);
        // The button kind is only part of the style, so the other bits are masked off before
        // comparing.
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          defaultId = id;
        }
      }
      hasYes = GetDlgItem(box, IDYES) != NULL;
      hasNo = GetDlgItem(box, IDNO) != NULL;
      if (c.answer != 0) {
        PostMessageA(box, WM_COMMAND, c.answer, 0);
      } else {
        // The key goes to the control that has the focus, and the box itself turns it into its
        // default button. This tests what Enter really does, beyond the button style read above.
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);   // Enter, as a user's stray one
      }
    });
    EXPECT_EQ(asked, c.asks);
    if (c.asks) {
      EXPECT_EQ(owner, greenWindow);
      EXPECT_EQ(caption, "Noterra Green");
      EXPECT_EQ(text, "Delete this note and all its pages?");
      EXPECT_EQ(defaultId, IDNO);
      EXPECT_TRUE(hasYes && hasNo);
    }
    EXPECT_EQ(green.isCreated, c.removed ? 0 : 1);
    EXPECT_EQ(IsWindow(greenWindow) != FALSE, !c.removed);
    const std::string side = ReadWindowsFile(SideFileName(ini_));
    // Green entries are gone after a removal and were never there when page3 is empty. In the
    // first case the note stays with "typed" in its editor, yet nothing is stored: answering No
    // does not save.
    EXPECT_EQ(side.find("Memora Green_") == std::string::npos, c.removed || *c.page3 == '\0');
    if (!c.removed) {
      EXPECT_TRUE(IsWindowVisible(greenWindow));
      // A note that was kept must still have exactly what was typed; the question may not alter
      // it.
      EXPECT_EQ(EditorText(greenWindow), c.editor);
    }
    run.Stop();
    DeleteWindowsFile(ini_);
    DeleteWindowsFile(SideFileName(ini_));
  }
}

TEST_F(AppTest, NewTakesTheLowestFreeSlotAndStopsWhenAllAreInUse) {
  // Green and Blue fill slots 1 and 2 at start-up, so slot 3 is the only one left for the first
  // New.
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora Green_Text0", "g"}, {"Memora Blue_Text0", "b"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  ASSERT_FALSE(gNoteSlots[3].isCreated);
  Command(gNoteSlots[0].window, IDM_NEW);
  EXPECT_TRUE(gNoteSlots[3].isCreated);
  HWND red = gNoteSlots[3].window;
  // With slots 0 to 3 taken, another New must do nothing, and above all must not replace the
  // window of the last note.
  Command(gNoteSlots[0].window, IDM_NEW);
  EXPECT_EQ(gNoteSlots[3].window, red);
}

TEST_F(AppTest, ExitFromTheMainMenuInOneTrayModeActsOnTheActiveNote) {
  Prepare("[Memora]\r\nOneTray=1\r\n",
          SideFileBytes({{"Memora_Text0", "m"}, {"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(gRunFlags.oneTray);
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green.window) != 0; }));
  // The command below goes to the main note's window, but in One-tray mode it applies to whichever
  // note is active, so the green one has to be made active first.
  SetActiveWindow(green.window);
  ASSERT_EQ(GetActiveWindow(), green.window);
  CommandAnsweringYes(gNoteSlots[0].window, IDM_EXIT);
  EXPECT_FALSE(green.isCreated);
  MSG msg;
  // The active note was a coloured one, so it is removed and the program keeps running.
  EXPECT_FALSE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(ReadWindowsFile(SideFileName(ini_)).find("Memora Green_"), std::string::npos);
}

TEST_F(AppTest, OneTrayOpenShowsEveryNoteAndMarksEachShown) {
  Prepare("[Memora]\r\nOneTray=1\r\nShowStartup=0\r\n",
          SideFileBytes({{"Memora_Text0", "m"}, {"Memora Blue_Text0", "b"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // ShowStartup=0 leaves both notes hidden, so it is this one Open, sent to the main note, that
  // shows them both.
  Command(gNoteSlots[0].window, IDM_OPEN);
  EXPECT_TRUE(IsWindowVisible(gNoteSlots[0].window));
  EXPECT_TRUE(IsWindowVisible(gNoteSlots[2].window));
  EXPECT_EQ(gNoteSlots[2].wasShown, 1);
  // The menu states stay as they were in One-tray mode.
  EXPECT_EQ(MenuState(gNoteSlots[0], IDM_OPEN), static_cast<UINT>(MFS_DEFAULT));
  EXPECT_EQ(MenuState(gNoteSlots[0], IDM_CLOSE), static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(MenuState(gNoteSlots[0], IDM_ONE_TRAY), static_cast<UINT>(MFS_CHECKED));
}

TEST_F(AppTest, TopMostTogglesTwiceBackAndSizeFollowsTheClientArea) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "m"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
  // The settings have no TopMost key, and the default is on. Two toggles must therefore pass
  // through off and end where they began, in the window style as well as in the menu.
  EXPECT_TRUE(IsTopMost(main.window));
  Command(main.window, IDM_TOPMOST);
  EXPECT_FALSE(IsTopMost(main.window));
  EXPECT_EQ(MenuState(main, IDM_TOPMOST), 0u);
  Command(main.window, IDM_TOPMOST);
  EXPECT_TRUE(IsTopMost(main.window));
  EXPECT_EQ(MenuState(main, IDM_TOPMOST), static_cast<UINT>(MFS_CHECKED));

  // Only the message is sent; the window keeps its size. The low word is the client width of 300
  // and the high word the height of 200, and the editor is laid out one pixel smaller each way,
  // 299 by 199.
  SendMessageA(main.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  RECT rc;
  GetWindowRect(GetDlgItem(main.window, IDE_NOTE_EDITOR), &rc);
  EXPECT_EQ(rc.right - rc.left, 299);
  EXPECT_EQ(rc.bottom - rc.top, 199);
}

TEST_F(AppTest, ShutdownSavesEveryNoteAndWritesPageSizeColoursOnlyWhenChosen) {
  Prepare("[Memora]\r\nPageSize=4096\r\nBackColor=255\r\n", SideFileBytes({{"Memora_Text0", "m"}}));
  {
    // The inner block matters: the run is shut down when it goes out of scope, and the files are
    // read only after that.
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    SetDlgItemTextA(gNoteSlots[0].window, IDE_NOTE_EDITOR, "typed before exit");
  }
  EXPECT_EQ(Setting(ini_, "Memora", "PageSize"), "4096");
  EXPECT_EQ(Setting(ini_, "Memora", "BackColor"), "255");
  // BackColor was in the settings and is written back; TextColor was not, and must not appear just
  // because the program was shut down.
  EXPECT_EQ(Setting(ini_, "Memora", "TextColor"), "");
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find("typed before exit"), std::string::npos);
}

// Log-off or shutdown: the query stores every note as shutdown would, leaving every window
// as it was; the end that follows writes nothing more.
TEST_F(AppTest, TheEndOfASessionStoresEveryNoteWhenAskedAndNothingAfter) {
  // The page size of 3072 is smaller than the 4000 characters set below, so storing the text
  // forces it to grow, and the grown value has to reach the settings too.
  Prepare("[Memora]\r\nPageSize=3072\r\n",
          SideFileBytes({{"Memora_Text0", "main"}, {"Memora Green_Text0", "green"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green.window) != 0; }));
  // One note hidden and one visible, so that the query can be seen to change neither.
  SendMessageA(main.window, WM_CLOSE, 0, 0);   // the main note hidden in the tray
  const std::string longText(4000, 'g');
  SetDlgItemTextA(green.window, IDE_NOTE_EDITOR, longText.c_str());
  // Marks the colours as chosen by the user. The prepared settings have no BackColor, so finding
  // one after the query shows that it came from this save.
  gColours.coloursChanged = 1;

  EXPECT_EQ(SendMessageA(green.window, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_NE(ReadWindowsFile(SideFileName(ini_)).find(longText), std::string::npos);
  EXPECT_EQ(Setting(ini_, "Memora", "PageSize"), std::to_string(gPageSize));
  EXPECT_GT(gPageSize, 4000u);
  EXPECT_FALSE(Setting(ini_, "Memora", "BackColor").empty());
  EXPECT_FALSE(Setting(ini_, "Memora Green", "lfHeight").empty());
  EXPECT_TRUE(green.isCreated && IsWindowVisible(green.window));
  EXPECT_TRUE(main.isCreated && !IsWindowVisible(main.window));

  // Another program refused the end: the run goes on untouched.
  SendMessageA(green.window, WM_ENDSESSION, FALSE, 0);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_TRUE(IsWindowVisible(green.window));

  // Both files are copied once the query has stored everything; the comparison at the end is
  // against these bytes.
  const std::string storedSide = ReadWindowsFile(SideFileName(ini_));
  const std::string storedSettings = ReadWindowsFile(ini_);
  SendMessageA(main.window, WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The quit code is how the end of the program learns that the session is over and that the notes
  // are already stored.
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kQuitSessionEnded));
  // This text must be lost: it differs from what the query stored, so a save made by the shutdown
  // would show up in the side file.
  SetDlgItemTextA(green.window, IDE_NOTE_EDITOR, "typed after the end");
  run.Stop(msg.wParam == static_cast<WPARAM>(kQuitSessionEnded));
  EXPECT_EQ(ReadWindowsFile(SideFileName(ini_)), storedSide);
  EXPECT_EQ(ReadWindowsFile(ini_), storedSettings);
}

// A note that cannot be stored holds the session up, and comes on screen if it was hidden.
TEST_F(AppTest, TheSessionWaitsWhileANoteCannotBeStored) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "main"}, {"Memora Green_Text0", "green"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green.window) != 0; }));
  // The close stores "green" and hides the note; the text set afterwards is what makes the hidden
  // note unsaved again.
  SendMessageA(green.window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindowVisible(green.window));
  SetDlgItemTextA(gNoteSlots[kMainSlot].window, IDE_NOTE_EDITOR, "main, not yet stored");
  // Text that reaches the hidden note from outside is as much the user's as typing.
  SetDlgItemTextA(green.window, IDE_NOTE_EDITOR, "green, not yet stored");
  {
    // The blocker lives only in this block. Once it has gone, the same query must succeed without
    // any further action on the notes.
    SaveBlocker blocker(ini_);
    ASSERT_TRUE(blocker.made());
    // The query goes to the main note's window but speaks for all notes: the hidden green one has
    // to appear as well.
    EXPECT_EQ(SendMessageA(gNoteSlots[kMainSlot].window, WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_TRUE(IsWindowVisible(gNoteSlots[kMainSlot].window));
    EXPECT_TRUE(IsWindowVisible(green.window));
    EXPECT_EQ(EditorText(gNoteSlots[kMainSlot].window), "main, not yet stored");
    EXPECT_EQ(EditorText(green.window), "green, not yet stored");
  }
  // The refusal is not remembered. Asked again with a working store, the program saves both notes
  // and agrees to the end of the session.
  EXPECT_EQ(SendMessageA(gNoteSlots[kMainSlot].window, WM_QUERYENDSESSION, 0, 0), TRUE);
  const std::string side = ReadWindowsFile(SideFileName(ini_));
  EXPECT_NE(side.find("main, not yet stored"), std::string::npos);
  EXPECT_NE(side.find("green, not yet stored"), std::string::npos);
}

TEST_F(AppTest, ShowAtStartupAndOneTrayTogglesAreSavedByTheMainNote) {
  Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "m"}}));
  {
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    HWND main = gNoteSlots[0].window;
    Command(main, IDM_SHOW_STARTUP);
    EXPECT_EQ(MenuState(gNoteSlots[0], IDM_SHOW_STARTUP), 0u);
    // Two toggles cancel out, so the choice for the next run is off again, and the notice appears
    // whichever way the choice goes.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(CommandWithNotice(main, IDM_ONE_TRAY));
    }
    EXPECT_EQ(gRunFlags.oneTrayNext, 0);
    EXPECT_EQ(MenuState(gNoteSlots[0], IDM_ONE_TRAY), 0u);
    // The third toggle leaves the choice on. It is saved as OneTray=1 for the next start, while
    // this run keeps its ordinary mode.
    EXPECT_TRUE(CommandWithNotice(main, IDM_ONE_TRAY));
    EXPECT_EQ(gRunFlags.oneTray, 0);   // the mode of this run does not change
  }
  EXPECT_EQ(Setting(ini_, "Memora", "ShowStartup"), "0");
  EXPECT_EQ(Setting(ini_, "Memora", "OneTray"), "1");
  // The setting belongs to the program as a whole and is kept in the main note's section, so a
  // coloured note's section must not receive it.
  EXPECT_EQ(Setting(ini_, "Memora Green", "ShowStartup"), "");
}

}  // namespace
