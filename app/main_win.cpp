// Entry point: start-up, the message loop and shutdown, in that order.
#include "app/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (RunStartup(instance, commandLine)) {
    // A shutdown that could not store every note leaves the run going.
    bool sessionEnded = false;
    do {
      sessionEnded = RunMessageLoop();
    } while (!RunShutdown(sessionEnded));
  }
  return 0;
}
