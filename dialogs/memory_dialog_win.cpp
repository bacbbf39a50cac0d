// The memory monitor: free and total memory and page file, refreshed every second, and the
// use since a baseline that the "Used:" button takes anew.
//   OpenMemoryMonitor
#include "dialogs/dialogs.h"

#include "dialogs/kilobytes.h"
#include "resources/ids.h"
#include "slots/slots.h"

uint32_t gMemBaseline = 0;
int32_t gMemPeak = 0;

static void ShowKilobytes(HWND dialog, int item, long count) {
  char text[kKilobytesTextSize];
  FormatKilobytes(static_cast<int32_t>(count), text, sizeof(text));
  SetDlgItemTextA(dialog, item, text);
}

static void RefreshMemoryDialog(HWND dialog) {
  MEMORYSTATUS status;
  ZeroMemory(&status, sizeof(status));
  status.dwLength = sizeof(status);
  GlobalMemoryStatus(&status);

  MemoryFigures figures;
  figures.availPhys = static_cast<uint32_t>(status.dwAvailPhys);
  figures.availPageFile = static_cast<uint32_t>(status.dwAvailPageFile);
  figures.totalPhys = static_cast<uint32_t>(status.dwTotalPhys);
  figures.totalPageFile = static_cast<uint32_t>(status.dwTotalPageFile);
  const MemoryDisplay shown = MeasureMemoryUse(figures, &gMemBaseline, &gMemPeak);

  ShowKilobytes(dialog, IDE_MEM_FREE_PHYS, shown.freePhys);
  ShowKilobytes(dialog, IDE_MEM_FREE_PAGE, shown.freePageFile);
  ShowKilobytes(dialog, IDE_MEM_TOTAL_PHYS, shown.totalPhys);
  ShowKilobytes(dialog, IDE_MEM_TOTAL_PAGE, shown.totalPageFile);
  ShowKilobytes(dialog, IDE_MEM_USED, shown.used);
  ShowKilobytes(dialog, IDE_MEM_PEAK, shown.peak);
}

static void OnInitMemoryDialog(HWND dialog) {
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Without a timer the figures only change on "Used:"; nothing more to do about it.
  SetTimer(dialog, MEMORY_TIMER_ID, MEMORY_TIMER_PERIOD, NULL);
  RefreshMemoryDialog(dialog);
}

static void CloseMemoryDialog(HWND dialog) {
  KillTimer(dialog, MEMORY_TIMER_ID);
  EndDialog(dialog, 1);
}

static void TakeNewBaseline(HWND dialog) {
  gMemBaseline = 0;
  RefreshMemoryDialog(dialog);
}

static INT_PTR CALLBACK MemoryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitMemoryDialog(dialog);
      return TRUE;
    case WM_TIMER:
      RefreshMemoryDialog(dialog);
      return FALSE;
    case WM_COMMAND:
      // The whole wParam is compared: a click (notification 0) on "Used:", or Enter, Esc and
      // the close box, never a notification from one of the fields.
      if (wParam == IDOK || wParam == IDCANCEL) {
        CloseMemoryDialog(dialog);
      } else if (wParam == IDB_MEM_USED) {
        TakeNewBaseline(dialog);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void OpenMemoryMonitor() {
  // No owner: the notes stay usable while the monitor is open.
  DialogBoxParamA(gInstance, RES_DLG_MEMORY, NULL, MemoryDlgProc, 0);
}
