// Start-up and a note made later take every settings value from the sections they read whole:
// no key is read from the file one by one. How many sections and side-file opens that costs is
// a figure of bench/startup_reads/startup_reads.cpp.
#include <gtest/gtest.h>

#include <string>

#include "app/slots.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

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

struct StartupCase {
  const char* name;
  const char* settings;
  std::initializer_list<std::pair<std::string, std::string>> pairs;
};

const StartupCase kStartups[] = {
    {"three notes",
     "[Memora]\r\nPosX=40\r\nPosY=30\r\nTitle0=Main\r\n"
     "[Memora Green]\r\nTitle1=Green\r\n[Memora Red]\r\nlfWeight=700\r\n",
     {{"Memora_Text0", "main"},
      {"Memora Green_Text0", "green"},
      {"Memora Red_Text0", "red"},
      {"Memora Blue_Text4", "blue"}}},
    // The scan marks the tag done, which rewrites the side file; the notes are then made from
    // both files read again, and show the mark.
    {"a tag that fires",
     "[Memora]\r\nShowStartup=0\r\n",
     {{"Memora_Text0", "main"}, {"Memora Blue_Text4", "@01/01/100 due"}}},
};

TEST(StartupReads, NoKeyIsReadOneByOne) {
  for (const StartupCase& c : kStartups) {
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
      if (gAlarmFound) {
        EXPECT_EQ(EditorText(gNoteSlots[gAlarmSlot].window), "#01/01/100 due");
      }
      Command(gNoteSlots[kMainSlot].window, IDM_NEW);
      EXPECT_EQ(reads.count, 0);
    }
    DeleteWindowsFile(ini);
    DeleteWindowsFile(SideFileName(ini));
  }
}

}  // namespace
