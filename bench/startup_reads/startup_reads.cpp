// How often start-up goes to the two files, printed per store: the settings sections read
// (GetPrivateProfileSectionA), the keys read one by one (GetPrivateProfileStringA) and the
// side file's opens, for start-up and for a note made later. Runs the real start-up in this
// process, as the GUI tests do, on a desktop such as scripts/test.sh brings up:
//   wine startup_reads.exe
//   main, CountKeyRead, CountSectionRead, CountOpen
#include <windows.h>

#include <stdio.h>

#include <string>

#include "app/app.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/startup_stores.h"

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

void PrintCalls(const char* store, const char* phase, FileCalls* calls) {
  printf("%-18s %-22s %3d section reads %3d key reads %3d side-file opens\n", store, phase,
         calls->sectionReads, calls->keyReads, calls->sideOpens);
  calls->keyReads = calls->sectionReads = calls->sideOpens = 0;
}

// False when the counting could not be set up or the program did not start.
bool MeasureStore(const StartupStore& store) {
  const std::string ini = UniqueSettingsName();
  WriteWindowsFile(ini, store.settings);
  WriteWindowsFile(SideFileName(ini), SideFileBytes(store.pairs));
  FileCalls calls;
  calls.sidePath = WindowsFilePath(SideFileName(ini));
  gCalls = &calls;
  ImportRedirect keyRead("kernel32.dll", "GetPrivateProfileStringA",
                         reinterpret_cast<void*>(CountKeyRead));
  ImportRedirect sectionRead("kernel32.dll", "GetPrivateProfileSectionA",
                             reinterpret_cast<void*>(CountSectionRead));
  ImportRedirect open("kernel32.dll", "_lopen", reinterpret_cast<void*>(CountOpen));
  calls.keyRead = &keyRead;
  calls.sectionRead = &sectionRead;
  calls.open = &open;
  bool measured = keyRead.found() && sectionRead.found() && open.found();
  if (measured) {
    OnNextDialog([](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); });
    AppRun run(ini);
    CancelDialogWatch();
    measured = run.started();
    if (measured) {
      PrintCalls(store.name, "start-up", &calls);
      SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_NEW, 0);
      PrintCalls(store.name, "a note made later", &calls);
    }
  }
  DeleteWindowsFile(ini);
  DeleteWindowsFile(SideFileName(ini));
  return measured;
}

}  // namespace

int main() {
  int failures = 0;
  for (const StartupStore& store : kStartupStores) {
    if (!MeasureStore(store)) {
      fprintf(stderr, "%s: could not count the file calls\n", store.name);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
