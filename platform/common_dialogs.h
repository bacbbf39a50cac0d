// The system's colour, font and print dialogs, from a DLL loaded the first time one of them
// is asked for and kept for the rest of the run, so that start-up does not load it (nor the
// printing DLLs it brings along). When the DLL or the dialog cannot be had, the call returns
// FALSE, as a cancelled dialog does.
//   ChooseColourDialog, ChooseFontDialog, PrintDialog          (common_dialogs_win.cpp)
#pragma once
#include <windows.h>
// after windows.h, which it builds on
#include <commdlg.h>

BOOL ChooseColourDialog(CHOOSECOLORA* chooser);
BOOL ChooseFontDialog(CHOOSEFONTA* chooser);
BOOL PrintDialog(PRINTDLGA* dialog);
