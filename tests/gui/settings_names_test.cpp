// Settings file names from the command line through the real start-up: names whose side,
// temporary or set-aside files would be the settings file itself are refused, a name in
// quotes is taken without them, and two starts never both run.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

// Each name is refused before anything is read or written. The files it names and the store
// files beside it (a side file, and the temporary file that start-up recovery would delete
// beside it) are left exactly as they were.
TEST(SettingsNames, NamesThatAreTheirOwnStoreFilesAreRefusedAndTouchNothing) {
  const std::string pages = SideFileBytes({{"Memora_Text0", "kept"}, {"Memora Green_Text0", "g"}});
  const char* const storeFiles[] = {"NR.DAT", "NR.$$$"};
  for (const char* name : {"NR.DAT", "nr.dat", "NR.$$$", "NR.BAD", "NR.BA3", "NR.ba9"}) {
    SCOPED_TRACE(name);
    for (const char* file : storeFiles) {
      WriteWindowsFile(file, pages);
    }
    WriteWindowsFile(name, pages);
    AppRun refused(name);
    EXPECT_FALSE(refused.started());
    EXPECT_EQ(gNoteSlots[kMainSlot].isCreated, 0);
    refused.Stop();
    EXPECT_TRUE(ReadWindowsFile(name) == pages);
    for (const char* file : storeFiles) {
      EXPECT_TRUE(ReadWindowsFile(file) == pages) << file;
      DeleteWindowsFile(file);
    }
    DeleteWindowsFile(name);
  }
}

// The system hands a name with a blank to the program in quotes. The run must read and
// store the files the name inside them gives, and a close must store what it hides.
TEST(SettingsNames, QuotedNameWithABlankIsTakenWithoutItsQuotes) {
  const std::string ini = "My notes.ini";
  const std::string side = "My notes.DAT";
  DeleteWindowsFile(ini);
  WriteWindowsFile(side, SideFileBytes({{"Memora_Text0", "kept"}}));
  {
    AppRun run("\"" + ini + "\"");
    ASSERT_TRUE(run.started());
    EXPECT_STREQ(gSettingsFileName, ini.c_str());
    NoteSlot& main = gNoteSlots[kMainSlot];
    EXPECT_EQ(EditorText(main.window), "kept");
    EXPECT_EQ(main.isPageCut, 0);
    SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "typed");
    SendMessageA(main.window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(main.window));
    EXPECT_TRUE(ReadWindowsFile(side) == SideFileBytes({{"Memora_Text0", "typed"}}));
  }
  EXPECT_NE(ReadWindowsFile(ini).find("PageSize=2048"), std::string::npos);
  DeleteWindowsFile(ini);
  DeleteWindowsFile(side);
}

// A page shown cut because its store could not be read is not known to be stored: its save
// must fail, so that the note stays up, until the store can be read again. (With the quotes
// in the name every file call failed this way, and each close hid the note as if saved.)
TEST(SettingsNames, PageTheStoreCouldNotGiveIsNotSavedAsStored) {
  const std::string ini = UniqueSettingsName();
  const std::string side = SideFileName(ini);
  const std::string pages = SideFileBytes({{"Memora_Text0", "zero"}, {"Memora_Text1", "one"}});
  WriteWindowsFile(side, pages);
  {
    AppRun run(ini);
    ASSERT_TRUE(run.started());
    NoteSlot& main = gNoteSlots[kMainSlot];
    HANDLE lock = CreateFileA(WindowsFilePath(side).c_str(), GENERIC_READ, 0, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    main.currentPage = 1;
    LoadPageText(main.window, &main);
    EXPECT_EQ(main.isPageCut, 1);
    EXPECT_FALSE(SavePageText(main.window, &main));
    CloseHandle(lock);
    EXPECT_TRUE(SavePageText(main.window, &main));
    EXPECT_TRUE(ReadWindowsFile(side) == pages);
  }
  DeleteWindowsFile(ini);
  DeleteWindowsFile(side);
}

// A quote left unpaired stays in the name, and no file may be called that: nothing could
// be read or stored under it.
TEST(SettingsNames, UnpairedQuoteIsRefused) {
  AppRun refused("\"My notes.ini");
  EXPECT_FALSE(refused.started());
}

bool MutexIsHeld() {
  HANDLE probe = CreateMutexA(NULL, FALSE, kInstanceMutexName);
  const bool held = probe != NULL && GetLastError() == ERROR_ALREADY_EXISTS;
  if (probe != NULL) {
    CloseHandle(probe);
  }
  return held;
}

// Another start that is still reading its files has no window yet for the probe to find:
// a start beside it must be refused all the same. The run holds the claim until its
// shutdown, and a refused start leaves none behind.
TEST(SingleInstance, StartBesideOneWithoutItsWindowYetIsRefused) {
  const std::string ini = UniqueSettingsName();
  HANDLE other = CreateMutexA(NULL, FALSE, kInstanceMutexName);
  ASSERT_NE(other, static_cast<HANDLE>(NULL));
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  {
    AppRun refused(ini);
    EXPECT_FALSE(refused.started());
    EXPECT_EQ(gNoteSlots[kMainSlot].isCreated, 0);
  }
  CloseHandle(other);
  EXPECT_FALSE(MutexIsHeld());

  {
    AppRun run(ini);
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(MutexIsHeld());
    // A second start, with whatever file, is refused and leaves the first run's claim.
    EXPECT_FALSE(RunStartup(GetModuleHandleA(NULL), "OTHER.INI"));
    EXPECT_TRUE(MutexIsHeld());
    run.Stop();
    EXPECT_FALSE(MutexIsHeld());
  }
  // A run begun without the claim is still found by its window.
  WNDCLASSA probeClass;
  ZeroMemory(&probeClass, sizeof(probeClass));
  probeClass.lpfnWndProc = DefWindowProcA;
  probeClass.hInstance = GetModuleHandleA(NULL);
  probeClass.lpszClassName = "MemoraClass";
  ASSERT_NE(RegisterClassA(&probeClass), 0);
  HWND running = CreateWindowA("MemoraClass", "Noterra", WS_OVERLAPPED, 0, 0, 10, 10, NULL,
                               NULL, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(running, static_cast<HWND>(NULL));
  {
    AppRun refused(ini);
    EXPECT_FALSE(refused.started());
  }
  DestroyWindow(running);
  UnregisterClassA("MemoraClass", GetModuleHandleA(NULL));
  EXPECT_FALSE(MutexIsHeld());
  // Refused names release it too.
  {
    AppRun refused("X.DAT");
    EXPECT_FALSE(refused.started());
  }
  EXPECT_FALSE(MutexIsHeld());
  DeleteWindowsFile(ini);
  DeleteWindowsFile(SideFileName(ini));
}

}  // namespace
