// The About and Help dialogs, both centred on the screen and closed by OK, Enter, Esc or the
// close box.
//   OpenAboutDialog, OpenHelpDialog
#include "dialogs/dialogs.h"

#include "platform/front_dialogs.h"
#include "resources/ids.h"
#include "slots/slots.h"

// The edit control's default tab stops line up the columns.
static const char kHelpText[] =
    "Function keys :\r\n"
    "\r\n"
    "   Ctrl+A \t\t: Select All\r\n"
    "   ESC\t\t: Close the Window\r\n"
    "            \t\t  and save changes\r\n"
    "   Alt+F4 or Alt+X\t: Exit Noterra\r\n"
    "   F1\t\t: Help\r\n"
    "   F2\t\t: Save on the fly\r\n";

static void CentreOnScreen(HWND dialog) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT rect;
  GetWindowRect(dialog, &rect);
  const int x = screenWidth / 2 - (rect.right - rect.left) / 2;
  const int y = screenHeight / 2 - (rect.bottom - rect.top) / 2;
  SetWindowPos(dialog, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

static bool IsCloseCommand(WPARAM wParam) {
  const WORD command = LOWORD(wParam);
  return command == IDOK || command == IDCANCEL;
}

// Both dialogs centre themselves and close on OK or Esc; they differ only in what they fill
// in when they open.
static INT_PTR HandleInfoDialog(HWND dialog, UINT message, WPARAM wParam,
                                void (*onInit)(HWND dialog)) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOnScreen(dialog);
      if (onInit != NULL) {
        onInit(dialog);
      }
      return TRUE;
    case WM_COMMAND:
      if (IsCloseCommand(wParam)) {
        EndDialog(dialog, 0);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

static void FillHelpText(HWND dialog) {
  SetDlgItemTextA(dialog, IDE_HELP_TEXT, kHelpText);
}

static INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HandleInfoDialog(dialog, message, wParam, NULL);
}

static INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return HandleInfoDialog(dialog, message, wParam, FillHelpText);
}

void OpenAboutDialog(HWND owner) {
  DialogBoxInFront(gInstance, RES_DLG_ABOUT, owner, AboutDlgProc, 0);
}

void OpenHelpDialog(HWND owner) {
  DialogBoxInFront(gInstance, RES_DLG_HELP, owner, HelpDlgProc, 0);
}
