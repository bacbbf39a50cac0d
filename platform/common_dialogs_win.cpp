// The common dialogs' DLL, loaded on first use (see common_dialogs.h).
//   ChooseColourDialog, ChooseFontDialog, PrintDialog
#include "platform/common_dialogs.h"

static const char kCommonDialogsLibrary[] = "comdlg32.dll";

typedef BOOL(WINAPI* ChooseColourFunction)(CHOOSECOLORA* chooser);
typedef BOOL(WINAPI* ChooseFontFunction)(CHOOSEFONTA* chooser);
typedef BOOL(WINAPI* PrintDialogFunction)(PRINTDLGA* dialog);
// What GetProcAddress returns is cast to a plain function pointer first: its declared type
// takes no arguments, and a direct cast would be read as a mismatch.
typedef void (*AnyFunction)();

static HMODULE sCommonDialogs;

// A failed load is tried again the next time, so a DLL that comes back (the system ran out
// of memory for a moment) serves later dialogs.
static AnyFunction CommonDialogFunction(const char* name) {
  if (sCommonDialogs == NULL) {
    sCommonDialogs = LoadLibraryA(kCommonDialogsLibrary);
  }
  if (sCommonDialogs == NULL) {
    return NULL;
  }
  return reinterpret_cast<AnyFunction>(GetProcAddress(sCommonDialogs, name));
}

BOOL ChooseColourDialog(CHOOSECOLORA* chooser) {
  ChooseColourFunction choose =
      reinterpret_cast<ChooseColourFunction>(CommonDialogFunction("ChooseColorA"));
  return choose != NULL ? choose(chooser) : FALSE;
}

BOOL ChooseFontDialog(CHOOSEFONTA* chooser) {
  ChooseFontFunction choose =
      reinterpret_cast<ChooseFontFunction>(CommonDialogFunction("ChooseFontA"));
  return choose != NULL ? choose(chooser) : FALSE;
}

BOOL PrintDialog(PRINTDLGA* dialog) {
  PrintDialogFunction print =
      reinterpret_cast<PrintDialogFunction>(CommonDialogFunction("PrintDlgA"));
  return print != NULL ? print(dialog) : FALSE;
}
