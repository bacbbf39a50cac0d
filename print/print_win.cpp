// Command 208: the print dialog, then the chosen pages of one note drawn on a single sheet.
//   PrintNote
#include "print/print.h"

#include <string.h>

#include "platform/common_dialogs.h"
#include "platform/front_dialogs.h"
#include "print/print_text.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"

// The 32-bit layouts the system's print dialog and spooler take.
#if !defined(_WIN64)
static_assert(sizeof(PRINTDLGA) == 66, "PRINTDLGA must keep its packed 32-bit layout");
static_assert(sizeof(DOCINFOA) == 20, "DOCINFOA must keep its 32-bit layout");
#endif

static const DWORD kPrintDialogFlags =
    PD_PAGENUMS | PD_NOSELECTION | PD_RETURNDC | PD_SHOWHELP | PD_DISABLEPRINTTOFILE;
static_assert(kPrintDialogFlags == 526598, "the dialog opens on the Pages choice");
static const WORD kFirstPageNumber = 1;
static const WORD kLastPageNumber = kPageCount;
static const char kDocumentName[] = "Noterra!";
static const UINT kDrawFormat = DT_EXPANDTABS | DT_WORDBREAK;

static void ReadEditorInto(char* buffer, DWORD size, void* window) {
  GetDlgItemTextA(static_cast<HWND>(window), IDE_NOTE_EDITOR, buffer, static_cast<int>(size));
}

// The page the note shows is taken from its editor so that unsaved typing prints; while the
// page chooser previews another page in the editor, the store holds the current one.
static const char* ReadNotePage(int pageIndex, void* context) {
  NoteSlot* slot = static_cast<NoteSlot*>(context);
  if (pageIndex == slot->currentPage && !slot->isPreviewing) {
    // Should memory run out, what the editor gave is printed, cut as it is.
    ReadGrowingText(ReadEditorInto, slot->window);
    return gDisplayBuffer;
  }
  return ReadStoredPageText(slot->sectionName, pageIndex);
}

static void DrawOnOneSheet(HDC printer, PrintText* text) {
  RECT area;
  area.left = 0;
  area.top = 0;
  area.right = GetDeviceCaps(printer, HORZRES);
  area.bottom = GetDeviceCaps(printer, VERTRES);

  DOCINFOA document;
  memset(&document, 0, sizeof(document));
  document.cbSize = sizeof(document);
  document.lpszDocName = kDocumentName;

  if (StartDocA(printer, &document) < 0) {
    return;
  }
  if (StartPage(printer) >= 0) {
    DrawTextA(printer, text->text, static_cast<int>(text->length), &area, kDrawFormat);
    EndPage(printer);
  }
  EndDoc(printer);
}

void PrintNote(HWND window) {
  NoteSlot* slot = CommandTargetSlot(window);

  PRINTDLGA dialog;
  memset(&dialog, 0, sizeof(dialog));
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = slot->window;
  dialog.Flags = kPrintDialogFlags;
  dialog.nFromPage = static_cast<WORD>(slot->currentPage + 1);
  dialog.nToPage = dialog.nFromPage;
  dialog.nMinPage = kFirstPageNumber;
  dialog.nMaxPage = kLastPageNumber;
  dialog.hInstance = gInstance;

  PrintText text;
  memset(&text, 0, sizeof(text));

  BeginDialogsInFront(dialog.hwndOwner);
  const BOOL confirmed = PrintDialog(&dialog);
  EndDialogsInFront();
  if (!confirmed) {
    goto release;
  }
  // Other notes are served while the dialog is open; this one may have gone meanwhile.
  if (dialog.hDC == NULL || !slot->isCreated) {
    goto release;
  }
  {
    PrintRequest request;
    request.sectionName = slot->sectionName;
    for (int i = 0; i < kPageCount; ++i) {
      request.pageTitles[i] = slot->pageTitles[i];
    }
    // The copies count is not used: a print is one sheet.
    if ((dialog.Flags & PD_PAGENUMS) != 0) {
      request.firstPage = dialog.nFromPage;
      request.lastPage = dialog.nToPage;
    } else {
      request.firstPage = kFirstPageNumber;
      request.lastPage = kLastPageNumber;
    }
    request.readPage = ReadNotePage;
    request.context = slot;
    if (AssemblePrintText(request, &text) != kPrintTextReady) {
      goto release;
    }
  }
  DrawOnOneSheet(dialog.hDC, &text);

release:
  ReleasePrintText(&text);
  if (dialog.hDevMode != NULL) {
    GlobalFree(dialog.hDevMode);
  }
  if (dialog.hDevNames != NULL) {
    GlobalFree(dialog.hDevNames);
  }
  if (dialog.hDC != NULL) {
    DeleteDC(dialog.hDC);
  }
}
