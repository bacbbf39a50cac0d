// The note operations with every file, profile and memory call failing in turn: for each N
// the Nth such call of the operation fails (once, or from then on), until the operation
// runs through without meeting a failure. After each run: every page reads back as its old
// or its new text, the side file is well-formed, and text the store does not hold is still
// on screen.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "platform/local_date.h"
#include "platform/shell_notify.h"
#include "reminders/reminders.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/support/failure_points.h"
#include "tests/support/side_file_codec.h"
#include "tests/gui/gui_support.h"
#include "tests/local_date_support.h"

namespace {

// ---- the injection ----------------------------------------------------------------------

struct Injection {
  bool armed;
  bool lasting;   // every call from the Nth on fails, as on a full or vanished disk
  int failAt;
  int calls;
  bool failed;
  const char* firstFailed;   // the function whose call failed first, for the report
  const char* only;          // when set, only this function's calls are counted
};
Injection gInjection;

bool FailThisCall(const char* function) {
  if (!gInjection.armed || (gInjection.only != nullptr && lstrcmpA(gInjection.only, function) != 0)) {
    return false;
  }
  ++gInjection.calls;
  const bool fail = gInjection.calls == gInjection.failAt ||
                    (gInjection.lasting && gInjection.calls > gInjection.failAt);
  if (fail && !gInjection.failed) {
    gInjection.firstFailed = function;
  }
  gInjection.failed = gInjection.failed || fail;
  return fail;
}

// The functions themselves, for passing calls on; filled as the redirections are made.
struct Originals {
  HFILE(WINAPI* lopen)(LPCSTR, int);
  HFILE(WINAPI* lcreat)(LPCSTR, int);
  UINT(WINAPI* lread)(HFILE, LPVOID, UINT);
  UINT(WINAPI* lwrite)(HFILE, LPCCH, UINT);
  LONG(WINAPI* llseek)(HFILE, LONG, int);
  HFILE(WINAPI* lclose)(HFILE);
  BOOL(WINAPI* deleteFile)(LPCSTR);
  BOOL(WINAPI* moveFileEx)(LPCSTR, LPCSTR, DWORD);
  BOOL(WINAPI* flushFile)(HANDLE);
  DWORD(WINAPI* getProfileString)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
  DWORD(WINAPI* getProfileSection)(LPCSTR, LPSTR, DWORD, LPCSTR);
  BOOL(WINAPI* writeProfileString)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
  HGLOBAL(WINAPI* globalAlloc)(UINT, SIZE_T);
};
Originals gOriginal;

HFILE WINAPI FailingLopen(LPCSTR path, int mode) {
  return FailThisCall("_lopen") ? HFILE_ERROR : gOriginal.lopen(path, mode);
}
HFILE WINAPI FailingLcreat(LPCSTR path, int attributes) {
  return FailThisCall("_lcreat") ? HFILE_ERROR : gOriginal.lcreat(path, attributes);
}
UINT WINAPI FailingLread(HFILE file, LPVOID buffer, UINT count) {
  return FailThisCall("_lread") ? static_cast<UINT>(HFILE_ERROR) : gOriginal.lread(file, buffer, count);
}
UINT WINAPI FailingLwrite(HFILE file, LPCCH buffer, UINT count) {
  return FailThisCall("_lwrite") ? static_cast<UINT>(HFILE_ERROR) : gOriginal.lwrite(file, buffer, count);
}
LONG WINAPI FailingLlseek(HFILE file, LONG offset, int origin) {
  return FailThisCall("_llseek") ? HFILE_ERROR : gOriginal.llseek(file, offset, origin);
}
// A close that fails still lets the handle go, as the system does; what was written may not
// have reached the disk, so the caller must not trust the file.
HFILE WINAPI FailingLclose(HFILE file) {
  const bool fail = FailThisCall("_lclose");
  const HFILE result = gOriginal.lclose(file);
  return fail ? HFILE_ERROR : result;
}
BOOL WINAPI FailingDeleteFile(LPCSTR path) {
  return FailThisCall("DeleteFileA") ? FALSE : gOriginal.deleteFile(path);
}
BOOL WINAPI FailingMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  return FailThisCall("MoveFileExA") ? FALSE : gOriginal.moveFileEx(from, to, flags);
}
BOOL WINAPI FailingFlushFile(HANDLE file) {
  return FailThisCall("FlushFileBuffers") ? FALSE : gOriginal.flushFile(file);
}
// A settings read that fails reads as a missing key: the default, as when the file cannot be
// opened.
DWORD WINAPI FailingGetProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                                     DWORD size, LPCSTR file) {
  if (!FailThisCall("GetPrivateProfileStringA")) {
    return gOriginal.getProfileString(section, key, fallback, buffer, size, file);
  }
  if (buffer == NULL || size == 0) {
    return 0;
  }
  lstrcpynA(buffer, fallback != NULL ? fallback : "", static_cast<int>(size));
  return static_cast<DWORD>(lstrlenA(buffer));
}
DWORD WINAPI FailingGetProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!FailThisCall("GetPrivateProfileSectionA")) {
    return gOriginal.getProfileSection(section, buffer, size, file);
  }
  if (buffer != NULL && size >= 2) {
    buffer[0] = buffer[1] = '\0';
  }
  return 0;
}
BOOL WINAPI FailingWriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return FailThisCall("WritePrivateProfileStringA") ? FALSE : gOriginal.writeProfileString(section, key, value, file);
}
HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T bytes) {
  return FailThisCall("GlobalAlloc") ? NULL : gOriginal.globalAlloc(flags, bytes);
}

