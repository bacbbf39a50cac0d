// Support for the GUI tests: runs the real start-up and shutdown of the program inside the
// test process, on prepared settings and side files, and drives modal dialogs.
//   NoteFilesTest (a test's own settings and side file), AppRun (start/stop around a test),
//   PumpMessagesUntil, PumpPending, OnNextDialog, RunWithDialog, EditorText, ShellHasIcon, FireIdleTimer, ImportRedirect, SaveBlocker,
//   WriteWindowsFile, ReadWindowsFile, WindowsFilePath, UniqueSettingsName
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Full path in the Windows directory, where bare settings file names land.
std::string WindowsFilePath(const std::string& name);
void WriteWindowsFile(const std::string& name, const std::string& bytes);
std::string ReadWindowsFile(const std::string& name);   // "" when missing
void DeleteWindowsFile(const std::string& name);
// A fresh "G<n>.INI" name per call; its side file is the same name with DAT.
std::string UniqueSettingsName();
std::string SideFileName(const std::string& settingsName);
// The side file's bytes for the given key/value pairs, in order.
std::string SideFileBytes(const std::initializer_list<std::pair<std::string, std::string>>& pairs);

// Dispatches messages until the predicate holds or the time runs out; returns the predicate.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Dispatches whatever is queued now (posted commands, paints), without waiting for more, then
// does what the program's message loop does once the queue is empty.
void PumpPending();

// Calls the handler once for the next dialog box (class #32770) that this thread shows,
// from inside its modal loop; the handler must end the dialog (e.g. EndDialog or a posted
// IDCANCEL). Pass a class name to watch for another kind of window, and a window to pass over
// when one of that class is already open beneath the one awaited.
void OnNextDialog(const std::function<void(HWND dialog)>& handler, const char* className = "#32770",
                  HWND passed = NULL);
void CancelDialogWatch();

// Runs `action` (which shows a modal dialog and returns once it has ended) with `answer`
// given that dialog; the answer must end it. Returns whether a dialog showed at all, so that
// an action which opens none cannot pass for one whose dialog was answered.
bool RunWithDialog(const std::function<void()>& action,
                   const std::function<void(HWND dialog)>& answer,
                   const char* className = "#32770");

// The whole text of a note's editor, however long.
std::string EditorText(HWND note);
// Whether the desktop's shell holds the tray icon of this note window.
bool ShellHasIcon(HWND note);
// The note's idle timer firing once the pause after its last change is over, without
// waiting for either.
void FireIdleTimer(HWND note);

// Redirects one function this executable imports (the program's code is linked into it) for
// the lifetime of the object; original() is the function itself, for passing calls on.
class ImportRedirect {
 public:
  ImportRedirect(const char* dll, const char* function, void* replacement);
  ~ImportRedirect();
  ImportRedirect(const ImportRedirect&) = delete;
  ImportRedirect& operator=(const ImportRedirect&) = delete;
  bool found() const { return !slots_.empty(); }
  void* original() const { return original_; }

 private:
  void* original_;
  std::vector<void**> slots_;
};

// A directory where a save's temporary file must go: every page save fails while it stands.
class SaveBlocker {
 public:
  explicit SaveBlocker(const std::string& settingsName);
  ~SaveBlocker() { Lift(); }
  SaveBlocker(const SaveBlocker&) = delete;
  SaveBlocker& operator=(const SaveBlocker&) = delete;
  bool made() const { return made_; }
  void Lift();

 private:
  std::string path_;
  bool made_;
};

// Starts the program's real start-up on the given settings file (resetting every global the
// previous run left) and, on Stop or destruction, runs the real shutdown, destroys the windows
// the run left hidden and removes the day's copies the store made of the run's files, so the
// next test starts clean.
class AppRun {
 public:
  explicit AppRun(const std::string& settingsName);
  ~AppRun();
  bool started() const { return started_; }
  // sessionEnded: the run's loop ended with the session (kQuitSessionEnded).
  void Stop(bool sessionEnded = false);
  // Ends the run as the end of a session does, for a test that has made its checks: the
  // shutdown releases everything as Stop does, without saving every note once more.
  void Release();
 private:
  std::string settingsName_;
  bool started_ = false;
  bool stopped_ = false;
};

// The fixture of a test on its own store: a fresh settings name in ini_ (its side file is
// SideFileName(ini_)), both files removed after the test however it ended. A fixture that
// adds to SetUp or TearDown calls these first (SetUp) or last (TearDown).
class NoteFilesTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the settings file and, unless it is empty, the side file.
  void Prepare(const std::string& settings, const std::string& side = "");
  std::string ini_;
};
