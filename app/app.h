// The application: WinMain's phases and the creation and release of note windows. Only app/
// (and the tests, which run the program in-process) includes this; the layers below reach
// the two note-window calls through gNoteWindowCalls (slots/slots.h).
//   CreateNoteWindow, ReleaseNoteSlot                          (note_window_win.cpp)
//   RunStartup, RunMessageLoop, RunShutdown, ResetRunState,
//   ReleaseSingleInstance, kInstanceMutexName                  (startup_win.cpp)
//   PrepareNoteClass, UnregisterNoteClasses, ForgetNoteClasses (note_classes_win.cpp)
#pragma once
#include <windows.h>

#include "reminders/date_tags.h"
#include "slots/slots.h"

// Makes the slot's note from its saved settings. The start-up alarm names the note and page
// to open; a note made once start-up is over is given none and opens at page 0.
void CreateNoteWindow(int index, const DueReminder& startupAlarm);
void ReleaseNoteSlot(NoteSlot* slot);

// The phases of WinMain. RunStartup returns false for a second instance (nothing done).
bool RunStartup(HINSTANCE instance, const char* commandLine);
// Returns true when the loop ended with the session: every note was stored as the end was
// asked for, and nothing more may be written on the way out.
bool RunMessageLoop();
// False, with the run to go on, when a note could not be stored: it is on screen with its text.
bool RunShutdown(bool sessionEnded);
// The named mutex RunStartup takes first and RunShutdown (or a refused start) releases. One
// name for every settings file: one instance runs at a time, whatever file it keeps.
extern const char kInstanceMutexName[];
void ReleaseSingleInstance();

// Loads the slot's two icons and registers its window class, once per run; the slot's
// icons are valid from then on. UnregisterNoteClasses undoes the registrations at shutdown.
void PrepareNoteClass(int index);
void UnregisterNoteClasses();
// A new run registers every class afresh (ResetRunState).
void ForgetNoteClasses();
// Every global of a run, in every folder, as before the first: one process may run the
// program more than once (the GUI tests do). Frees the text buffers; deletes no window or
// GDI object. A date pinned for tests stays pinned.
void ResetRunState();