// Every call the program makes through these imports passes the injection while the object
// lives; a function the program does not import is simply not counted.
class FailureInjector {
 public:
  FailureInjector() {
    Redirect("_lopen", FailingLopen, &gOriginal.lopen);
    Redirect("_lcreat", FailingLcreat, &gOriginal.lcreat);
    Redirect("_lread", FailingLread, &gOriginal.lread);
    Redirect("_lwrite", FailingLwrite, &gOriginal.lwrite);
    Redirect("_llseek", FailingLlseek, &gOriginal.llseek);
    Redirect("_lclose", FailingLclose, &gOriginal.lclose);
    Redirect("DeleteFileA", FailingDeleteFile, &gOriginal.deleteFile);
    Redirect("MoveFileExA", FailingMoveFileEx, &gOriginal.moveFileEx);
    Redirect("FlushFileBuffers", FailingFlushFile, &gOriginal.flushFile);
    Redirect("GetPrivateProfileStringA", FailingGetProfileString, &gOriginal.getProfileString);
    Redirect("GetPrivateProfileSectionA", FailingGetProfileSection, &gOriginal.getProfileSection);
    Redirect("WritePrivateProfileStringA", FailingWriteProfileString,
             &gOriginal.writeProfileString);
    Redirect("GlobalAlloc", FailingGlobalAlloc, &gOriginal.globalAlloc);
  }
  // The store's own calls must go through: a page save that met none of these would be
  // counted as "no failure" and end the search at once.
  bool reachesTheStore() const { return found_.count("_lcreat") && found_.count("MoveFileExA"); }

 private:
  template <typename Function>
  void Redirect(const char* name, Function replacement, Function* original) {
    redirects_.emplace_back(
        new ImportRedirect("kernel32.dll", name, reinterpret_cast<void*>(replacement)));
    *original = reinterpret_cast<Function>(redirects_.back()->original());
    if (redirects_.back()->found()) {
      found_.insert(name);
    }
  }
  std::vector<std::unique_ptr<ImportRedirect>> redirects_;
  std::set<std::string> found_;
};

// ---- the notes and what they must hold ----------------------------------------------------

const int kGreen = 1;
const char kTag[] = "@22/12/126 rent";
const char kFiredTag[] = "#22/12/126 rent";

std::string PageKey(int slot, int page) {
  return std::string(kNoteSections[slot]) + "_Text" + std::to_string(page);
}

