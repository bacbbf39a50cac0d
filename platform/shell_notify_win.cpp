// The shell's notification-area call, loaded on first use (see shell_notify.h).
//   ShellNotifyIcon, ReplaceShellNotifyIconForTests
#include "platform/shell_notify.h"

static const char kShellLibrary[] = "shell32.dll";
static const char kNotifyIconFunction[] = "Shell_NotifyIconA";

typedef BOOL(WINAPI* NotifyIconFunction)(DWORD operation, NOTIFYICONDATAA* data);
// What GetProcAddress returns is cast to a plain function pointer first: its declared type
// takes no arguments, and a direct cast would be read as a mismatch.
typedef void (*AnyFunction)();

static HMODULE sShell;
static ShellNotifyIconFunction sReplacement;

// The DLL is kept once loaded, and a failed load is tried again the next time. The function
// is looked up on every call, which costs nothing beside the shell's own answer.
BOOL ShellNotifyIcon(DWORD operation, NOTIFYICONDATAA* data) {
  if (sReplacement != NULL) {
    return sReplacement(operation, data);
  }
  if (sShell == NULL) {
    sShell = LoadLibraryA(kShellLibrary);
  }
  if (sShell == NULL) {
    return FALSE;
  }
  NotifyIconFunction notify = reinterpret_cast<NotifyIconFunction>(
      reinterpret_cast<AnyFunction>(GetProcAddress(sShell, kNotifyIconFunction)));
  return notify != NULL ? notify(operation, data) : FALSE;
}

void ReplaceShellNotifyIconForTests(ShellNotifyIconFunction replacement) { sReplacement = replacement; }
