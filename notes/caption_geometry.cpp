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
static const int kRightArrowRectRight = 90;   // from L; the rectangle is the arrow's width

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
static const int kBlockColumns = 4;
static const int kBlockHalfRows = 8;          // rows cy - 8 .. cy + 7
static const int kBodyInset = 1;

// Window edges and the close button's surroundings, from the sizing frame's width F (4 at
// the reference): the band ends W - buttonWidth - F, the button W - (F + 2); the strip above
// it reaches row F + 1, the one below starts at buttonHeight + F - 2.
static const int kFrameInset = 2;
static const int kBandBelowCaption = 3;       // fills reach captionHeight + 3 at most
static const int kButtonStripWidth = 2;       // tool-window strip left of the button
static const int kButtonRightFromFrame = 2;
static const int kButtonTopFromFrame = 1;
static const int kButtonBelowFromFrame = -2;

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

int ScaledPixels(int pixels) {
  return (pixels * gCaptionLayout.captionDpi + kReferenceDpi / 2) / kReferenceDpi;
}

int CaptionMinWidth() { return ScaledPixels(kCaptionMinWidth); }

// Both arrows are as wide as the triangle and the block together.
static int ArrowWidth() { return ScaledPixels(kTriangleColumns) + ScaledPixels(kBlockColumns); }

void SetCaptionLayout(int buttonWidth, int buttonHeight, int captionMetric, bool toolWindow,
                      int frameWidth, int dpi) {
  gCaptionLayout.captionDpi = dpi < kReferenceDpi
                                  ? kReferenceDpi
                                  : (dpi > kMaximumCaptionDpi ? kMaximumCaptionDpi : dpi);
  gCaptionLayout.frameWidth = frameWidth;
  gCaptionLayout.captionButtonWidth = buttonWidth;
  gCaptionLayout.captionButtonHeight = buttonHeight;
  gCaptionLayout.captionHeight = captionMetric;
  // The normal caption is kept even so the arrows centre on whole pixels; the small
  // caption of a tool window is taken as it is.
  if (!toolWindow && captionMetric % 2 != 0) {
    gCaptionLayout.captionHeight = captionMetric + 1;
  }
  // The band covers the system's caption down to the client area, and never into it.
  gCaptionLayout.captionBandBottom =
      gCaptionLayout.captionHeight + ScaledPixels(kBandBelowCaption);
  if (gCaptionLayout.captionBandBottom > frameWidth + captionMetric) {
    gCaptionLayout.captionBandBottom = frameWidth + captionMetric;
  }
  const int top = ScaledPixels(toolWindow ? kToolArrowTop : kNormalArrowTop);
  const int bottom = ScaledPixels(toolWindow ? kToolArrowBottom : kNormalArrowBottom);
  const int left = gCaptionLayout.captionHeight + ScaledPixels(kArrowRectOffset);
  const int right = left + ScaledPixels(kRightArrowRectRight);
  gCaptionLayout.leftArrowRect = MakeRect(left, top, ScaledPixels(kLeftArrowRectRight), bottom);
  gCaptionLayout.rightArrowRect = MakeRect(right - ArrowWidth(), top, right, bottom);
}

int CaptionLeft() { return gCaptionLayout.leftArrowRect.left; }

int CaptionRight() { return gCaptionLayout.rightArrowRect.right; }

int ArrowMiddleRowLeft() {
  return gCaptionLayout.captionHeight / 2 + gCaptionLayout.leftArrowRect.top -
         ScaledPixels(kArrowRowBias);
}

int ArrowMiddleRowRight() {
  return gCaptionLayout.captionHeight / 2 + gCaptionLayout.rightArrowRect.top -
         ScaledPixels(kArrowRowBias);
}

int TitleCentreX() {
  const int x1 = CaptionLeft() + ScaledPixels(kTitleLeftInset);
  const int x2 = CaptionRight() - ScaledPixels(kTitleRightInset);
  return x1 + (x2 - x1) / 2;
}

int TitleTextX(int textWidth) { return TitleCentreX() - textWidth / 2; }

int TitleTextY() { return ArrowMiddleRowRight() - ScaledPixels(kTitleRowAbove); }

CaptionRect TitleClearRect() {
  const CaptionLayout& layout = gCaptionLayout;
  return MakeRect(layout.leftArrowRect.right + 1, layout.leftArrowRect.top,
                  layout.rightArrowRect.left - 1,
                  layout.rightArrowRect.bottom + ScaledPixels(kTitleClearExtraBottom));
}