// Text typed into a note's editor before the operation, on its current page then.
struct Typed {
  int slot;
  int page;
  std::string text;
};

struct Expectation {
  std::map<std::string, std::set<std::string>> pages;   // side-file key: texts it may hold
  std::vector<Typed> typed;
  bool greenMayBeDeleted = false;
  // The idle save's: typing it did not store stays marked changed, and the next pause in
  // typing, its files working again, stores it.
  bool unstoredStaysChanged = false;
};

std::map<std::string, std::string> StoredPages(const std::string& ini, bool* wellFormed) {
  std::map<std::string, std::string> pages;
  for (const side_file::Pair& pair :
       side_file::ParseSide(ReadWindowsFile(SideFileName(ini)), wellFormed)) {
    pages[pair.first] = pair.second;
  }
  return pages;
}

std::string Get(const std::map<std::string, std::string>& pages, const std::string& key) {
  auto found = pages.find(key);
  return found == pages.end() ? "" : found->second;
}

// Every failure must leave the three things the injection checks; returns what went wrong.
std::string CheckAfterFailure(const std::string& ini, const Expectation& expected) {
  std::string faults;
  bool wellFormed = false;
  const std::map<std::string, std::string> pages = StoredPages(ini, &wellFormed);
  if (!wellFormed) {
    faults += "the side file is not well-formed; ";
  }
  for (const auto& page : expected.pages) {
    const std::string text = Get(pages, page.first);
    if (!page.second.count(text)) {
      faults += page.first + " holds \"" + text + "\"; ";
    }
  }
  // A removed note is gone from the store as well as from the screen: a note released while
  // its pages stay stored would vanish for this run and come back at the next.
  if (expected.greenMayBeDeleted && !gNoteSlots[kGreen].isCreated) {
    const std::string prefix = std::string(kNoteSections[kGreen]) + "_";
    for (const auto& page : pages) {
      if (page.first.compare(0, prefix.size(), prefix) == 0 && !page.second.empty()) {
        faults += "the green note is gone but " + page.first + " is still stored; ";
      }
    }
  }
  for (const Typed& typed : expected.typed) {
    const NoteSlot& slot = gNoteSlots[typed.slot];
    const std::string key = PageKey(typed.slot, typed.page);
    const std::string stored = Get(pages, key);
    if (stored == typed.text) {
      continue;
    }
    const bool deleted = expected.greenMayBeDeleted && typed.slot == kGreen && !slot.isCreated &&
                         stored.empty();
    const bool onScreen = slot.isCreated && IsWindowVisible(slot.window) &&
                          slot.currentPage == typed.page && EditorText(slot.window) == typed.text;
    if (!deleted && !onScreen) {
      faults += "the text typed into " + key + " is neither stored nor on screen; ";
    }
    if (expected.unstoredStaysChanged && onScreen &&
        SendDlgItemMessageA(slot.window, IDE_NOTE_EDITOR, EM_GETMODIFY, 0, 0) == 0) {
      faults += "the text typed into " + key + " is not stored yet no longer marked changed; ";
    }
  }
  // An editor shows its current page as stored, or the typing the store does not hold yet,
  // or a page it could not read whole, read-only and so never saved back; anything else would
  // be stored over the page at its next save.
  for (int i = 0; i < kSlotCount; ++i) {
    const NoteSlot& slot = gNoteSlots[i];
    if (!slot.isCreated) {
      continue;
    }
    const std::string editor = EditorText(slot.window);
    const LONG editorStyle = GetWindowLongA(GetDlgItem(slot.window, IDE_NOTE_EDITOR), GWL_STYLE);
    if (editor == Get(pages, PageKey(i, slot.currentPage)) || (editorStyle & ES_READONLY) != 0) {
      continue;
    }
    bool unstoredTyping = false;
    for (const Typed& typed : expected.typed) {
      unstoredTyping = unstoredTyping || (typed.slot == i && typed.page == slot.currentPage &&
                                          typed.text == editor && IsWindowVisible(slot.window));
    }
    if (!unstoredTyping) {
      faults += PageKey(i, slot.currentPage) + " shows \"" + editor + "\" in its editor; ";
    }
  }
  return faults;
}

