// Notification-area icons and One-tray mode.
//   UpdateTrayIcon, OnTrayNotify, OnOneTrayCommand, CloseTrayMenu,
//   RegisterTaskbarRestart, IsTaskbarRestart, OnTaskbarRestart,
//   ResetTrayState                                             (tray_win.cpp)
#pragma once
#include <windows.h>
#include "app/slots.h"

BOOL UpdateTrayIcon(HWND window, DWORD operation, NoteSlot* slot);
LRESULT OnTrayNotify(HWND window, WPARAM wParam, LPARAM lParam);
void OnOneTrayCommand(HWND window);   // 223
// Ends a tray menu that is open, so that the end of the run is not held up by its loop.
void CloseTrayMenu();
// The shell announces a restarted taskbar with a registered message; every icon that
// should exist is added again then, or hidden notes could not be reached any more.
void RegisterTaskbarRestart();
bool IsTaskbarRestart(UINT message);
void OnTaskbarRestart();
// The tray's own state as before any run: the registered restart message, the note whose
// picture the One-tray icon shows, the window of an open tray menu.
void ResetTrayState();
