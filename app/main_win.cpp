// Entry point: the command line's own answers, then start-up, the message loop and shutdown,
// in that order.
#include "app/command_line.h"
#include "app/slots.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  int exitStatus = 0;
  if (AnswerCommandLine(commandLine, &exitStatus)) {
    return exitStatus;
  }
  if (RunStartup(instance, commandLine)) {
    // A shutdown that could not store every note leaves the run going.
    do {
      RunMessageLoop();
    } while (!RunShutdown());
  }
  return 0;
}
