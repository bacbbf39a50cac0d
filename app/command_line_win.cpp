// The command line's answers on screen or on the standard handles (entry points in
// command_line.h).
#include <windows.h>

#include "app/command_line.h"

static const int kAnsweredStatus = 0;
static const int kRefusedStatus = 64;   // a usage error, as the start scripts report one
static const char kBoxCaption[] = "Noterra";

// Wine hands even a windowed program the terminal it was started from; started from the
// desktop (a shortcut, Explorer) it has none, and the answer goes into a box instead.
static bool WriteToHandle(DWORD which, const char* text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == NULL || handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD length = static_cast<DWORD>(lstrlenA(text));
  DWORD written = 0;
  return WriteFile(handle, text, length, &written, NULL) && written == length;
}

static void Answer(DWORD which, const char* text, UINT boxStyle) {
  if (!WriteToHandle(which, text)) {
    MessageBoxA(NULL, text, kBoxCaption, boxStyle);
  }
}

bool AnswerCommandLine(const char* commandLine, int* exitStatus) {
  switch (ReadCommandLineRequest(commandLine)) {
    case kShowUsage:
      Answer(STD_OUTPUT_HANDLE, kUsageText, MB_OK | MB_ICONINFORMATION);
      *exitStatus = kAnsweredStatus;
      return true;
    case kShowVersion:
      Answer(STD_OUTPUT_HANDLE, kVersionText, MB_OK | MB_ICONINFORMATION);
      *exitStatus = kAnsweredStatus;
      return true;
    case kRefuseOption:
      Answer(STD_ERROR_HANDLE, kRefusedOptionText, MB_OK | MB_ICONERROR);
      *exitStatus = kRefusedStatus;
      return true;
    default:
      return false;
  }
}
