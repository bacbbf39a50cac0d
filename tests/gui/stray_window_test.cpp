// A note window that no created slot owns is not taken for the main note: its commands and
// its close must not store its (empty) editor over the main note's page.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

TEST(StrayNoteWindow, CommandsAndCloseAtAWindowNoSlotOwnsLeaveTheMainNoteAlone) {
  const std::string ini = UniqueSettingsName();
  WriteWindowsFile(ini, "[Memora]\r\nShowStartup=1\r\n");
  WriteWindowsFile(SideFileName(ini), SideFileBytes({{"Memora_Text0", "kept"}}));
  {
    AppRun run(ini);
    ASSERT_TRUE(run.started());
    NoteSlot& main = gNoteSlots[kMainSlot];
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
    const std::string settings = ReadWindowsFile(ini);
    const std::string pages = ReadWindowsFile(SideFileName(ini));
    // A window of the main note's class, as one still being created or left behind is.
    HWND stray = CreateWindowExA(0, kSlotIdentities[kMainSlot].className, "stray",
                                 WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, NULL, NULL, gInstance,
                                 NULL);
    ASSERT_NE(stray, static_cast<HWND>(NULL));
    SendMessageA(stray, WM_COMMAND, IDM_SAVE, 0);
    SendMessageA(stray, WM_CLOSE, 0, 0);
    PumpPending();
    EXPECT_EQ(ReadWindowsFile(SideFileName(ini)), pages);
    EXPECT_EQ(ReadWindowsFile(ini), settings);
    EXPECT_TRUE(IsWindowVisible(main.window));
    EXPECT_EQ(EditorText(main.window), "kept");
    if (IsWindow(stray)) {
      DestroyWindow(stray);
    }
    run.Stop();
  }
  DeleteWindowsFile(ini);
  DeleteWindowsFile(SideFileName(ini));
}

}  // namespace
