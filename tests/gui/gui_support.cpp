// Support for the GUI tests (see gui_support.h).
#include "tests/gui/gui_support.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "app/app.h"
#include "notes/notes.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tray/tray.h"
#include "tests/support/side_file_codec.h"

// Gives GUI tests files in the Windows directory, a message pump, answers to modal dialogs, hooks
// on imported functions and whole program runs inside the test process. An AppRun resets the run
// state and starts the program on a settings name; the test then pumps messages until what it
// waits for holds, and Stop shuts the program down and destroys the thread's windows. Dialogs are
// answered from a thread timer, because a modal loop holds up the test's own code until the dialog
// ends. The one dialog watch lives in file-level variables, so a new watch replaces the last.
std::string WindowsFilePath(const std::string& name) {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, sizeof(dir));
  return std::string(dir) + "\\" + name;
}

void WriteWindowsFile(const std::string& name, const std::string& bytes) {
  FILE* f = fopen(WindowsFilePath(name).c_str(), "wb");
  if (f != NULL) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
}

std::string ReadWindowsFile(const std::string& name) {
  return side_file::ReadWholeFile(WindowsFilePath(name));
}

void DeleteWindowsFile(const std::string& name) { DeleteFileA(WindowsFilePath(name).c_str()); }

std::string UniqueSettingsName() {
  static int counter = 0;
  char name[32];
  // The process's own part keeps names apart when test programs run side by side; the
  // separator keeps process 12's 34th name apart from process 123's 4th.
  snprintf(name, sizeof(name), "G%lu_%d.INI", GetCurrentProcessId(), ++counter);
  DeleteWindowsFile(name);
  DeleteWindowsFile(SideFileName(name));
  return name;
}

std::string SideFileName(const std::string& settingsName) {
  // Cuts three characters and keeps the dot, G3211.INI giving G3211.DAT, so the name needs a
  // three-letter extension.
  return settingsName.substr(0, settingsName.size() - 3) + "DAT";
}

void NoteFilesTest::SetUp() { ini_ = UniqueSettingsName(); }

void NoteFilesTest::TearDown() {
  DeleteWindowsFile(ini_);
  DeleteWindowsFile(SideFileName(ini_));
}

void NoteFilesTest::Prepare(const std::string& settings, const std::string& side) {
  WriteWindowsFile(ini_, settings);
  if (!side.empty()) {
    WriteWindowsFile(SideFileName(ini_), side);
  }
}

std::string SideFileBytes(const std::initializer_list<std::pair<std::string, std::string>>& pairs) {
  return side_file::SideBytes(side_file::Pairs(pairs));
}

void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The main note's destroy handling ends the run; the test sees it through the state.
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // What the program's own loop does each time its queue runs empty.
  AddPendingTrayIcons();
  ReleaseIdleTextBuffers();
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Pumping comes before the test of the predicate, so messages already queued count even with a
    // timeout of zero.
    PumpPending();
    if (done()) {
      return true;
    }
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (GetTickCount() - start > timeoutMs) {
      return false;
    }
    // Wakes on input, or after 20 ms at the latest, since the predicate may come true without a
    // message.
    MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
  }
}

// ---- dialog watch -----------------------------------------------------------------------

static std::function<void(HWND)> gDialogHandler;
static std::string gDialogClass;
static HWND gDialogPassed;
static UINT_PTR gDialogTimer;

struct FindDialog {
  const char* className;
  HWND passed;
  HWND found;
};

static BOOL CALLBACK FindThreadDialog(HWND window, LPARAM param) {
  FindDialog* find = reinterpret_cast<FindDialog*>(param);
  char cls[64];
  GetClassNameA(window, cls, sizeof(cls));
  // A dialog is hidden while it is being set up; waiting until it is visible gives the handler one
  // whose controls exist.
  if (window != find->passed && IsWindowVisible(window) && strcmp(cls, find->className) == 0) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

static void CALLBACK DialogWatchTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!gDialogHandler) {
    return;
  }
  FindDialog find = {gDialogClass.c_str(), gDialogPassed, NULL};
  EnumThreadWindows(GetCurrentThreadId(), FindThreadDialog, reinterpret_cast<LPARAM>(&find));
  if (find.found == NULL) {
    return;
  }
  // Copied because CancelDialogWatch clears gDialogHandler. The watch ends before the call, so the
  // handler runs once even if it pumps messages, and a new watch it sets is kept.
  std::function<void(HWND)> handler = gDialogHandler;
  CancelDialogWatch();
  handler(find.found);
}

