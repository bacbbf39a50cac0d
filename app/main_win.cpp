// Entry point: the command line's own answers, then start-up, the message loop and shutdown,
// in that order.
#include "app/app.h"
#include "app/command_line.h"

// Declared aware of the screen's pixels per inch, Windows hands the program the screen's own
// metrics and fonts, as Wine hands them to every program, and the notes scale themselves
// (their caption, page dialogs and default font); undeclared, Windows would stretch a picture
// drawn for 96 pixels per inch. Systems before Vista have no such call and no such stretching.
static void DeclareDpiAware() {
  typedef BOOL(WINAPI * SetAware)();
  HMODULE user = GetModuleHandleA("user32.dll");
  if (user == NULL) {
    return;
  }
  FARPROC call = GetProcAddress(user, "SetProcessDPIAware");
  if (call != NULL) {
    reinterpret_cast<SetAware>(reinterpret_cast<void*>(call))();
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  DeclareDpiAware();
  int exitStatus = 0;
  if (AnswerCommandLine(commandLine, &exitStatus)) {
    return exitStatus;
  }
  if (RunStartup(instance, commandLine)) {
    // A shutdown that could not store every note leaves the run going.
    bool sessionEnded = false;
    do {
      sessionEnded = RunMessageLoop();
    } while (!RunShutdown(sessionEnded));
  }
  return 0;
}
