// Removing a coloured note (Destroy) through the real window procedure when the store
// cannot take the removal, and the question asked first when a stored page cannot be read.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"
#include "tests/support/side_file_codec.h"

namespace {

const int kGreenSlot = 1;
const char kGreenSection[] = "Memora Green";

// ---- faults a removal meets -------------------------------------------------------------

ImportRedirect* gMoveRedirect = nullptr;
ImportRedirect* gProfileRedirect = nullptr;

// The rename that would put in place a side file without the green note's pages fails,
// as when the side file cannot be replaced; every other rename goes through.
BOOL WINAPI FailRenameWithoutGreen(LPCSTR from, LPCSTR to, DWORD flags) {
  typedef BOOL(WINAPI * Move)(LPCSTR, LPCSTR, DWORD);
  if (side_file::ReadWholeFile(from).find("Memora Green_") == std::string::npos) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return reinterpret_cast<Move>(gMoveRedirect->original())(from, to, flags);
}

// The green note's settings section cannot be removed.
BOOL WINAPI FailGreenSectionRemoval(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  typedef BOOL(WINAPI * Write)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
  if (key == NULL && section != NULL && strcmp(section, kGreenSection) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return reinterpret_cast<Write>(gProfileRedirect->original())(section, key, value, file);
}

class NoteRemoval : public NoteFilesTest {
 protected:
  // A green note with two pages and a page title, up at start-up.
  void PrepareGreenNote() {
    WriteWindowsFile(ini_, "[Memora]\r\nShowStartup=1\r\n[Memora Green]\r\nTitle5=Kept\r\n");
    WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora Green_Text0", "green"},
                                                        {"Memora Green_Text5", "five"}}));
  }
  std::string Stored(const char* key) {
    char value[256] = "";
    ReadProfileText(kGreenSection, key, value, sizeof value, ini_.c_str());
    return value;
  }
  std::string Setting(const char* key) {
    char value[256] = "";
    GetPrivateProfileStringA(kGreenSection, key, "", value, sizeof value, ini_.c_str());
    return value;
  }
  // Destroy on the green note, Yes to its question; false when no question came.
  static bool DestroyGreen() {
    return RunWithDialog(
        [] { SendMessageA(gNoteSlots[kGreenSlot].window, WM_COMMAND, IDM_DESTROY, 0); },
        [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });
  }
};

// A removal the store did not take keeps the note, on screen with its text and its icon,
// as a close that could not be stored does: gone now, it would come back at the next
// start with nothing said. Once the store takes it, the same command removes the note.
TEST_F(NoteRemoval, RemovalTheStoreCannotTakeKeepsTheNote) {
  struct Case {
    const char* fault;
    std::function<ImportRedirect*()> inject;
    bool pagesStay;   // the side file is rewritten first, the settings section last
  } cases[] = {
      {"side file cannot be replaced",
       [] {
         return gMoveRedirect = new ImportRedirect("kernel32.dll", "MoveFileExA",
                                                   reinterpret_cast<void*>(FailRenameWithoutGreen));
       },
       true},
      {"settings section cannot be removed",
       [] {
         return gProfileRedirect =
                    new ImportRedirect("kernel32.dll", "WritePrivateProfileStringA",
                                       reinterpret_cast<void*>(FailGreenSectionRemoval));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    PrepareGreenNote();
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    NoteSlot& green = gNoteSlots[kGreenSlot];
    ASSERT_TRUE(green.isCreated);
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(green.window) != 0; }));
    HWND window = green.window;

    ImportRedirect* fault = c.inject();
    ASSERT_TRUE(fault->found());
    EXPECT_TRUE(DestroyGreen());
    PumpPending();
    delete fault;
    gMoveRedirect = nullptr;
    gProfileRedirect = nullptr;

    EXPECT_TRUE(green.isCreated);
    EXPECT_EQ(green.window, window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(EditorText(window), "green");
    EXPECT_TRUE(ShellHasIcon(window));
    EXPECT_EQ(Setting("Title5"), "Kept");
    if (c.pagesStay) {
      EXPECT_EQ(Stored("Text0"), "green");
      EXPECT_EQ(Stored("Text5"), "five");
    }

    EXPECT_TRUE(DestroyGreen());
    PumpPending();
    EXPECT_FALSE(green.isCreated);
    EXPECT_FALSE(ShellHasIcon(window));
    EXPECT_EQ(Stored("Text0"), "");
    EXPECT_EQ(Stored("Text5"), "");
    EXPECT_EQ(Setting("Title5"), "");
    run.Stop();
  }
}

HGLOBAL WINAPI NoMemory(UINT, SIZE_T) { return NULL; }

// An empty note goes without a question, but a stored page that cannot be read whole is
// not known to be empty: it counts as text, and No keeps the note and every page.
TEST_F(NoteRemoval, PageThatCannotBeReadWholeIsAskedAbout) {
  // The head of the page, all the buffers could hold, is blank; its text lies beyond.
  const std::string blankHead = std::string(3 * kDefaultPageSize, ' ') + "text";
  struct Case {
    const char* fault;
    bool lockSideFile;   // else no memory to grow the buffers for the page
  } cases[] = {
      {"no memory to read the page whole", false},
      {"side file cannot be opened", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    WriteWindowsFile(ini_, "[Memora]\r\nShowStartup=1\r\n");
    WriteWindowsFile(SideFileName(ini_), "");
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_NEW, 0);
    NoteSlot& green = gNoteSlots[kGreenSlot];
    ASSERT_TRUE(green.isCreated);
    ASSERT_EQ(EditorText(green.window), "");
    // Stored after the buffers were sized, as by another page's save.
    const std::string side = SideFileBytes({{"Memora Green_Text4", blankHead}});
    WriteWindowsFile(SideFileName(ini_), side);

    std::unique_ptr<ImportRedirect> noMemory;
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.lockSideFile) {
      lock = CreateFileA(WindowsFilePath(SideFileName(ini_)).c_str(), GENERIC_READ, 0, NULL,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
      ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    } else {
      noMemory.reset(
          new ImportRedirect("kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(NoMemory)));
      ASSERT_TRUE(noMemory->found());
    }
    const bool asked = RunWithDialog(
        [] { SendMessageA(gNoteSlots[kGreenSlot].window, WM_COMMAND, IDM_DESTROY, 0); },
        [](HWND box) { PostMessageA(box, WM_COMMAND, IDNO, 0); });
    noMemory.reset();
    if (lock != INVALID_HANDLE_VALUE) {
      CloseHandle(lock);
    }
    EXPECT_TRUE(asked);
    PumpPending();
    EXPECT_TRUE(green.isCreated);
    EXPECT_TRUE(ReadWindowsFile(SideFileName(ini_)) == side);
    run.Stop();
  }
}

}  // namespace