void OnNextDialog(const std::function<void(HWND)>& handler, const char* className, HWND passed) {
  CancelDialogWatch();
  gDialogHandler = handler;
  gDialogClass = className;
  gDialogPassed = passed;
  // With no window, the timer's messages go to the thread's queue and any loop that dispatches
  // them calls DialogWatchTick, a modal dialog's loop included. The system picks the id, which
  // KillTimer needs later.
  gDialogTimer = SetTimer(NULL, 0, 30, DialogWatchTick);
}

void CancelDialogWatch() {
  if (gDialogTimer != 0) {
    KillTimer(NULL, gDialogTimer);
    gDialogTimer = 0;
  }
  gDialogHandler = nullptr;
}

bool RunWithDialog(const std::function<void()>& action, const std::function<void(HWND)>& answer,
                   const char* className) {
  bool shown = false;
  OnNextDialog(
      [&](HWND dialog) {
        shown = true;
        answer(dialog);
      },
      className);
  action();
  // If the action opened no dialog the watch is still set, and its handler refers to locals that
  // end with this call.
  CancelDialogWatch();
  return shown;
}

static const DWORD kFirstNotifyIconDataSize = 88;   // the record's first form, as the program's

// A modify of a missing icon fails, and changes nothing in one that is there.
bool ShellHasIcon(HWND note) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = kFirstNotifyIconDataSize;
  data.hWnd = note;
  data.uID = TRAY_ICON_ID;
  data.uFlags = 0;
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

void FireIdleTimer(HWND note) {
  NoteSlot* slot = FindCreatedSlotOrNull(note);
  if (slot != NULL) {
    slot->lastChangeTick = GetTickCount() - IDLE_SAVE_DELAY;
  }
  SendMessageA(note, WM_TIMER, IDLE_SAVE_TIMER_ID, 0);
}

std::string EditorText(HWND note) {
  // The extra byte holds the terminator, so an empty editor still gives a buffer of one byte.
  std::vector<char> text(GetWindowTextLengthA(GetDlgItem(note, IDE_NOTE_EDITOR)) + 1);
  GetDlgItemTextA(note, IDE_NOTE_EDITOR, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// ---- import-table redirection ----------------------------------------------------------

// Every import slot of this executable that holds `original` (a module may import one
// function through several descriptors).
static std::vector<void**> ImportSlots(void* original) {
  std::vector<void**> slots;
  BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(NULL));
  IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) {
    return slots;
  }
  IMAGE_IMPORT_DESCRIPTOR* d =
      reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
  for (; d->Name != 0; ++d) {
    IMAGE_THUNK_DATA* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; thunk->u1.Function != 0; ++thunk) {
      // The loader has put resolved addresses in this table, so a slot is recognised by the
      // address it holds, not by name.
      if (reinterpret_cast<void*>(thunk->u1.Function) == original) {
        slots.push_back(reinterpret_cast<void**>(&thunk->u1.Function));
      }
    }
  }
  return slots;
}

static void WriteSlot(void** slot, void* value) {
  DWORD old;
  // Import slots may lie in read-only memory, so the page is made writable for the store and then
  // gets its former protection back.
  VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof(*slot), old, &old);
}

ImportRedirect::ImportRedirect(const char* dll, const char* function, void* replacement) {
  original_ = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), function));
  slots_ = ImportSlots(original_);
  for (void** slot : slots_) {
    WriteSlot(slot, replacement);
  }
}