// The pause in typing as its timer brings it, and then its result taken at once, as the
// nudge its worker posts takes it.
void IdleSaveAndTakeIt(HWND note) {
  FireIdleTimer(note);
  SendMessageA(note, WM_IDLE_SAVE_DONE, 0, 0);
}

// The next pause, with nothing failing, stores every note's typing that is still on screen.
std::string CheckTheNextIdleSave(const std::string& ini, const Expectation& expected) {
  std::string faults;
  for (const Typed& typed : expected.typed) {
    const NoteSlot& slot = gNoteSlots[typed.slot];
    if (slot.isCreated) {
      IdleSaveAndTakeIt(slot.window);
    }
  }
  bool wellFormed = false;
  const std::map<std::string, std::string> pages = StoredPages(ini, &wellFormed);
  for (const Typed& typed : expected.typed) {
    const std::string key = PageKey(typed.slot, typed.page);
    if (Get(pages, key) != typed.text) {
      faults += "the next idle save did not store " + key + "; ";
    }
  }
  return faults;
}

// ---- one operation under every failure point ----------------------------------------------

struct Operation {
  const char* name;
  std::function<void()> run;   // on the prepared notes, typing done
  Expectation expected;
};

void PinDay(int day) {
  LocalDate date = DateYMD(2026, 12, day);
  PinLocalDateForTests(&date);
}


