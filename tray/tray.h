// Notification-area icons and One-tray mode.
//   UpdateTrayIcon, OnTrayNotify, OnOneTrayCommand,
//   RegisterTaskbarRestart, IsTaskbarRestart, OnTaskbarRestart (tray_win.cpp)
#pragma once
#include <windows.h>
#include "app/slots.h"

extern BYTE gOneTray;       // One-tray mode of this run
extern BYTE gOneTrayNext;   // saved as OneTray for the next run

BOOL UpdateTrayIcon(HWND window, DWORD operation, NoteSlot* slot);
LRESULT OnTrayNotify(HWND window, WPARAM wParam, LPARAM lParam);
void OnOneTrayCommand(HWND window);   // 223
// The shell announces a restarted taskbar with a registered message; every icon that
// should exist is added again then, or hidden notes could not be reached any more.
void RegisterTaskbarRestart();
bool IsTaskbarRestart(UINT message);
void OnTaskbarRestart();
