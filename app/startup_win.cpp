// The life of the application on its one thread: start-up, the message loop, shutdown.
//   RunStartup, RunMessageLoop, RunShutdown, ReleaseSingleInstance, kInstanceMutexName,
//   ResetRunState
#include <string.h>

#include "app/app.h"
#include "dialogs/dialogs.h"
#include "notes/notes.h"
#include "platform/wide_text.h"
#include "platform/front_dialogs.h"
#include "reminders/reminders.h"
#include "resources/ids.h"
#include "store/note_store.h"
#include "store/store.h"
#include "tray/tray.h"

static const char kProbeClass[] = "MemoraClass";
static const char kProbeTitle[] = "Noterra";
const char kInstanceMutexName[] = "Noterra single instance";
static const char kQuote = '"';

// Held from the first step of start-up to the end of shutdown.
static HANDLE sInstanceMutex = NULL;
// The notes' keys (MYACCEL), loaded once per run.
static HACCEL gAccelTable;

// A command-line name that cannot be held whole is refused rather than cut: a cut name
// would read and overwrite some other file. So is one whose side file has no path (a name
// too short to take the suffix, or a path too long), one no file may be called, and one
// whose store files would be the settings file itself: no page could ever be saved, or
// saving would destroy the others. The store's own path builder decides, so that the two
// can never disagree. A name with a blank reaches the program in quotes; the quotes are
// not part of it.
static bool TakeSettingsFileName(const char* commandLine) {
  if (commandLine != NULL && commandLine[0] != '\0') {
    size_t length = strlen(commandLine);
    if (length >= 2 && commandLine[0] == kQuote && commandLine[length - 1] == kQuote) {
      ++commandLine;
      length -= 2;
    }
    if (length >= sizeof(gSettingsFileName)) {
      return false;
    }
    memcpy(gSettingsFileName, commandLine, length);
    gSettingsFileName[length] = '\0';
  }
  return CanStoreTexts(gSettingsFileName);
}