// The run's files; the copies the store made of them went with the run (AppRun).
void RemoveRunFiles(const std::string& ini) {
  const std::string stem = ini.substr(0, ini.size() - 3);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(WindowsFilePath(stem + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    DeleteWindowsFile(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// None of the checks looks at the notification area, and the shell keeps a window for every
// icon ever added to it, which would make each of the many runs slower than the one before.
BOOL AnswerTrayCall(DWORD, NOTIFYICONDATAA*) { return TRUE; }

// Several test programs run side by side on one desktop, each starting the program again and
// again: the start-up's probe for a running instance must see this process's notes only.
HWND WINAPI FindWindowOfThisProcess(LPCSTR className, LPCSTR title) {
  for (HWND window = FindWindowExA(NULL, NULL, className, title); window != NULL;
       window = FindWindowExA(NULL, window, className, title)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
      return window;
    }
  }
  return NULL;
}

// For the same reason the instance's named mutex is this process's own: any other name
// passes through unchanged.
HANDLE(WINAPI* gCreateMutex)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR);
HANDLE WINAPI CreateMutexOfThisProcess(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCSTR name) {
  if (name == NULL || lstrcmpA(name, kInstanceMutexName) != 0) {
    return gCreateMutex(security, owned, name);
  }
  char ownName[MAX_PATH];
  wsprintfA(ownName, "%s %lu", name, GetCurrentProcessId());
  return gCreateMutex(security, owned, ownName);
}

// An operation of the table below, and whether its failures last.
typedef std::tuple<int, bool> FailurePointCase;

class FaultInjection : public testing::TestWithParam<FailurePointCase> {
 protected:
  void SetUp() override {
    ReplaceShellNotifyIconForTests(AnswerTrayCall);
    probe_.reset(new ImportRedirect("user32.dll", "FindWindowA",
                                    reinterpret_cast<void*>(FindWindowOfThisProcess)));
    mutex_.reset(new ImportRedirect("kernel32.dll", "CreateMutexA",
                                    reinterpret_cast<void*>(CreateMutexOfThisProcess)));
    gCreateMutex = reinterpret_cast<HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR)>(
        mutex_->original());
  }
  void TearDown() override {
    gInjection = Injection();
    CancelDialogWatch();
    PinLocalDateForTests(nullptr);
    probe_.reset();
    mutex_.reset();
    ReplaceShellNotifyIconForTests(NULL);
  }

  // The notes every operation starts from: the main note and the green one on screen with
  // unsaved typing, and a day's due tag on a page of the main note.
  void Prepare() {
    ini_ = UniqueSettingsName();
    WriteWindowsFile(ini_, "[Memora]\r\nPosX=10\r\nPosY=10\r\n[Memora Green]\r\nPosX=300\r\nPosY=10\r\n");
    WriteWindowsFile(SideFileName(ini_),
                     SideFileBytes({{"Memora_Text0", "main page 0"},
                                    {"Memora_Text1", "main page 1"},
                                    {"Memora Green_Text0", "green page 0"},
                                    {"Memora Green_Text2", "green page 2"}}));
  }

  // Starts the program and types; false when the start did not come up as the case needs.
  bool StartAndType(std::unique_ptr<AppRun>* run) {
    PinDay(21);
    run->reset(new AppRun(ini_));
    if (!(*run)->started() ||
        !PumpMessagesUntil([] { return IsWindowVisible(gNoteSlots[kMainSlot].window) &&
                                       IsWindowVisible(gNoteSlots[kGreen].window); })) {
      return false;
    }
    // Armed later than start-up: the tag must not fire at start-up.
    if (!WriteSideText("Memora", "Text3", kTag, gSettingsFileName)) {
      return false;
    }
    SetDlgItemTextA(gNoteSlots[kMainSlot].window, IDE_NOTE_EDITOR, "main typed");
    SetDlgItemTextA(gNoteSlots[kGreen].window, IDE_NOTE_EDITOR, "green typed");
    // As typing leaves them.
    SendDlgItemMessageA(gNoteSlots[kMainSlot].window, IDE_NOTE_EDITOR, EM_SETMODIFY, TRUE, 0);
    SendDlgItemMessageA(gNoteSlots[kGreen].window, IDE_NOTE_EDITOR, EM_SETMODIFY, TRUE, 0);
    PinDay(22);
    return true;
  }

  // Tries the operation with the Nth call failing, for N = 1, 2, ... until a run meets no
  // failure. Each run ends without the shutdown's save: its checks are made by then, and a
  // save that no failure meets could only take time.
  void TryEveryFailurePoint(const Operation& op, bool lasting) {
    FailureInjector injector;
    ASSERT_TRUE(injector.reachesTheStore());
    SCOPED_TRACE(testing::Message() << op.name << (lasting ? ", lasting" : ", once"));
    const failure_points::FailurePointTally tally =
        failure_points::TryEveryFailurePoint([&](failure_points::FailurePoint* point) {
          Prepare();
          std::unique_ptr<AppRun> run;
          ASSERT_TRUE(StartAndType(&run)) << "the notes did not come up";
          gInjection = Injection{true, lasting, static_cast<int>(point->call), 0, false, "", nullptr};
          op.run();
          gInjection.armed = false;
          PumpPending();
          point->failed = gInjection.failed;
          if (point->failed) {
            std::string faults = CheckAfterFailure(ini_, op.expected);
            if (op.expected.unstoredStaysChanged) {
              faults += CheckTheNextIdleSave(ini_, op.expected);
            }
            if (!faults.empty()) {
              point->lost = faults + "; the first failed call: " + gInjection.firstFailed;
            }
          }
          CancelDialogWatch();
          run->Release();
          RemoveRunFiles(ini_);
        });
    const int tried = static_cast<int>(tally.tried);
    const int lost = static_cast<int>(tally.lost);
    printf("fault injection, %s, %s: %d failure points tried, %d of them losing data\n", op.name,
           lasting ? "lasting" : "once", tried, lost);
    EXPECT_GT(tried, 0);
  }

  std::string ini_;
  std::unique_ptr<ImportRedirect> probe_;
  std::unique_ptr<ImportRedirect> mutex_;
};

void AnswerYes(HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); }

// Right arrow on a 20-pixel caption, in the note's window coordinates.
const int kRightArrowX = 115;
const int kArrowY = 12;

