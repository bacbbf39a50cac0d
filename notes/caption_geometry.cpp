// The custom caption's arithmetic: layout, derived values, hit tests, arrow shapes, strips
// and the page dialogs' placement (entry points listed in caption_geometry.h).
#include "notes/caption_geometry.h"

CaptionLayout gCaptionLayout;
int gLastHitTest;

void ResetCaptionLayout() {
  gCaptionLayout = CaptionLayout();
  gLastHitTest = 0;
}

// The arrow rectangles were laid out for a caption 20 pixels high; taller or shorter
// captions shift the title band by the difference.
static const int kReferenceCaptionHeight = 20;
static const int kArrowRectOffset = 10;       // left arrow rectangle starts at height + 10
static const int kLeftArrowRectRight = 41;    // fixed, whatever the caption height
static const int kNormalArrowTop = 4;
static const int kNormalArrowBottom = 20;
static const int kToolArrowTop = 5;
static const int kToolArrowBottom = 21;
static const int kRightArrowRectLeft = 79;    // from L
static const int kRightArrowRectRight = 90;   // from L

static const int kArrowRowBias = 2;           // cyA = height / 2 + top - 2
static const int kTitleLeftInset = 16;        // x1 = L + 16
static const int kTitleRightInset = 18;       // x2 = R - 18
static const int kTitleRowAbove = 7;          // title drawn at cyB - 7
static const int kTitleClearExtraBottom = 2;

static const int kMarkerInset = 2;
static const int kMarkerReach = 6;

// Arrow outline: a triangle of 7 columns (k = 0..6) and a 4-column block 16 rows high;
// the body is one pixel inside it.
static const int kTriangleColumns = 7;
static const int kBlockFirstColumn = 7;
static const int kOutlineBlockLastColumn = 10;
static const int kBodyBlockLastColumn = 9;
static const int kOutlineBlockAbove = 8;
static const int kOutlineBlockBelow = 7;
static const int kBodyBlockAbove = 7;
static const int kBodyBlockBelow = 6;

// Window edges and the close button's surroundings.
static const int kFrameInset = 2;
static const int kBandBelowCaption = 3;       // fills reach gCaptionLayout.captionHeight + 3
static const int kButtonGapLeft = 4;          // band ends W - buttonWidth - 4
static const int kButtonStripLeft = 6;        // tool-window strip starts W - buttonWidth - 6
static const int kButtonRightEdge = 6;        // close button ends W - 6
static const int kButtonTopEdge = 5;
static const int kButtonBelowOffset = 2;      // strip below starts buttonHeight + 2

static const int kHitLeftBorder = 10;         // HTLEFT
static const int kHitBottomRightBorder = 17;  // HTBOTTOMRIGHT

static const int kDialogLeftOffset = 13;      // both dialogs start at L + 13
static const int kPageNameTopOffset = 3;
static const int kPageNameWidth = 64;
static const int kPageNameHeight = 18;
static const int kChooserTopOffset = 1;
static const int kChooserWidth = 84;
static const int kChooserHeight = 24;
static const int kChooserListHeight = 128;    // the combobox with its list dropped

static const int kEditorClickFromRight = 10;
static const int kEditorClickFromBottom = 20;

static CaptionRect MakeRect(int left, int top, int right, int bottom) {
  CaptionRect rect;
  rect.left = left;
  rect.top = top;
  rect.right = right;
  rect.bottom = bottom;
  return rect;
}

void SetCaptionLayout(int buttonWidth, int buttonHeight, int captionMetric, bool toolWindow) {
  gCaptionLayout.captionButtonWidth = buttonWidth;
  gCaptionLayout.captionButtonHeight = buttonHeight;
  gCaptionLayout.captionHeight = captionMetric;
  // The normal caption is kept even so the arrows centre on whole pixels; the small
  // caption of a tool window is taken as it is.
  if (!toolWindow && captionMetric % 2 != 0) {
    gCaptionLayout.captionHeight = captionMetric + 1;
  }
  const int top = toolWindow ? kToolArrowTop : kNormalArrowTop;
  const int bottom = toolWindow ? kToolArrowBottom : kNormalArrowBottom;
  const int left = gCaptionLayout.captionHeight + kArrowRectOffset;
  gCaptionLayout.leftArrowRect = MakeRect(left, top, kLeftArrowRectRight, bottom);
  gCaptionLayout.rightArrowRect =
      MakeRect(left + kRightArrowRectLeft, top, left + kRightArrowRectRight, bottom);
}