// The main note's window, which the probe looks for, exists only once recovery, the
// buffers' sizing and the reminder scan are over: two starts at once could both pass it.
// The mutex is taken before anything else, and the window probe still refuses a start
// beside a run that began without one. A mutex that cannot be had at all refuses the start
// too: run without it, this could be the second of two.
static bool ClaimSingleInstance() {
  HANDLE mutex = CreateMutexA(NULL, FALSE, kInstanceMutexName);
  if (mutex == NULL) {
    return false;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  sInstanceMutex = mutex;
  return true;
}

void ReleaseSingleInstance() {
  if (sInstanceMutex != NULL) {
    CloseHandle(sInstanceMutex);
    sInstanceMutex = NULL;
  }
}

static void ReadPageSize() {
  long pageSize;
  if (ReadSettingNumber(kMainSection, kPageSizeKey, kGlobalKeyReadSize, &pageSize)) {
    gPageSize = static_cast<DWORD>(pageSize);
  }
}

static void ReadToolWindow() {
  if (ReadSettingsValue(kMainSection, kToolWindowKey, gStoredBuffer, gPageSize,
                        gSettingsFileName) != 0 &&
      ParseLong(gStoredBuffer) != 0) {
    SetUpCaptionLayout(true);
    gRunFlags.toolWindow = 1;
  }
}

// A coloured note comes up at start-up only when its page 0 shows something.
static bool StoredPageZeroHasText(const char* section) {
  ReadProfileText(section, PageTextKey(0).text, gStoredBuffer, gPageSize, gSettingsFileName);
  return !IsBlankStoredText(gStoredBuffer);
}

static void CreateStartupNotes(const DueReminder& alarm) {
  CreateNoteWindow(kMainSlot, alarm);
  for (int index = 1; index < kSlotCount; ++index) {
    if ((alarm.isDue && alarm.slot == index) ||
        StoredPageZeroHasText(kNoteSections[index])) {
      CreateNoteWindow(index, alarm);
    }
  }
}

// A note made once start-up is over has no start-up alarm to open at.
static void CreateLaterNote(int index) {
  const DueReminder none = {false, kNoReminder, kNoReminder, LocalDate()};
  CreateNoteWindow(index, none);
}

// The global settings, and text buffers sized so that every stored page fits them whole.
static bool ReadGlobalSettings() {
  ReadPageSize();
  if (!FitTextBuffersToStore(gSettingsFileName)) {
    return false;
  }
  ReadToolWindow();
  return true;
}

bool RunStartup(HINSTANCE instance, const char* commandLine) {
  gNoteWindowCalls.createNote = CreateLaterNote;
  gNoteWindowCalls.releaseNote = ReleaseNoteSlot;
  if (!ClaimSingleInstance()) {
    return false;
  }
  if (!TakeSettingsFileName(commandLine)) {
    ReleaseSingleInstance();
    return false;
  }
  SetUpCaptionLayout(false);
  if (FindWindowA(kProbeClass, kProbeTitle) != NULL) {
    ReleaseSingleInstance();
    return false;
  }
  RecoverSideFile(gSettingsFileName);
  // One read of each settings section and of the side file serves every read until the
  // notes exist; the alarm notice that may follow runs a message loop, where reads must see
  // the files as they are.
  BeginReadSnapshot(gSettingsFileName);
  if (!ReadGlobalSettings()) {
    EndReadSnapshot();
    ReleaseSingleInstance();
    return false;   // without the text buffers no page could be shown or saved
  }
  CreateCaptionFont();
  SetUpColoursAndBrushes();

  gInstance = instance;
  for (int i = 0; i < kSlotCount; ++i) {
    gNoteSlots[i].isEmpty = 0;
  }
  // The coloured notes' classes wait for their first note (CreateNoteWindow).
  PrepareNoteClass(kMainSlot);
  gAccelTable = LoadAcceleratorsA(gInstance, RES_ACCELERATORS);
  RegisterTaskbarRestart();

  const DueReminder alarm = ScanAtStartup();
  CreateStartupNotes(alarm);
  EndReadSnapshot();
  if (alarm.isDue) {
    // The notice holds the start-up in its own loop: the icons must be there meanwhile.
    AddPendingTrayIcons();
    ShowStartupAlarm(alarm);
  }
  SetTimer(gNoteSlots[kMainSlot].window, HOURLY_TIMER_ID, HOURLY_TIMER_PERIOD, NULL);
  gRunFlags.startupDone = 1;
  return true;
}

// Where the system has Unicode windows the loop takes Unicode messages: the editor then gets
// every character as typed, which an ANSI loop would first pass through the code page.
bool RunMessageLoop() {
  const bool isWide = HasWideWindows();
  MSG msg;
  for (;;) {
    const BOOL isTaken = isWide ? PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)
                                : PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE);
    if (!isTaken) {
      AddPendingTrayIcons();
      // Nothing holds a text in the buffers between messages; modal loops do not come here.
      ReleaseIdleTextBuffers();
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      return msg.wParam == static_cast<WPARAM>(kQuitSessionEnded);
    }
    HWND active = GetActiveWindow();
    if (active != NULL && IsNoteWindow(active) &&
        (isWide ? TranslateAcceleratorW(active, gAccelTable, &msg)
                : TranslateAcceleratorA(active, gAccelTable, &msg))) {
      continue;
    }
    TranslateMessage(&msg);
    if (isWide) {
      DispatchMessageW(&msg);
    } else {
      DispatchMessageA(&msg);
    }
  }
}

// Every note is stored before anything is released. If one cannot be, the run goes on with
// it on screen, as the close of a note does, rather than ending with its text. After the end
// of a session everything was stored when the end was asked for.
bool RunShutdown(bool sessionEnded) {
  // Nothing may end while an idle save's rewrite is still writing.
  FinishSideRewrite();
  if (!sessionEnded && !SaveEveryNote()) {
    SetTimer(gNoteSlots[kMainSlot].window, HOURLY_TIMER_ID, HOURLY_TIMER_PERIOD, NULL);
    return false;
  }
  gRunFlags.shuttingDown = 1;
  for (int i = 0; i < kSlotCount; ++i) {
    NoteSlot* slot = &gNoteSlots[i];
    if (!slot->isCreated) {
      continue;
    }
    if (i == kMainSlot) {
      KillTimer(slot->window, HOURLY_TIMER_ID);
    }
    ReleaseNoteSlot(slot);
  }
  DeleteColoursAndCaptionFont();
  UnregisterNoteClasses();
  FreeTextBuffers();
  ReleaseSingleInstance();
  return true;
}

void ResetRunState() {
  ResetSlotState();
  gAccelTable = NULL;
  ForgetNoteClasses();
  ResetCaptionLayout();
  ResetColourState();
  ResetTrayState();
  ResetReminderState();
  gMemBaseline = 0;
  gMemPeak = 0;
  ResetStoreState();
  ResetDialogsInFront();
  ReleaseSingleInstance();
}
