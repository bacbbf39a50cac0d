// Tray icons through the shell of the test desktop: the icons the program adds, and their
// return after the taskbar restarts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/slots.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"
#include "tray/tray.h"

namespace {

// True when the shell holds an icon of this owner (a modify of a missing icon fails).
bool ShellHasIcon(HWND owner) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = 88;
  data.hWnd = owner;
  data.uID = TRAY_ICON_ID;
  data.uFlags = 0;
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

void RemoveIcon(HWND owner) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = 88;
  data.hWnd = owner;
  data.uID = TRAY_ICON_ID;
  Shell_NotifyIconA(NIM_DELETE, &data);
}

// NIM_ADD calls per owner window, counted on their way to the shell.
std::map<HWND, int>* gIconAdds;
ImportRedirect* gNotifyRedirect;

BOOL WINAPI CountIconAdds(DWORD operation, PNOTIFYICONDATAA data) {
  if (operation == NIM_ADD) {
    ++(*gIconAdds)[data->hWnd];
  }
  return reinterpret_cast<BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA)>(gNotifyRedirect->original())(
      operation, data);
}

class TrayTest : public testing::Test {
 protected:
  void SetUp() override {
    ini_ = UniqueSettingsName();
    if (FindWindowA("Shell_TrayWnd", NULL) == NULL) {
      GTEST_SKIP() << "no taskbar on this desktop";
    }
  }
  void TearDown() override {
    DeleteWindowsFile(ini_);
    DeleteWindowsFile(SideFileName(ini_));
  }
  std::string ini_;
};

TEST_F(TrayTest, EachCreatedNoteHasAnIconUntilItIsDestroyed) {
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[0].window;
  HWND green = gNoteSlots[1].window;
  EXPECT_TRUE(ShellHasIcon(main));
  EXPECT_TRUE(ShellHasIcon(green));
  // The note holds text, so the destroy asks first.
  EXPECT_TRUE(RunWithDialog([&] { SendMessageA(green, WM_COMMAND, IDM_DESTROY, 0); },
                            [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
  EXPECT_FALSE(ShellHasIcon(green));
  EXPECT_TRUE(ShellHasIcon(main));
}

TEST_F(TrayTest, OneTrayModeHasOnlyTheMainIcon) {
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\n");
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "g"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(ShellHasIcon(gNoteSlots[0].window));
  EXPECT_FALSE(ShellHasIcon(gNoteSlots[1].window));
  EXPECT_TRUE(RunWithDialog(
      [] { SendMessageA(gNoteSlots[1].window, WM_COMMAND, IDM_EXIT_ALT_X, 0); },
      [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }));
  EXPECT_FALSE(gNoteSlots[1].isCreated);
  EXPECT_TRUE(ShellHasIcon(gNoteSlots[0].window));
}

// A click on the icon or the taskbar takes the activation from the note the user worked in
// before the menu's command runs; One-tray commands still act on that note while it is shown.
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
  EXPECT_EQ(ActiveNoteWindow(main), green);
  // Hidden since, it is no longer where the user works: the command's own note is.
  ShowWindow(green, SW_HIDE);
  EXPECT_EQ(CommandTargetSlot(main), &gNoteSlots[kMainSlot]);
  EXPECT_EQ(ActiveNoteWindow(main), main);
  DestroyWindow(elsewhere);
}

TEST_F(TrayTest, RestartedTaskbarGetsEveryIconBack) {
  WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Red_Text0", "r"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  HWND main = gNoteSlots[0].window;
  HWND red = gNoteSlots[3].window;
  RemoveIcon(main);
  RemoveIcon(red);
  ASSERT_FALSE(ShellHasIcon(main));
  ASSERT_FALSE(ShellHasIcon(red));
  const UINT restarted = RegisterWindowMessageA("TaskbarCreated");
  // The shell broadcasts to every top-level window; the icons come back once, not per window.
  std::map<HWND, int> adds;
  {
    ImportRedirect redirect("shell32.dll", "Shell_NotifyIconA",
                            reinterpret_cast<void*>(CountIconAdds));
    ASSERT_TRUE(redirect.found());
    gIconAdds = &adds;
    gNotifyRedirect = &redirect;
    SendMessageA(red, restarted, 0, 0);
    SendMessageA(main, restarted, 0, 0);
    gNotifyRedirect = NULL;
    gIconAdds = NULL;
  }
  EXPECT_EQ((std::map<HWND, int>{{main, 1}, {red, 1}}), adds);
  EXPECT_TRUE(ShellHasIcon(main));
  EXPECT_TRUE(ShellHasIcon(red));
}

}  // namespace