int CaptionLeft() { return gCaptionLayout.leftArrowRect.left; }

int CaptionRight() { return gCaptionLayout.rightArrowRect.right; }

int ArrowMiddleRowLeft() {
  return gCaptionLayout.captionHeight / 2 + gCaptionLayout.leftArrowRect.top - kArrowRowBias;
}

int ArrowMiddleRowRight() {
  return gCaptionLayout.captionHeight / 2 + gCaptionLayout.rightArrowRect.top - kArrowRowBias;
}

int TitleCentreX() {
  const int x1 = CaptionLeft() + kTitleLeftInset;
  const int x2 = CaptionRight() - kTitleRightInset;
  return x1 + (x2 - x1) / 2;
}

int TitleTextX(int textWidth) { return TitleCentreX() - textWidth / 2; }

int TitleTextY() { return ArrowMiddleRowRight() - kTitleRowAbove; }

CaptionRect TitleClearRect() {
  const CaptionLayout& layout = gCaptionLayout;
  return MakeRect(layout.leftArrowRect.right + 1, layout.leftArrowRect.top,
                  layout.rightArrowRect.left - 1,
                  layout.rightArrowRect.bottom + kTitleClearExtraBottom);
}

CaptionRect MarkerSquareRect() {
  const int e = gCaptionLayout.captionHeight / 2;
  return MakeRect(e - kMarkerInset, e - kMarkerInset, e + kMarkerReach, e + kMarkerReach);
}

