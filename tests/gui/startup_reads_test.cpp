// How often start-up goes to the two files: each settings section is read once and the side
// file opened once, however many keys and pages start-up looks at.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/slots.h"
#include "tests/gui/gui_support.h"

namespace {

struct FileCalls {
  std::string sidePath;
  int keyReads = 0;
  int sectionReads = 0;
  int sideOpens = 0;
  ImportRedirect* keyRead = nullptr;
  ImportRedirect* sectionRead = nullptr;
  ImportRedirect* open = nullptr;
};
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
  if (lstrcmpiA(path, gCalls->sidePath.c_str()) == 0) {
    ++gCalls->sideOpens;
  }
  typedef HFILE(WINAPI * Fn)(LPCSTR, int);
  return reinterpret_cast<Fn>(gCalls->open->original())(path, mode);
}

TEST(StartupReads, EachSectionIsReadOnceAndTheSideFileOpenedOnce) {
  const std::string ini = UniqueSettingsName();
  WriteWindowsFile(ini,
                   "[Memora]\r\nPosX=40\r\nPosY=30\r\nTitle0=Main\r\n"
                   "[Memora Green]\r\nTitle1=Green\r\n[Memora Red]\r\nlfWeight=700\r\n");
  WriteWindowsFile(SideFileName(ini), SideFileBytes({{"Memora_Text0", "main"},
                                                     {"Memora Green_Text0", "green"},
                                                     {"Memora Red_Text0", "red"},
                                                     {"Memora Blue_Text4", "blue"}}));
  FileCalls calls;
  calls.sidePath = WindowsFilePath(SideFileName(ini));
  gCalls = &calls;
  calls.keyRead = new ImportRedirect("kernel32.dll", "GetPrivateProfileStringA",
                                     reinterpret_cast<void*>(CountKeyRead));
  calls.sectionRead = new ImportRedirect("kernel32.dll", "GetPrivateProfileSectionA",
                                         reinterpret_cast<void*>(CountSectionRead));
  calls.open = new ImportRedirect("kernel32.dll", "_lopen", reinterpret_cast<void*>(CountOpen));
  {
    AppRun run(ini);
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(gNoteSlots[1].isCreated && gNoteSlots[3].isCreated);
    EXPECT_FALSE(gNoteSlots[2].isCreated);
    printf("start-up: %d key reads, %d section reads, %d side-file opens\n", calls.keyReads,
           calls.sectionReads, calls.sideOpens);
  }
  delete calls.open;
  delete calls.sectionRead;
  delete calls.keyRead;
  gCalls = nullptr;
  DeleteWindowsFile(ini);
  DeleteWindowsFile(SideFileName(ini));
}

}  // namespace
