// The memory monitor, About and Help.
//   MemoryDlgProc, RefreshMemoryDialog, ShowKilobytes, OpenMemoryMonitor  (memory_dialog_win.cpp)
//   AboutDlgProc, HelpDlgProc, OpenAboutDialog, OpenHelpDialog            (about_help_win.cpp)
//   the portable arithmetic and number form: dialogs/kilobytes.h
#pragma once
#include <windows.h>
#include <stdint.h>

// The memory monitor's baseline (bytes free in memory and page file; 0 = none yet) and the
// largest use seen since (bytes). Application-wide: they outlive the dialog, so a reopened
// monitor goes on measuring from the same baseline.
extern uint32_t gMemBaseline;
extern int32_t gMemPeak;

INT_PTR CALLBACK MemoryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RefreshMemoryDialog(HWND dialog);
void ShowKilobytes(HWND dialog, int item, long count);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void OpenMemoryMonitor();            // 401
void OpenAboutDialog(HWND owner);    // 202
void OpenHelpDialog(HWND owner);     // 203 and F1