ImportRedirect::~ImportRedirect() {
  for (void** slot : slots_) {
    WriteSlot(slot, original_);
  }
}

SaveBlocker::SaveBlocker(const std::string& settingsName)
    : path_(WindowsFilePath(settingsName.substr(0, settingsName.size() - 3) + "$$$")) {
  // Fails if the name already exists; made_ then stays false and Lift leaves alone what this
  // object did not create.
  made_ = CreateDirectoryA(path_.c_str(), NULL) != FALSE;
}

void SaveBlocker::Lift() {
  if (made_) {
    RemoveDirectoryA(path_.c_str());
    made_ = false;
  }
}

// ---- one run of the program -------------------------------------------------------------

// The files in `folder` (a path that ends in its separator) whose names match `pattern`.
static void RemoveMatching(const std::string& folder, const std::string& pattern) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileA((folder + found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

static void RemoveDailyCopiesOfStem(const std::string& backups, const std::string& stem) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((backups + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && found.cFileName[0] != '.') {
      RemoveMatching(backups + found.cFileName + "\\", stem + "*");
      RemoveDirectoryA((backups + found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  RemoveDirectoryA(backups.c_str());
}

// Test programs running side by side take turns: a folder that another one is removing
// cannot be listed meanwhile, and the copies in it would stay behind.
static const char kDailyCopiesLock[] = "NoterraTestsDailyCopies";
static const DWORD kDailyCopiesLockWaitMs = 10000;

// The copies the store made of a run's two files, in the backup folder beside them, and
// every backup folder left empty: test programs that run thousands of starts would otherwise
// pile them up, and a test of the copies lists every day folder there. A folder that goes just
// as another test program makes a copy in it costs that program only its copy.
static void RemoveDailyCopies(const std::string& givenName) {
  // A name given in quotes, as the system hands over one with a blank, stores under the name
  // inside them.
  const bool quoted = givenName.size() >= 2 && givenName[0] == '"' &&
                      givenName[givenName.size() - 1] == '"';
  const std::string settingsName = quoted ? givenName.substr(1, givenName.size() - 2) : givenName;
  const size_t separator = settingsName.find_last_of("\\/");
  const std::string folder = separator == std::string::npos
                                 ? WindowsFilePath("")
                                 : settingsName.substr(0, separator + 1);
  const std::string name =
      separator == std::string::npos ? settingsName : settingsName.substr(separator + 1);
  if (name.size() < 3) {
    return;
  }
  const std::string stem = name.substr(0, name.size() - 3);   // the side file's name differs there
  HANDLE lock = CreateMutexA(NULL, FALSE, kDailyCopiesLock);
  const bool held =
      lock != NULL && WaitForSingleObject(lock, kDailyCopiesLockWaitMs) == WAIT_OBJECT_0;
  RemoveDailyCopiesOfStem(folder + kBackupFolderName + "\\", stem);
  if (held) {
    ReleaseMutex(lock);
  }
  if (lock != NULL) {
    CloseHandle(lock);
  }
}

AppRun::AppRun(const std::string& settingsName) : settingsName_(settingsName) {
  ResetRunState();
  started_ = RunStartup(GetModuleHandleA(NULL), settingsName.c_str());
}

static BOOL CALLBACK CollectThreadWindow(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

void AppRun::Stop(bool sessionEnded) {
  if (stopped_ || !started_) {
    stopped_ = true;
    return;
  }
  stopped_ = true;
  CancelDialogWatch();
  RunShutdown(sessionEnded);
  // The program leaves its note windows hidden until the process ends; a test process runs
  // many programs, so the windows go now and the classes can really be unregistered.
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectThreadWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND w : windows) {
    DestroyWindow(w);
  }
  for (int i = 0; i < kSlotCount; ++i) {
    UnregisterClassA(kSlotIdentities[i].className, GetModuleHandleA(NULL));
  }
  PumpPending();
  RemoveDailyCopies(settingsName_);
}

void AppRun::Release() { Stop(true); }

AppRun::~AppRun() { Stop(); }
