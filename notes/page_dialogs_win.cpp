// The two small dialogs that open over a note's page title, and the synthetic click that
// hands the caret back to the editor afterwards.
//   ChoosePageDlgProc, PageNameDlgProc, CancelPageDialog, ClickIntoEditor, LoadAndShowPage
#include <windows.h>


#include "notes/caption_geometry.h"
#include "notes/colours.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "store/store.h"
#include "tray/tray.h"

// Where the posted click that drops the chooser's list lands, in the combobox's own pixels.
static const int kDropClickX = 10;
static const int kDropClickY = 10;


static DialogPlace PlaceOverTitle(HWND owner, bool chooser) {
  RECT rect;
  GetWindowRect(owner, &rect);
  return chooser ? ChooserDialogPlace(rect.left, rect.top)
                 : PageNameDialogPlace(rect.left, rect.top);
}

// On a finer screen the list's field grows with the caption font by more than the scaled
// figure, and a dialog as tall as that figure would cover the first row of the dropped list,
// which opens under the field: the dialog ends with the field and the list's top border.
static void FitChooserToItsField(HWND dialog, HWND list, const DialogPlace& place) {
  static const int kListBorder = 1;
  RECT field;
  if (!GetWindowRect(list, &field)) {
    return;
  }
  const int height = field.bottom - field.top + kListBorder;
  if (height < place.height) {
    SetWindowPos(dialog, NULL, 0, 0, place.width, height, SWP_NOZORDER | SWP_NOMOVE);
  }
}

// Both dialogs sit over the title in pixels, whatever their templates say, with their one
// visible control filling them and using the caption's font.
static void StartPageDialog(HWND dialog, HWND owner, NoteSlot* slot, int controlId,
                            bool chooser) {
  slot->pageDialog = dialog;
  const DialogPlace place = PlaceOverTitle(owner, chooser);
  HWND control = GetDlgItem(dialog, controlId);
  SetWindowPos(dialog, NULL, place.left, place.top, place.width, place.height, SWP_NOZORDER);
  SetWindowPos(control, NULL, 0, 0, place.controlWidth, place.controlHeight, SWP_NOZORDER);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(gColours.captionFont), FALSE);
  if (chooser && gCaptionLayout.captionDpi > kReferenceDpi) {
    FitChooserToItsField(dialog, control, place);
  }
  SetFocus(control);
  SetActiveWindow(control);
}

static void EndPageDialog(HWND dialog, INT_PTR result) {
  FindSlotByWindow(dialog)->pageDialog = NULL;
  EndDialog(dialog, result);
}

static INT_PTR CaptionColours(WPARAM wParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, gColours.scheme.textColour);
  SetBkColor(dc, gColours.scheme.captionColour);
  return reinterpret_cast<INT_PTR>(gColours.captionBrush);
}

// Each chooser keeps its own note: another note's chooser may open while this one is up.
static HWND ChooserOwner(HWND dialog) {
  return reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The selected page's stored text shown in the owner's editor; nothing is saved and the
// note's empty state is left alone, since the page shown is not the current one.
static void PreviewPage(HWND dialog) {
  HWND owner = ChooserOwner(dialog);
  NoteSlot* slot = FindCreatedSlotOrNull(owner);
  if (slot == NULL) {
    return;
  }
  const int selection =
      static_cast<int>(SendDlgItemMessageA(dialog, IDC_PAGE_LIST, CB_GETCURSEL, 0, 0));
  if (selection < kFirstPage || selection > kLastPage) {
    return;
  }
  // A preview the editor did not take whole marks the page cut like any other load; the
  // page chosen, or the current one again, is loaded afresh as the chooser ends.
  StoredPage page = ReadStoredPage(slot->sectionName, selection);
  PutPageInEditor(owner, slot, page);
  ReleaseStoredPage(&page);
}

static void AcceptChoice(HWND dialog) {
  const int selection =
      static_cast<int>(SendDlgItemMessageA(dialog, IDC_PAGE_LIST, CB_GETCURSEL, 0, 0));
  const bool isPage = selection >= kFirstPage && selection <= kLastPage;
  EndPageDialog(dialog, isPage ? ChosenPageResult(selection) : kNoPageChosen);
}

static void OpenChooser(HWND dialog, HWND owner) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(owner));
  NoteSlot* slot = FindSlotByWindow(owner);
  StartPageDialog(dialog, owner, slot, IDC_PAGE_LIST, true);
  HWND list = GetDlgItem(dialog, IDC_PAGE_LIST);
  for (int page = kFirstPage; page <= kLastPage; ++page) {
    if (IsWindowUnicode(list)) {
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(slot->wideTitles[page]));
    } else {
      SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(slot->pageTitles[page]));
    }
  }
  SendMessageA(list, CB_SETCURSEL, ValidPage(slot->currentPage), 0);
  // Posted, so the click arrives once the dialog is on screen and drops the list there.
  const LPARAM point = MAKELPARAM(kDropClickX, kDropClickY);
  PostMessageA(list, WM_LBUTTONDOWN, 0, point);
  PostMessageA(list, WM_LBUTTONUP, 0, point);
  SetCursor(LoadCursorA(NULL, IDC_ARROW));
}

