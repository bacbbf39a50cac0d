// The shell's notification-area call, from shell32 loaded the first time an icon is added,
// removed or changed, and kept for the rest of the run: start-up then loads neither it nor
// the DLLs it brings along before the first note is up. When the DLL or the call cannot be
// had, the call fails as the shell's own does when no taskbar runs.
//   ShellNotifyIcon, ReplaceShellNotifyIconForTests             (shell_notify_win.cpp)
#pragma once
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

BOOL ShellNotifyIcon(DWORD operation, NOTIFYICONDATAA* data);

// A test that starts the program hundreds of times and never looks at the notification area
// answers the call itself: the shell keeps a window for every icon ever added, and each start
// would be slower than the one before. NULL gives the call back to the shell.
typedef BOOL (*ShellNotifyIconFunction)(DWORD operation, NOTIFYICONDATAA* data);
void ReplaceShellNotifyIconForTests(ShellNotifyIconFunction replacement);
