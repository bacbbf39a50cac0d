// The note's own caption: painted over the system's, with the marker square, the page
// arrows and the page title, and the page navigation its clicks give.
//   SetUpCaptionLayout, CaptionFilter, RepaintCaptionButtons
#include <windows.h>

#include "notes/caption_geometry.h"
#include "notes/colours.h"
#include "notes/notes.h"
#include "platform/front_dialogs.h"
#include "platform/wide_text.h"
#include "resources/ids.h"
#include "slots/slots.h"

static const int kPageBack = -1;
static const int kPageForward = 1;

// Only a created slot's window gets the caption (FindCreatedSlotOrNull): a window still being
// created, or one no slot knows, keeps the system's caption and behaviour.

// The marker keeps the slot's own colour whatever the note colour is.
static HBRUSH MarkerBrush(const NoteSlot* slot) {
  const HBRUSH brushes[kSlotCount] = {gColours.yellowBrush, gColours.greenBrush,
                                      gColours.blueBrush, gColours.redBrush};
  return brushes[SlotIndex(slot)];
}

static void FillShape(HDC dc, const ArrowShape& shape, HBRUSH brush) {
  for (int i = 0; i < shape.count; ++i) {
    FillRect(dc, &shape.rects[i], brush);
  }
}

static void DrawArrow(HDC dc, ArrowSide side) {
  FillShape(dc, ArrowOutline(side), gColours.shadowBrush);
  FillShape(dc, ArrowBody(side), gColours.noteBrush);
}

// The title is centred between the arrows and never clipped; the opaque background fills
// its cells with the caption colour.
static void DrawTitle(HDC dc, const NoteSlot* slot) {
  const int page = ValidPage(slot->currentPage);
  HGDIOBJ oldFont = SelectObject(dc, gColours.captionFont);
  SetTextColor(dc, gColours.scheme.textColour);
  SetBkColor(dc, gColours.scheme.captionColour);
  SIZE extent = {0, 0};
  if (HasWideWindows()) {
    const WCHAR* title = slot->wideTitles[page];
    const int length = lstrlenW(title);
    GetTextExtentPoint32W(dc, title, length, &extent);
    TextOutW(dc, TitleTextX(extent.cx), TitleTextY(), title, length);
  } else {
    const char* title = slot->pageTitles[page];
    const int length = lstrlenA(title);
    GetTextExtentPoint32A(dc, title, length, &extent);
    TextOutA(dc, TitleTextX(extent.cx), TitleTextY(), title, length);
  }
  SelectObject(dc, oldFont);
}

static void ClearAndDrawTitle(HDC dc, const NoteSlot* slot) {
  const CaptionRect clear = TitleClearRect();
  FillRect(dc, &clear, gColours.captionBrush);
  DrawTitle(dc, slot);
}

static void RedrawTitle(HWND window, const NoteSlot* slot) {
  HDC dc = GetWindowDC(window);
  if (dc == NULL) {
    return;
  }
  ClearAndDrawTitle(dc, slot);
  ReleaseDC(window, dc);
}

static void PaintCaption(HWND window) {
  if (IsIconic(window)) {
    return;
  }
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot == NULL) {
    return;
  }
  HDC dc = GetWindowDC(window);
  if (dc == NULL) {
    return;
  }
  RECT frame;
  GetWindowRect(window, &frame);
  OffsetRect(&frame, -frame.left, -frame.top);
  FrameRect(dc, &frame, gColours.captionBrush);
  CaptionRect fills[kCaptionStripCount];
  CaptionBandFills(frame.right, fills);
  for (int i = 0; i < kCaptionStripCount; ++i) {
    FillRect(dc, &fills[i], gColours.captionBrush);
  }
  const CaptionRect marker = MarkerSquareRect();
  FillRect(dc, &marker, MarkerBrush(slot));
  // Left arrow before the title and right arrow after it: a long title covers the one
  // and is covered by the other.
  if (frame.right >= CaptionMinWidth()) {
    DrawArrow(dc, kArrowLeft);
    DrawTitle(dc, slot);
    DrawArrow(dc, kArrowRight);
  }
  ReleaseDC(window, dc);
}