INT_PTR CALLBACK ChoosePageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenChooser(dialog, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int notification = HIWORD(wParam);
      if (id == IDC_PAGE_LIST && notification == CBN_SELCHANGE) {
        PreviewPage(dialog);
      } else if ((id == IDC_PAGE_LIST && notification == CBN_SELENDOK) || id == IDOK) {
        AcceptChoice(dialog);
      } else if (id == IDCANCEL) {
        EndPageDialog(dialog, kNoPageChosen);
      }
      return FALSE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return CaptionColours(wParam);
    default:
      return FALSE;
  }
}

static void OpenPageNameEditor(HWND dialog, HWND owner) {
  NoteSlot* slot = FindSlotByWindow(owner);
  StartPageDialog(dialog, owner, slot, IDE_PAGE_NAME, false);
  const int page = ValidPage(slot->currentPage);
  if (IsWindowUnicode(dialog)) {
    SetDlgItemTextW(dialog, IDE_PAGE_NAME, slot->wideTitles[page]);
  } else {
    SetDlgItemTextA(dialog, IDE_PAGE_NAME, slot->pageTitles[page]);
  }
}

// The title as typed, in both forms where the dialog is a Unicode one.
static void TakePageName(HWND dialog, NoteSlot* slot) {
  const int page = ValidPage(slot->currentPage);
  if (!IsWindowUnicode(dialog)) {
    GetDlgItemTextA(dialog, IDE_PAGE_NAME, slot->pageTitles[page], kTitleSize);
    return;
  }
  WCHAR title[kTitleSize];
  GetDlgItemTextW(dialog, IDE_PAGE_NAME, title, kTitleSize);
  SetPageTitle(slot, page, title);
}

INT_PTR CALLBACK PageNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenPageNameEditor(dialog, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {
        TakePageName(dialog, FindSlotByWindow(dialog));
        EndPageDialog(dialog, 0);
      } else if (id == IDCANCEL) {
        EndPageDialog(dialog, 0);
      }
      return FALSE;
    }
    case WM_CTLCOLOREDIT:
      return CaptionColours(wParam);
    default:
      return FALSE;
  }
}

void CancelPageDialog(const NoteSlot* slot) {
  if (slot->pageDialog != NULL) {
    SendMessageA(slot->pageDialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// Where the last row shown whole is the head of a wrapped line, the editor puts the clicked
// caret at the start of the row below and scrolls to it, which hides the page's first row.
// The view goes back, and the caret to the end of that last whole row, before the blank or
// character at which it wraps.
static void KeepViewAfterClick(HWND editor, LRESULT firstShown) {
  const LRESULT scrolled = SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0) - firstShown;
  if (scrolled <= 0) {
    return;
  }
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  SendMessageA(editor, EM_LINESCROLL, 0, -scrolled);
  const WPARAM caret = end > 0 ? end - 1 : 0;
  SendMessageA(editor, EM_SETSEL, caret, caret);
}

void ClickIntoEditor(HWND window) {
  HWND editor = GetDlgItem(window, IDE_NOTE_EDITOR);
  // A click into a hidden note's editor would make that unseen note the active window, and
  // the keys the user types next would go to it; Open places the caret when it shows again.
  // Nor does a note held by its modal box take one: the keys belong to the box.
  if (editor == NULL || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
    return;
  }
  RECT rect;
  GetWindowRect(window, &rect);
  int x = 0, y = 0;
  EditorClickPoint(rect, &x, &y);
  // Screen coordinates given as the editor's own: the point lies at or past its lower
  // right corner, so the caret lands at the end of what is visible.
  const LPARAM point = MAKELPARAM(x, y);
  const LRESULT firstShown = SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageA(editor, WM_LBUTTONDOWN, 0, point);
  SendMessageA(editor, WM_LBUTTONUP, 0, point);
  KeepViewAfterClick(editor, firstShown);
}

void LoadAndShowPage(HWND window, NoteSlot* slot) {
  const BYTE wasEmpty = slot->isEmpty;
  LoadPageText(window, slot);
  // A note's own icon shows only whether its page holds text, so a step between two pages
  // that both do (or both do not) leaves it as it is: the shell's round trip would be the
  // dearest part of a short page's step. The One-tray icon takes the note's pictures too.
  if (gRunFlags.oneTray || slot->isEmpty != wasEmpty) {
    HWND trayOwner = gRunFlags.oneTray ? gNoteSlots[kMainSlot].window : window;
    UpdateTrayIcon(trayOwner, NIM_MODIFY, slot);
  }
  ClickIntoEditor(window);
}