CaptionRect MarkerSquareRect() {
  const int e = gCaptionLayout.captionHeight / 2;
  // The square keeps its side whole: the inset and the reach rounded apart could differ by one.
  const int inset = ScaledPixels(kMarkerInset);
  const int side = ScaledPixels(kMarkerInset + kMarkerReach);
  return MakeRect(e - inset, e - inset, e - inset + side, e - inset + side);
}

bool InCaptionRect(const CaptionRect& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool InTitleBand(int x, int y) {
  const int widen = gCaptionLayout.captionHeight - ScaledPixels(kReferenceCaptionHeight);
  return x >= CaptionLeft() && x <= CaptionRight() &&
         y >= gCaptionLayout.leftArrowRect.top - widen &&
         y <= gCaptionLayout.leftArrowRect.bottom + widen;
}

CaptionClick ClassifyLeftClick(int width, int x, int y) {
  if (width < CaptionMinWidth()) {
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
  return width >= CaptionMinWidth() && InTitleBand(x, y);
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

// The outline, or the body that lies `inset` pixels inside it: the triangle's columns grow by
// a row at each end from its tip, and the block stands against the triangle's inner end, where
// the body runs on from the triangle's without a border between them.
static ArrowShape ArrowShapeInset(ArrowSide side, int inset) {
  ArrowShape shape;
  shape.count = 0;
  const int cy = ArrowMiddleRow(side);
  const int columns = ScaledPixels(kTriangleColumns);
  const int blockLast = columns + ScaledPixels(kBlockColumns) - 1;
  const int halfRows = ScaledPixels(kBlockHalfRows);
  for (int k = inset; k < columns && shape.count < kArrowShapeMaxRects - 1; ++k) {
    shape.rects[shape.count++] = Column(ArrowColumn(side, k), cy - k - 1 + inset, cy + k - inset);
  }
  shape.rects[shape.count++] =
      Block(side, columns, blockLast - inset, cy - halfRows + inset, cy + halfRows - 1 - inset);
  return shape;
}

ArrowShape ArrowOutline(ArrowSide side) { return ArrowShapeInset(side, 0); }

ArrowShape ArrowBody(ArrowSide side) { return ArrowShapeInset(side, ScaledPixels(kBodyInset)); }

static int CloseButtonLeft(int width) {
  return width - gCaptionLayout.captionButtonWidth - gCaptionLayout.frameWidth;
}

void CaptionBandFills(int width, CaptionRect out[kCaptionStripCount]) {
  const int bandBottom = gCaptionLayout.captionBandBottom;
  const int buttonLeft = CloseButtonLeft(width);
  const int buttonRight = width - gCaptionLayout.frameWidth - kButtonRightFromFrame;
  out[0] = MakeRect(kFrameInset, kFrameInset, buttonLeft, bandBottom);
  out[1] = MakeRect(buttonRight, kFrameInset, width - kFrameInset, bandBottom);
  out[2] = MakeRect(buttonLeft, kFrameInset, buttonRight,
                    gCaptionLayout.frameWidth + kButtonTopFromFrame);
  out[3] = MakeRect(buttonLeft,
                    gCaptionLayout.captionButtonHeight + gCaptionLayout.frameWidth +
                        kButtonBelowFromFrame,
                    buttonRight, bandBottom);
}

void CaptionButtonStrips(int width, CaptionRect out[kCaptionStripCount]) {
  CaptionBandFills(width, out);
  // Only a two-pixel strip left of the button, not the whole band with the title.
  out[0] = MakeRect(CloseButtonLeft(width) - kButtonStripWidth, kFrameInset,
                    CloseButtonLeft(width), gCaptionLayout.captionBandBottom);
}

int CaptionMarkerAndCloseWidth() {
  const CaptionRect marker = MarkerSquareRect();
  return marker.right + marker.left + gCaptionLayout.captionButtonWidth +
         gCaptionLayout.frameWidth;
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
static int DialogDrop() {
  return (gCaptionLayout.captionHeight - ScaledPixels(kReferenceCaptionHeight)) / 2;
}

// Both page dialogs open just under the caption, by the caption's left edge.
static DialogPlace PlaceUnderCaption(int windowLeft, int windowTop, int topOffset, int width,
                                     int height, int controlHeight) {
  DialogPlace place;
  place.left = windowLeft + CaptionLeft() + ScaledPixels(kDialogLeftOffset);
  place.top = windowTop + ScaledPixels(topOffset) + DialogDrop();
  place.width = ScaledPixels(width);
  place.height = ScaledPixels(height);
  place.controlWidth = place.width;
  place.controlHeight = ScaledPixels(controlHeight);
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
