// How often start-up goes to the two files: each settings section is read once and the side
// file opened once, however many keys and pages start-up looks at.
#include <gtest/gtest.h>

#include <string>

#include "app/slots.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

// Counts profile-key reads, section reads and side-file opens by redirecting three kernel32
// imports to wrappers that add one and then call the original, so the program still works on real
// files. CountFileCalls puts the redirects in place and publishes the counters through gCalls,
// which the wrappers read. The test runs each start-up case under it, checks the totals, then
// zeroes them and counts again for one note made with New.
struct FileCalls {
  std::string sidePath;
  int keyReads = 0;
  int sectionReads = 0;
  int sideOpens = 0;
  ImportRedirect* keyRead = nullptr;
  ImportRedirect* sectionRead = nullptr;
  ImportRedirect* open = nullptr;
};
// The wrappers must keep the signatures of the Windows functions, which leave no room for a
// context argument, so they find the counters here. It is null outside the life of a
// CountFileCalls, and only one of those can be active at a time.
FileCalls* gCalls;

DWORD WINAPI CountKeyRead(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size,
                          LPCSTR file) {
  ++gCalls->keyReads;
  typedef DWORD(WINAPI * Fn)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
  return reinterpret_cast<Fn>(gCalls->keyRead->original())(section, key, fallback, buffer, size,
                                                           file);
}

DWORD WINAPI CountSectionRead(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  ++gCalls->sectionReads;
  typedef DWORD(WINAPI * Fn)(LPCSTR, LPSTR, DWORD, LPCSTR);
  return reinterpret_cast<Fn>(gCalls->sectionRead->original())(section, buffer, size, file);
}

HFILE WINAPI CountOpen(LPCSTR path, int mode) {
  // Windows paths ignore case, so the comparison does too. Opens of other files are passed on
  // uncounted.
  if (lstrcmpiA(path, gCalls->sidePath.c_str()) == 0) {
    ++gCalls->sideOpens;
  }
  typedef HFILE(WINAPI * Fn)(LPCSTR, int);
  return reinterpret_cast<Fn>(gCalls->open->original())(path, mode);
}

void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, id, 0); }

class CountFileCalls {
 public:
  CountFileCalls(FileCalls* calls, const std::string& ini) {
    calls->sidePath = WindowsFilePath(SideFileName(ini));
    // Set before the first redirect exists, because a wrapper dereferences it on its first call.
    gCalls = calls;
    calls->keyRead = new ImportRedirect("kernel32.dll", "GetPrivateProfileStringA",
                                        reinterpret_cast<void*>(CountKeyRead));
    calls->sectionRead = new ImportRedirect("kernel32.dll", "GetPrivateProfileSectionA",
                                            reinterpret_cast<void*>(CountSectionRead));
    calls->open = new ImportRedirect("kernel32.dll", "_lopen", reinterpret_cast<void*>(CountOpen));
    EXPECT_TRUE(calls->keyRead->found() && calls->sectionRead->found() && calls->open->found());
  }
  ~CountFileCalls() {
    // The redirects go before gCalls is cleared, so no wrapper is left in place to run with a null
    // pointer.
    delete gCalls->open;
    delete gCalls->sectionRead;
    delete gCalls->keyRead;
    gCalls = nullptr;
  }
};

struct StartupCase {
  const char* name;
  const char* settings;
  std::initializer_list<std::pair<std::string, std::string>> pairs;
  int sectionReads;
  int sideOpens;
};

const StartupCase kStartups[] = {
    {"three notes",
     "[Memora]\r\nPosX=40\r\nPosY=30\r\nTitle0=Main\r\n"
     "[Memora Green]\r\nTitle1=Green\r\n[Memora Red]\r\nlfWeight=700\r\n",
     {{"Memora_Text0", "main"},
      {"Memora Green_Text0", "green"},
      {"Memora Red_Text0", "red"},
      {"Memora Blue_Text4", "blue"}},
     kNoteSectionCount,
     1},
    // The scan marks the tag done, which rewrites the side file (one open to copy it); the
    // notes are then made from both files read again, once, and show the mark.
    {"a tag that fires",
     "[Memora]\r\nShowStartup=0\r\n",
     {{"Memora_Text0", "main"}, {"Memora Blue_Text4", "@01/01/100 due"}},
     2 * kNoteSectionCount,
     3},
};

TEST(StartupReads, EachSectionIsReadOnceAndTheSideFileOpenedOnce) {
  for (const StartupCase& c : kStartups) {
    SCOPED_TRACE(c.name);
    const std::string ini = UniqueSettingsName();
    WriteWindowsFile(ini, c.settings);
    WriteWindowsFile(SideFileName(ini), SideFileBytes(c.pairs));
    FileCalls calls;
    {
      // Declared before the run so that it is destroyed after it: file calls made while the
      // program exits still pass through the wrappers and need gCalls.
      CountFileCalls count(&calls, ini);
      // Armed before start-up, since the alarm's modal box would otherwise hold it up. The case
      // without a due tag shows no alarm, so the watch is cancelled afterwards.
      OnNextDialog([](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); });
      AppRun run(ini);
      CancelDialogWatch();
      ASSERT_TRUE(run.started());
      EXPECT_EQ(calls.keyReads, 0);
      EXPECT_EQ(calls.sectionReads, c.sectionReads);
      EXPECT_EQ(calls.sideOpens, c.sideOpens);
      if (gAlarmFound) {
        EXPECT_EQ(EditorText(gNoteSlots[gAlarmSlot].window), "#01/01/100 due");
      }
      // A note made later reads its own section and the side file once more.
      calls.keyReads = calls.sectionReads = calls.sideOpens = 0;
      Command(gNoteSlots[kMainSlot].window, IDM_NEW);
      EXPECT_EQ(calls.keyReads, 0);
      EXPECT_EQ(calls.sectionReads, 1);
      EXPECT_EQ(calls.sideOpens, 1);
    }
    DeleteWindowsFile(ini);
    DeleteWindowsFile(SideFileName(ini));
  }
}

}  // namespace
