// Notification-area icons and One-tray mode.
//   UpdateTrayIcon, AddTrayIconWhenIdle, AddPendingTrayIcons,
//   OnTrayNotify, OnOneTrayCommand, CloseTrayMenu,
//   RegisterTaskbarRestart, IsTaskbarRestart, OnTaskbarRestart,
//   ResetTrayState                                             (tray_win.cpp)
#pragma once
#include <windows.h>
#include "slots/slots.h"

BOOL UpdateTrayIcon(HWND window, DWORD operation, NoteSlot* slot);
// A new note's icon is added once the message queue is first empty (the message loop calls
// AddPendingTrayIcons then): the shell answers an added icon only after a wait as long as a
// good part of the whole start-up, and the note should not be held back for it. Until then
// UpdateTrayIcon changes or drops the icon to come; it shows what an icon added at once would.
void AddTrayIconWhenIdle(HWND window, NoteSlot* slot);
void AddPendingTrayIcons();
LRESULT OnTrayNotify(HWND window, WPARAM wParam, LPARAM lParam);
void OnOneTrayCommand(HWND window);   // IDM_ONE_TRAY
// Ends a tray menu that is open, so that the end of the run is not held up by its loop.
void CloseTrayMenu();
// The shell announces a restarted taskbar with a registered message; every icon that
// should exist is added again then, or hidden notes could not be reached any more.
void RegisterTaskbarRestart();
bool IsTaskbarRestart(UINT message);
void OnTaskbarRestart();
// The tray's own state as before any run: the registered restart message, the note whose
// picture the One-tray icon shows, the window of an open tray menu, the icons still to come.
void ResetTrayState();