Expectation Unchanged() {
  Expectation e;
  e.pages["Memora_Text0"] = {"main page 0"};
  e.pages["Memora_Text1"] = {"main page 1"};
  e.pages["Memora_Text3"] = {kTag};
  e.pages["Memora Green_Text0"] = {"green page 0"};
  e.pages["Memora Green_Text2"] = {"green page 2"};
  e.typed = {{kMainSlot, 0, "main typed"}, {kGreen, 0, "green typed"}};
  return e;
}

Expectation MainMayBeSaved(Expectation e) {
  e.pages["Memora_Text0"].insert("main typed");
  return e;
}

Expectation EveryNoteMayBeSaved(Expectation e) {
  e = MainMayBeSaved(e);
  e.pages["Memora Green_Text0"].insert("green typed");
  return e;
}

Expectation GreenMayBeDeleted(Expectation e) {
  e.pages["Memora Green_Text0"].insert({"green typed", ""});
  e.pages["Memora Green_Text2"].insert("");
  e.greenMayBeDeleted = true;
  return e;
}

Expectation IdleSaveMayStore(Expectation e) {
  e.unstoredStaysChanged = true;
  return e;
}

Expectation TagMayFire(Expectation e) {
  e = EveryNoteMayBeSaved(e);
  e.pages["Memora_Text3"].insert(kFiredTag);
  return e;
}

// Exit on the main note, then the shutdown the program runs once its loop has ended.
void ExitAndShutDown() {
  SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_EXIT, 0);
  MSG msg;
  if (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    RunShutdown(false);
  }
}

void StepToNextPage() {
  HWND main = gNoteSlots[kMainSlot].window;
  RECT rect;
  GetWindowRect(main, &rect);
  SendMessageA(main, WM_NCLBUTTONDOWN, HTNOWHERE,
               MAKELPARAM(rect.left + kRightArrowX, rect.top + kArrowY));
}

// Each name is a test entry of its own (cmake/windows.cmake lists them); a name missing there
// still runs, in the entry of the other GUI tests.
const Operation kOperations[] = {
    {"Esc",
     [] {
       SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_CLOSE_KEY, 0);
       PumpPending();
     },
     MainMayBeSaved(Unchanged())},
    {"Exit", ExitAndShutDown, EveryNoteMayBeSaved(Unchanged())},
    {"Destroy",
     [] {
       RunWithDialog(
           [] { SendMessageA(gNoteSlots[kGreen].window, WM_COMMAND, IDM_DESTROY, 0); },
           AnswerYes);
     },
     GreenMayBeDeleted(Unchanged())},
    {"PageStep", StepToNextPage, MainMayBeSaved(Unchanged())},
    // The main note hidden first, as a note whose typing went on in the background (a menu's
    // Close whose save then failed leaves it so): a failure must bring it back.
    {"IdleSave",
     [] {
       HWND main = gNoteSlots[kMainSlot].window;
       ShowWindow(main, SW_HIDE);
       IdleSaveAndTakeIt(main);
     },
     IdleSaveMayStore(MainMayBeSaved(Unchanged()))},
    // The hourly tick on a new day: every page saved, the scan, the closes, the alarm note up
    // at the fired page.
    {"DailyScan",
     [] { SendMessageA(gNoteSlots[kMainSlot].window, WM_TIMER, HOURLY_TIMER_ID, 0); },
     TagMayFire(Unchanged())},
};

TEST_P(FaultInjection, EveryFailurePoint) {
  TryEveryFailurePoint(kOperations[std::get<0>(GetParam())], std::get<1>(GetParam()));
}

std::string FailurePointCaseName(const testing::TestParamInfo<FailurePointCase>& info) {
  return std::string(kOperations[std::get<0>(info.param)].name) +
         (std::get<1>(info.param) ? "_Lasting" : "_Once");
}

INSTANTIATE_TEST_SUITE_P(Each, FaultInjection,
                         testing::Combine(testing::Range(0, static_cast<int>(
                                                                sizeof(kOperations) /
                                                                sizeof(kOperations[0]))),
                                          testing::Bool()),
                         FailurePointCaseName);

}  // namespace