bool InCaptionRect(const CaptionRect& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool InTitleBand(int x, int y) {
  const int widen = gCaptionLayout.captionHeight - kReferenceCaptionHeight;
  return x >= CaptionLeft() && x <= CaptionRight() &&
         y >= gCaptionLayout.leftArrowRect.top - widen &&
         y <= gCaptionLayout.leftArrowRect.bottom + widen;
}

CaptionClick ClassifyLeftClick(int width, int x, int y) {
  if (width < kCaptionMinWidth) {
    return kClickNone;
  }
  if (InCaptionRect(gCaptionLayout.leftArrowRect, x, y)) {
    return kClickLeftArrow;
  }
  if (InCaptionRect(gCaptionLayout.rightArrowRect, x, y)) {
    return kClickRightArrow;
  }
  return InTitleBand(x, y) ? kClickTitle : kClickNone;
}

bool InRightClickArea(int width, int x, int y) {
  return width >= kCaptionMinWidth && InTitleBand(x, y);
}

// One triangle column: rows a .. b inclusive.
static CaptionRect Column(int x, int firstRow, int lastRow) {
  return MakeRect(x, firstRow, x + 1, lastRow + 1);
}

// Columns are given as offsets from the arrow's outer edge and mirrored for the right arrow,
// whose column R - 1 - k matches the left arrow's column L + k.
static int ArrowColumn(ArrowSide side, int offset) {
  return side == kArrowLeft ? CaptionLeft() + offset : CaptionRight() - 1 - offset;
}

static CaptionRect Block(ArrowSide side, int firstOffset, int lastOffset, int firstRow,
                         int lastRow) {
  const int a = ArrowColumn(side, firstOffset);
  const int b = ArrowColumn(side, lastOffset);
  const int left = a < b ? a : b;
  const int right = a < b ? b : a;
  return MakeRect(left, firstRow, right + 1, lastRow + 1);
}

static int ArrowMiddleRow(ArrowSide side) {
  return side == kArrowLeft ? ArrowMiddleRowLeft() : ArrowMiddleRowRight();
}

ArrowShape ArrowOutline(ArrowSide side) {
  ArrowShape shape;
  shape.count = 0;
  const int cy = ArrowMiddleRow(side);
  for (int k = 0; k < kTriangleColumns; ++k) {
    shape.rects[shape.count++] = Column(ArrowColumn(side, k), cy - k - 1, cy + k);
  }
  shape.rects[shape.count++] = Block(side, kBlockFirstColumn, kOutlineBlockLastColumn,
                                     cy - kOutlineBlockAbove, cy + kOutlineBlockBelow);
  return shape;
}

ArrowShape ArrowBody(ArrowSide side) {
  ArrowShape shape;
  shape.count = 0;
  const int cy = ArrowMiddleRow(side);
  for (int k = 1; k < kTriangleColumns; ++k) {
    shape.rects[shape.count++] = Column(ArrowColumn(side, k), cy - k, cy + k - 1);
  }
  shape.rects[shape.count++] = Block(side, kBlockFirstColumn, kBodyBlockLastColumn,
                                     cy - kBodyBlockAbove, cy + kBodyBlockBelow);
  return shape;
}

void CaptionBandFills(int width, CaptionRect out[kCaptionStripCount]) {
  const int bandBottom = gCaptionLayout.captionHeight + kBandBelowCaption;
  const int buttonLeft = width - gCaptionLayout.captionButtonWidth - kButtonGapLeft;
  const int buttonRight = width - kButtonRightEdge;
  out[0] = MakeRect(kFrameInset, kFrameInset, buttonLeft, bandBottom);
  out[1] = MakeRect(buttonRight, kFrameInset, width - kFrameInset, bandBottom);
  out[2] = MakeRect(buttonLeft, kFrameInset, buttonRight, kButtonTopEdge);
  out[3] = MakeRect(buttonLeft, gCaptionLayout.captionButtonHeight + kButtonBelowOffset,
                    buttonRight, bandBottom);
}

void CaptionButtonStrips(int width, CaptionRect out[kCaptionStripCount]) {
  CaptionBandFills(width, out);
  // Only a two-pixel strip left of the button, not the whole band with the title.
  out[0] = MakeRect(width - gCaptionLayout.captionButtonWidth - kButtonStripLeft, kFrameInset,
                    width - gCaptionLayout.captionButtonWidth - kButtonGapLeft,
                    gCaptionLayout.captionHeight + kBandBelowCaption);
}

int CaptionMarkerAndCloseWidth() {
  const CaptionRect marker = MarkerSquareRect();
  return marker.right + marker.left + gCaptionLayout.captionButtonWidth + kButtonGapLeft;
}

bool HitTestNeedsRepaint(int code, int lastCode) {
  // The system redraws the border it is about to size on every hit test there.
  const bool sizingBorder = code >= kHitLeftBorder && code <= kHitBottomRightBorder;
  return code != lastCode || sizingBorder;
}

int StepPage(int page, int delta) {
  int next = ValidPage(page) + delta;
  if (next < kFirstPage) {
    next = kLastPage;
  } else if (next > kLastPage) {
    next = kFirstPage;
  }
  return next;
}

int ValidPage(int page) { return page >= kFirstPage && page <= kLastPage ? page : kFirstPage; }

// Half of what the caption exceeds 20 pixels by, truncated toward zero (C++ division).
static int DialogDrop() { return (gCaptionLayout.captionHeight - kReferenceCaptionHeight) / 2; }

// Both page dialogs open just under the caption, by the caption's left edge.
static DialogPlace PlaceUnderCaption(int windowLeft, int windowTop, int topOffset, int width,
                                     int height, int controlHeight) {
  DialogPlace place;
  place.left = windowLeft + CaptionLeft() + kDialogLeftOffset;
  place.top = windowTop + topOffset + DialogDrop();
  place.width = width;
  place.height = height;
  place.controlWidth = width;
  place.controlHeight = controlHeight;
  return place;
}

DialogPlace PageNameDialogPlace(int windowLeft, int windowTop) {
  return PlaceUnderCaption(windowLeft, windowTop, kPageNameTopOffset, kPageNameWidth,
                           kPageNameHeight, kPageNameHeight);
}

DialogPlace ChooserDialogPlace(int windowLeft, int windowTop) {
  return PlaceUnderCaption(windowLeft, windowTop, kChooserTopOffset, kChooserWidth,
                           kChooserHeight, kChooserListHeight);
}

void EditorClickPoint(const CaptionRect& windowRect, int* x, int* y) {
  *x = windowRect.right - kEditorClickFromRight;
  *y = windowRect.bottom - kEditorClickFromBottom;
}
