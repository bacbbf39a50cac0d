// Entry point: start-up, the message loop and shutdown, in that order.
#include "app/slots.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (RunStartup(instance, commandLine)) {
    RunMessageLoop();
    RunShutdown();
  }
  return 0;
}
