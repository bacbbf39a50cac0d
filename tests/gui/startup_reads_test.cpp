// Start-up and a note made later take every settings value from the sections they read whole:
// no key is read from the file one by one. How many sections and side-file opens that costs is
// a figure of bench/startup_reads/startup_reads.cpp.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/startup_stores.h"

namespace {

struct KeyReads {
  int count = 0;
  ImportRedirect* redirect = nullptr;
};
KeyReads* gKeyReads;

DWORD WINAPI CountKeyRead(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size,
                          LPCSTR file) {
  ++gKeyReads->count;
  typedef DWORD(WINAPI * Fn)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
  return reinterpret_cast<Fn>(gKeyReads->redirect->original())(section, key, fallback, buffer,
                                                               size, file);
}

void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, id, 0); }

class CountKeyReads {
 public:
  explicit CountKeyReads(KeyReads* reads) {
    gKeyReads = reads;
    reads->redirect = new ImportRedirect("kernel32.dll", "GetPrivateProfileStringA",
                                         reinterpret_cast<void*>(CountKeyRead));
    EXPECT_TRUE(reads->redirect->found());
  }
  ~CountKeyReads() {
    delete gKeyReads->redirect;
    gKeyReads = nullptr;
  }
};

TEST(StartupReads, NoKeyIsReadOneByOne) {
  for (const StartupStore& c : kStartupStores) {
    SCOPED_TRACE(c.name);
    const std::string ini = UniqueSettingsName();
    WriteWindowsFile(ini, c.settings);
    WriteWindowsFile(SideFileName(ini), SideFileBytes(c.pairs));
    KeyReads reads;
    {
      CountKeyReads count(&reads);
      OnNextDialog([](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); });
      AppRun run(ini);
      CancelDialogWatch();
      ASSERT_TRUE(run.started());
      EXPECT_EQ(reads.count, 0);
      // The tag's note is the blue one, whose page 0 is blank: it exists only for the alarm.
      const NoteSlot& blue = gNoteSlots[2];
      if (blue.isCreated) {
        EXPECT_EQ(blue.currentPage, 4);
        EXPECT_EQ(EditorText(blue.window), "#01/01/100 due");
      }
      Command(gNoteSlots[kMainSlot].window, IDM_NEW);
      EXPECT_EQ(reads.count, 0);
    }
    DeleteWindowsFile(ini);
    DeleteWindowsFile(SideFileName(ini));
  }
}

}  // namespace
