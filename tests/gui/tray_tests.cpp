// Tray icons through the shell of the test desktop: the icons the program adds, and their
// return after the taskbar restarts.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>

#include "app/app.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"
#include "tray/tray.h"

namespace {

void RemoveIcon(HWND owner) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = 88;
  data.hWnd = owner;
  data.uID = TRAY_ICON_ID;
  Shell_NotifyIconA(NIM_DELETE, &data);
}

// NIM_ADD and NIM_MODIFY calls per owner window, counted on their way to the shell with the
// picture the last of them gave. The program looks the shell's call up each time it makes it,
// so the count sits behind that lookup.
std::map<HWND, int>* gIconAdds;
std::map<HWND, int>* gIconModifies;
std::map<HWND, HICON>* gShownPictures;
ImportRedirect* gLookup;

BOOL WINAPI CountIconAdds(DWORD operation, PNOTIFYICONDATAA data) {
  if (operation == NIM_ADD || operation == NIM_MODIFY) {
    ++(*(operation == NIM_ADD ? gIconAdds : gIconModifies))[data->hWnd];
    (*gShownPictures)[data->hWnd] = data->hIcon;
  }
  return Shell_NotifyIconA(operation, data);
}

FARPROC WINAPI LookUpCountingAdds(HMODULE module, LPCSTR name) {
  if (HIWORD(reinterpret_cast<UINT_PTR>(name)) != 0 && strcmp(name, "Shell_NotifyIconA") == 0) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(CountIconAdds));
  }
  typedef FARPROC(WINAPI * Fn)(HMODULE, LPCSTR);
  return reinterpret_cast<Fn>(gLookup->original())(module, name);
}

// Counts the icons added and changed while it lives.
class IconAddCount {
 public:
  IconAddCount()
      : redirect_("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(LookUpCountingAdds)) {
    gIconAdds = &adds_;
    gIconModifies = &modifies_;
    gShownPictures = &pictures_;
    gLookup = &redirect_;
  }
  ~IconAddCount() {
    gLookup = NULL;
    gShownPictures = NULL;
    gIconModifies = NULL;
    gIconAdds = NULL;
  }
  IconAddCount(const IconAddCount&) = delete;
  IconAddCount& operator=(const IconAddCount&) = delete;
  bool found() const { return redirect_.found(); }
  const std::map<HWND, int>& adds() const { return adds_; }
  int modifies(HWND owner) const {
    const auto found = modifies_.find(owner);
    return found != modifies_.end() ? found->second : 0;
  }
  // The picture the shell was last given for the owner's icon.
  HICON picture(HWND owner) const {
    const auto found = pictures_.find(owner);
    return found != pictures_.end() ? found->second : NULL;
  }

 private:
  ImportRedirect redirect_;
  std::map<HWND, int> adds_;
  std::map<HWND, int> modifies_;
  std::map<HWND, HICON> pictures_;
};

class TrayTest : public NoteFilesTest {
 protected:
  void SetUp() override {
    NoteFilesTest::SetUp();
    if (FindWindowA("Shell_TrayWnd", NULL) == NULL) {
      GTEST_SKIP() << "no taskbar on this desktop";
    }
  }
};

