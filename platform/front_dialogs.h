// The boxes and dialogs a note opens come up over it, with the keyboard, and over every other
// note, one on the always-on-top layer included, also under a window manager that stacks each
// window by itself.
//   BeginDialogsInFront, EndDialogsInFront     around a chooser of the system's own
//   MessageBoxInFront, DialogBoxInFront,
//   DialogBoxInFrontW                          a box or one of our dialogs, in front
//   KeepOwnedWindowsInFront                    after the owner itself was shown or raised
//   ResetDialogsInFront                        a new run's start
#pragma once
#include <windows.h>

// Every window that comes up, between the two calls, owned by `owner` (or by one of its own
// dialogs) is put over it, on its layer. The calls nest.
void BeginDialogsInFront(HWND owner);
void EndDialogsInFront();

int MessageBoxInFront(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
INT_PTR DialogBoxInFront(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure,
                         LPARAM parameter);
// The same dialog as a Unicode window, its controls taking any character.
INT_PTR DialogBoxInFrontW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure,
                          LPARAM parameter);

// Puts the shown windows that `owner` owns back over it; when one of them holds the owner
// disabled (a modal box), that one gets the foreground, so the keys go to it.
void KeepOwnedWindowsInFront(HWND owner);

// As before any run: a hook left by a run that ended inside a dialog is removed.
void ResetDialogsInFront();
