// The memory monitor, About and Help.
//   OpenMemoryMonitor                (memory_dialog_win.cpp)
//   OpenAboutDialog, OpenHelpDialog  (about_help_win.cpp)
//   the portable arithmetic and number form: dialogs/kilobytes.h
#pragma once
#include <windows.h>
#include <stdint.h>

// The memory monitor's baseline (bytes free in memory and page file; 0 = none yet) and the
// largest use seen since (bytes). Application-wide: they outlive the dialog, so a reopened
// monitor goes on measuring from the same baseline.
extern uint32_t gMemBaseline;
extern int32_t gMemPeak;

void OpenMemoryMonitor();            // IDM_MEMORY
void OpenAboutDialog(HWND owner);    // IDM_ABOUT
void OpenHelpDialog(HWND owner);     // IDM_HELP and F1
