// NOTERRA_END.EXE: ends a running Noterra's session as a log-off does, asking it first and
// then telling it the session ends. The start script runs it when its own process is told to
// stop (SIGTERM from a session manager, SIGHUP from a closed terminal), which under Wine would
// otherwise end the program with no message at all.
//   WinMain      exit status 0 ended, 1 not running, 2 no answer, 3 refused (a note that
//                could not be saved holds the end up; the program stays, the note on screen)
#include <windows.h>

// The main note's window, which the program's own single-instance check also looks for.
static const char kMainClass[] = "MemoraClass";
static const char kMainTitle[] = "Noterra";
// A save of every note takes well under a second even into a full store; the bound only
// keeps a hung program from holding the script for ever.
static const UINT kAnswerTimeoutMs = 30000;

enum EndResult { kEnded = 0, kNotRunning = 1, kNoAnswer = 2, kRefused = 3 };

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND main = FindWindowA(kMainClass, kMainTitle);
  if (main == NULL) {
    return kNotRunning;
  }
  DWORD_PTR answer = FALSE;
  if (!SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                           kAnswerTimeoutMs, &answer)) {
    return kNoAnswer;
  }
  // As the system does: the end is told either way, so that a refused one lets the run go on.
  const BOOL ending = answer != FALSE ? TRUE : FALSE;
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(main, WM_ENDSESSION, static_cast<WPARAM>(ending), ENDSESSION_LOGOFF,
                           SMTO_NORMAL, kAnswerTimeoutMs, &ignored)) {
    return kNoAnswer;
  }
  return ending ? kEnded : kRefused;
}