// The notes come up first; their icons follow once the queue has run empty.
TEST_F(TrayTest, EachCreatedNoteHasAnIconUntilItIsDestroyed) {
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[0].window;
  HWND green = gNoteSlots[1].window;
  EXPECT_FALSE(ShellHasIcon(main));
  PumpPending();
  EXPECT_TRUE(IsWindowVisible(green));
  EXPECT_TRUE(ShellHasIcon(main));
  EXPECT_TRUE(ShellHasIcon(green));
  // The note holds text, so the destroy asks first.
  EXPECT_TRUE(RunWithDialog([&] { SendMessageA(green, WM_COMMAND, IDM_DESTROY, 0); },
                            [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
  EXPECT_FALSE(ShellHasIcon(green));
  EXPECT_TRUE(ShellHasIcon(main));
}

// Removed while its icon still waited for the queue to run empty: the icon never comes.
TEST_F(TrayTest, NoteRemovedBeforeItsIconCameGetsNone) {
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  IconAddCount count;
  ASSERT_TRUE(count.found());
  EXPECT_TRUE(RunWithDialog([] { SendMessageA(gNoteSlots[1].window, WM_COMMAND, IDM_DESTROY, 0); },
                            [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
  PumpPending();
  EXPECT_FALSE(gNoteSlots[1].isCreated);
  EXPECT_EQ((std::map<HWND, int>{{gNoteSlots[kMainSlot].window, 1}}), count.adds());
}

TEST_F(TrayTest, OneTrayModeHasOnlyTheMainIcon) {
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\n");
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  PumpPending();
  EXPECT_TRUE(ShellHasIcon(gNoteSlots[0].window));
  EXPECT_FALSE(ShellHasIcon(gNoteSlots[1].window));
  EXPECT_TRUE(RunWithDialog(
      [] { SendMessageA(gNoteSlots[1].window, WM_COMMAND, IDM_EXIT_ALT_X, 0); },
      [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
  EXPECT_FALSE(gNoteSlots[1].isCreated);
  EXPECT_TRUE(ShellHasIcon(gNoteSlots[0].window));
}

// The icon shows whether the page on screen holds text, through page steps and a close. A
// note's own icon is changed only when that changes; the One-tray icon, which also takes the
// pictures of the note last stepped or closed, is told each time.
TEST_F(TrayTest, IconFollowsWhetherThePageShownHoldsText) {
  const std::string side = SideFileBytes(
      {{"Memora_Text0", "a"}, {"Memora_Text1", "b"}, {"Memora_Text3", "d"}});
  struct Step {
    const char* what;
    bool isClose;
    bool full;
    bool toldInOwnIcon;
  };
  const Step steps[] = {
      {"to another page with text", false, true, false},
      {"to a blank page", false, false, true},
      {"to a page with text again", false, true, true},
      {"a close on a page with text", true, true, false},
  };
  const int kRightArrowX = 115;
  const int kArrowY = 12;
  for (bool oneTray : {false, true}) {
    SCOPED_TRACE(oneTray ? "One-tray mode" : "an icon per note");
    Prepare(oneTray ? "[Memora]\r\nOneTray=1\r\n" : "[Memora]\r\n", side);
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    IconAddCount count;
    ASSERT_TRUE(count.found());
    PumpPending();
    const NoteSlot& main = gNoteSlots[kMainSlot];
    ASSERT_EQ(main.iconFull, count.picture(main.window));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const int before = count.modifies(main.window);
      if (step.isClose) {
        SendMessageA(main.window, WM_CLOSE, 0, 0);
      } else {
        RECT rect;
        GetWindowRect(main.window, &rect);
        SendMessageA(main.window, WM_NCLBUTTONDOWN, HTNOWHERE,
                     MAKELPARAM(rect.left + kRightArrowX, rect.top + kArrowY));
      }
      EXPECT_EQ(oneTray || step.toldInOwnIcon ? before + 1 : before,
                count.modifies(main.window));
      EXPECT_EQ(step.full ? main.iconFull : main.iconEmpty, count.picture(main.window));
    }
  }
}

// A click on the icon or the taskbar takes the activation from the note the user worked in
// before the menu's command runs; One-tray commands still act on that note while it is shown.
// The One-tray icon comes with the pictures an icon added at the main note's creation would
// show, then as later changes before the add left them.
TEST_F(TrayTest, OneTrayIconThatWaitedShowsWhatAnAddAtOnceWould) {
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\n");
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  struct Case {
    bool greenClosedFirst;
    bool greenPictures;
    bool full;
  };
  // Added while the blank main note was the only note: the plain main pad. Once the green
  // note with text has closed: the green pictures, marked.
  const Case cases[] = {{false, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greenClosedFirst ? "green closed before the add" : "as created");
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    const NoteSlot& pictures = gNoteSlots[c.greenPictures ? 1 : kMainSlot];
    IconAddCount count;
    ASSERT_TRUE(count.found());
    if (c.greenClosedFirst) {
      SendMessageA(gNoteSlots[1].window, WM_CLOSE, 0, 0);
    }
    PumpPending();
    HWND main = gNoteSlots[kMainSlot].window;
    EXPECT_EQ((std::map<HWND, int>{{main, 1}}), count.adds());
    EXPECT_EQ(c.full ? pictures.iconFull : pictures.iconEmpty, count.picture(main));
  }
}

TEST_F(TrayTest, OneTrayCommandsActOnTheNoteWorkedInAfterItLostTheActivation) {
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\n");
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora_Text0", "m"},
                                                      {"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[kMainSlot].window;
  HWND green = gNoteSlots[1].window;
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green) && IsWindowVisible(main); }));
  HWND elsewhere = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE,
                                   0, 0, 20, 20, NULL, NULL, GetModuleHandleA(NULL), NULL);
  SetActiveWindow(green);
  SetActiveWindow(elsewhere);
  PumpPending();
  ASSERT_EQ(GetActiveWindow(), elsewhere);
  EXPECT_EQ(CommandTargetSlot(main), &gNoteSlots[1]);
  EXPECT_EQ(WorkedInNoteWindow(main), green);
  // Hidden since, it is no longer where the user works: the command's own note is.
  ShowWindow(green, SW_HIDE);
  EXPECT_EQ(CommandTargetSlot(main), &gNoteSlots[kMainSlot]);
  EXPECT_EQ(WorkedInNoteWindow(main), main);
  DestroyWindow(elsewhere);
}

// The shell broadcasts its restart to every top-level window; the icons come back once, not per
// window, and not once more from the add that was still waiting for the queue to run empty.
std::map<HWND, int> IconAddsOverTaskbarRestart(HWND first, HWND second) {
  const UINT restarted = RegisterWindowMessageA("TaskbarCreated");
  IconAddCount count;
  EXPECT_TRUE(count.found());
  SendMessageA(first, restarted, 0, 0);
  SendMessageA(second, restarted, 0, 0);
  PumpPending();
  return count.adds();
}

TEST_F(TrayTest, RestartedTaskbarGetsEveryIconBack) {
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Red_Text0", "r"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[0].window;
  HWND red = gNoteSlots[3].window;
  const std::map<HWND, int> once{{main, 1}, {red, 1}};
  // Restarted before the first icons were added.
  EXPECT_EQ(once, IconAddsOverTaskbarRestart(red, main));
  EXPECT_TRUE(ShellHasIcon(main));
  EXPECT_TRUE(ShellHasIcon(red));
  // Restarted after the shell had lost them.
  RemoveIcon(main);
  RemoveIcon(red);
  ASSERT_FALSE(ShellHasIcon(main));
  ASSERT_FALSE(ShellHasIcon(red));
  EXPECT_EQ(once, IconAddsOverTaskbarRestart(red, main));
  EXPECT_TRUE(ShellHasIcon(main));
  EXPECT_TRUE(ShellHasIcon(red));
}

}  // namespace