static LRESULT OnPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
  if (!gRunFlags.shuttingDown) {
    PaintCaption(window);
  }
  return result;
}

static LRESULT OnHitTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT code = DefWindowProcA(window, message, wParam, lParam);
  if (!gRunFlags.toolWindow) {
    return code;
  }
  // Posted: the repaint must come after the system has finished redrawing what the
  // pointer is over, or the system's caption colour would show round the close button.
  if (HitTestNeedsRepaint(static_cast<int>(code), gLastHitTest)) {
    PostMessageA(window, WM_COMMAND, IDM_CAPTION_REPAINT, 0);
  }
  gLastHitTest = static_cast<int>(code);
  return code;
}

// The click's screen point in window coordinates, and the window's width.
static void ClickInWindow(HWND window, LPARAM lParam, int* width, int* x, int* y) {
  RECT rect;
  GetWindowRect(window, &rect);
  *width = rect.right - rect.left;
  *x = static_cast<short>(LOWORD(lParam)) - rect.left;
  *y = static_cast<short>(HIWORD(lParam)) - rect.top;
}

// What a left click at the message's screen point hits; nothing on a window without a slot.
static CaptionClick LeftClickAt(HWND window, const NoteSlot* slot, LPARAM lParam) {
  if (slot == NULL) {
    return kClickNone;
  }
  int width = 0, x = 0, y = 0;
  ClickInWindow(window, lParam, &width, &x, &y);
  return ClassifyLeftClick(width, x, y);
}

static void StepToPage(HWND window, NoteSlot* slot, CaptionClick click) {
  // A page whose text could not be stored stays in the editor rather than being replaced
  // by the next page's text.
  if (!SavePageText(window, slot)) {
    return;
  }
  const ArrowSide side = click == kClickLeftArrow ? kArrowLeft : kArrowRight;
  slot->currentPage = StepPage(slot->currentPage, side == kArrowLeft ? kPageBack : kPageForward);

  HDC dc = GetWindowDC(window);
  if (dc != NULL) {
    // Pressed: solid in the shadow colour.
    FillShape(dc, ArrowOutline(side), gColours.shadowBrush);
    ClearAndDrawTitle(dc, slot);
    ReleaseDC(window, dc);
  }
  LoadAndShowPage(window, slot);
  dc = GetWindowDC(window);
  if (dc != NULL) {
    FillShape(dc, ArrowBody(kArrowLeft), gColours.noteBrush);
    FillShape(dc, ArrowBody(kArrowRight), gColours.noteBrush);
    ReleaseDC(window, dc);
  }
}

// A resource name as the Unicode calls take it.
#define WIDE_NAME_OF(name) L##name
#define WIDE_NAME(name) WIDE_NAME_OF(name)

// The page dialogs are Unicode windows where the system has them, so that a title takes any
// character; their procedures handle both kinds alike.
static INT_PTR OpenPageDialog(HWND window, LPCSTR name, LPCWSTR wideName, DLGPROC procedure) {
  const LPARAM owner = reinterpret_cast<LPARAM>(window);
  return HasWideWindows() ? DialogBoxInFrontW(gInstance, wideName, window, procedure, owner)
                          : DialogBoxInFront(gInstance, name, window, procedure, owner);
}

