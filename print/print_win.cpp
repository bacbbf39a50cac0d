// Command 208: the print dialog, then the chosen pages of one note drawn on a single sheet.
//   PrintNote
#include "print/print.h"

#include <string.h>

#include "platform/common_dialogs.h"
#include "platform/front_dialogs.h"
#include "platform/wide_text.h"
#include "print/print_text.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/note_store.h"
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

// What a print reads its pages through: the note, and where windows are Unicode, the block
// that holds the last page read as UTF-8.
struct PrintPages {
  NoteSlot* slot;
  bool isUtf8;
  HGLOBAL block;
};

// A Unicode text as UTF-8 in the print's block; "" when no memory could hold it.
static const char* Utf8Of(PrintPages* pages, const WCHAR* text, size_t units) {
  ReleaseLockedBlock(&pages->block);
  const int count = units > 0x3FFFFFFF ? 0 : static_cast<int>(units);
  const int length =
      count == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, text, count, NULL, 0, NULL, NULL);
  char* utf8 = length < 0 ? NULL : AllocateLockedBlock(static_cast<DWORD>(length) + 1,
                                                        &pages->block);
  if (utf8 == NULL) {
    return "";
  }
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, count, utf8, length, NULL, NULL);
  }
  utf8[length] = '\0';
  return utf8;
}

// A stored page as typed: its Unicode text, or its plain form as the code page reads it.
static const char* ReadStoredUtf8(PrintPages* pages, int pageIndex) {
  StoredPage page = ReadStoredPage(pages->slot->sectionName, pageIndex);
  WideText converted = {NULL, NULL, 0};
  const char* text = "";
  if (page.wide != nullptr) {
    text = Utf8Of(pages, page.wide, page.wideUnits);
  } else if (ConvertToWide(CP_ACP, page.text, strlen(page.text), &converted)) {
    text = Utf8Of(pages, converted.text, converted.units);
  }
  ReleaseWideText(&converted);
  ReleaseStoredPage(&page);
  return text;
}

// The page the note shows is taken from its editor so that unsaved typing prints; while the
// page chooser previews another page in the editor, the store holds the current one.
static const char* ReadNotePage(int pageIndex, void* context) {
  PrintPages* pages = static_cast<PrintPages*>(context);
  NoteSlot* slot = pages->slot;
  const bool isShownPage = pageIndex == slot->currentPage && !slot->isPreviewing;
  if (!pages->isUtf8) {
    if (isShownPage) {
      // Should memory run out, what the editor gave is printed, cut as it is.
      ReadGrowingText(ReadEditorInto, slot->window);
      return gDisplayBuffer;
    }
    return ReadStoredPageText(slot->sectionName, pageIndex);
  }
  if (!isShownPage) {
    return ReadStoredUtf8(pages, pageIndex);
  }
  WideText typed = {NULL, NULL, 0};
  const char* text = "";
  if (ReadWindowWide(GetDlgItem(slot->window, IDE_NOTE_EDITOR), &typed)) {
    text = Utf8Of(pages, typed.text, typed.units);
  }
  ReleaseWideText(&typed);
  return text;
}

static void DrawOnOneSheet(HDC printer, PrintText* text, bool isUtf8) {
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
    // A UTF-8 print goes out as Unicode, so that every character reaches the sheet.
    WideText wide = {NULL, NULL, 0};
    if (!isUtf8) {
      DrawTextA(printer, text->text, static_cast<int>(text->length), &area, kDrawFormat);
    } else if (ConvertToWide(CP_UTF8, text->text, text->length, &wide)) {
      DrawTextW(printer, wide.text, static_cast<int>(wide.units), &area, kDrawFormat);
    }
    ReleaseWideText(&wide);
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
  PrintPages pages = {slot, HasWideWindows(), NULL};
  char utf8Titles[kPageCount][kUtf8TitleSize];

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
    request.isUtf8 = pages.isUtf8;
    for (int i = 0; i < kPageCount; ++i) {
      request.pageTitles[i] = slot->pageTitles[i];
      if (pages.isUtf8) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, slot->wideTitles[i], -1,
                                               utf8Titles[i], kUtf8TitleSize, NULL, NULL);
        utf8Titles[i][length > 0 ? length - 1 : 0] = '\0';
        request.pageTitles[i] = utf8Titles[i];
      }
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
    request.context = &pages;
    if (AssemblePrintText(request, &text) != kPrintTextReady) {
      goto release;
    }
  }
  DrawOnOneSheet(dialog.hDC, &text, pages.isUtf8);

release:
  ReleasePrintText(&text);
  ReleaseLockedBlock(&pages.block);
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