static void ChoosePage(HWND window, NoteSlot* slot) {
  // The chooser previews other pages from the store, so the current one must be there
  // first; if it cannot be stored, its text stays in the editor untouched.
  if (!SavePageText(window, slot)) {
    return;
  }
  // While the editor shows a preview, any save of this note (daily scan, colour choice,
  // F2 through another note) must not take the editor's text for the current page.
  slot->isPreviewing = 1;
  const INT_PTR chosen = OpenPageDialog(window, RES_DLG_CHOOSE_PAGE,
                                        WIDE_NAME(RES_DLG_CHOOSE_PAGE), ChoosePageDlgProc);
  slot->isPreviewing = 0;
  slot->pageDialog = NULL;   // in case the dialog never ran or ended without its own exit
  // Only a page the chooser ended with counts; a failure (0 or -1) carries none.
  const int page = PageOfChooserResult(chosen);
  if (page >= kFirstPage && page <= kLastPage) {
    slot->currentPage = page;
  }
  slot->currentPage = ValidPage(slot->currentPage);
  RedrawTitle(window, slot);
  LoadAndShowPage(window, slot);
  ClickIntoEditor(window);
}

static LRESULT OnLeftButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  const CaptionClick click = LeftClickAt(window, slot, lParam);
  switch (click) {
    case kClickLeftArrow:
    case kClickRightArrow:
      StepToPage(window, slot, click);
      return 0;
    case kClickTitle:
      ChoosePage(window, slot);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

static bool InRightButtonArea(HWND window, LPARAM lParam) {
  if (FindCreatedSlotOrNull(window) == NULL) {
    return false;
  }
  int width = 0, x = 0, y = 0;
  ClickInWindow(window, lParam, &width, &x, &y);
  return InRightClickArea(width, x, y);
}

static LRESULT OnRightButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!InRightButtonArea(window, lParam)) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  OpenPageDialog(window, RES_DLG_PAGE_NAME, WIDE_NAME(RES_DLG_PAGE_NAME), PageNameDlgProc);
  NoteSlot* slot = FindCreatedSlotOrNull(window);
  if (slot != NULL) {
    slot->pageDialog = NULL;
  }
  ClickIntoEditor(window);
  return 0;
}

static LRESULT OnRightButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Swallowed over the title so that the system menu does not open there.
  if (InRightButtonArea(window, lParam)) {
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The pixels per inch of the screen: the system's metrics and fonts already follow it, the
// caption's own figures are scaled to it.
static int ScreenDpi() {
  HDC screen = GetDC(NULL);
  if (screen == NULL) {
    return kReferenceDpi;
  }
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(NULL, screen);
  return dpi > 0 ? dpi : kReferenceDpi;
}

void SetUpCaptionLayout(bool toolWindow) {
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int dpi = ScreenDpi();
  if (toolWindow) {
    SetCaptionLayout(GetSystemMetrics(SM_CXSMSIZE), GetSystemMetrics(SM_CYSMSIZE),
                     GetSystemMetrics(SM_CYSMCAPTION), true, frame, dpi);
  } else {
    SetCaptionLayout(GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYSIZE),
                     GetSystemMetrics(SM_CYCAPTION), false, frame, dpi);
  }
}

bool CaptionFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_NCHITTEST:
      *result = OnHitTest(window, message, wParam, lParam);
      return true;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      *result = OnPaintMessage(window, message, wParam, lParam);
      return true;
    case WM_NCLBUTTONDOWN:
      *result = OnLeftButton(window, message, wParam, lParam);
      return true;
    case WM_NCRBUTTONDOWN:
      *result = OnRightButtonDown(window, message, wParam, lParam);
      return true;
    case WM_NCRBUTTONUP:
      *result = OnRightButtonUp(window, message, wParam, lParam);
      return true;
    default:
      return false;
  }
}

void RepaintCaptionButtons(HWND window) {
  HDC dc = GetWindowDC(window);
  if (dc == NULL) {
    return;
  }
  RECT rect;
  GetWindowRect(window, &rect);
  CaptionRect strips[kCaptionStripCount];
  CaptionButtonStrips(rect.right - rect.left, strips);
  for (int i = 0; i < kCaptionStripCount; ++i) {
    FillRect(dc, &strips[i], gColours.captionBrush);
  }
  ReleaseDC(window, dc);
}
