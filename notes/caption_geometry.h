// Where the custom caption puts things: the layout (gCaptionLayout), the values derived from it,
// the arrow shapes as fill rectangles, the hit tests and the page dialogs' placement.
// Pure arithmetic, shared by the painting code and the tests.
//   SetCaptionLayout, ResetCaptionLayout, ScaledPixels, CaptionMinWidth,
//   CaptionLeft, CaptionRight, ArrowMiddleRowLeft,
//   ArrowMiddleRowRight,
//   TitleCentreX, TitleTextX, TitleTextY, TitleClearRect, MarkerSquareRect,
//   InCaptionRect, InTitleBand, ClassifyLeftClick, InRightClickArea,
//   ArrowOutline, ArrowBody, CaptionBandFills, CaptionButtonStrips,
//   CaptionMarkerAndCloseWidth, HitTestNeedsRepaint, StepPage, ValidPage,
//   PageNameDialogPlace, ChooserDialogPlace,
//   EditorClickPoint                                               (caption_geometry.cpp)
#pragma once
#include "platform/kernel32.h"

#ifdef _WIN32
typedef RECT CaptionRect;
#else
// Same members and meaning as the platform's RECT: right and bottom exclusive.
struct CaptionRect {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
#endif

// ---- layout, fixed for the run --------------------------------------------------------
const int kReferenceDpi = 96;
const int kMaximumCaptionDpi = 480;
const int kReferenceFrameWidth = 4;   // SM_CXFRAME at kReferenceDpi
const int kCaptionMinWidth = 150;   // at kReferenceDpi narrower windows get no arrows, no title
const int kFirstPage = 0;
const int kLastPage = 9;

struct CaptionLayout {
  int captionButtonWidth = 0;   // the close button's size in the caption
  int captionButtonHeight = 0;
  int captionHeight = 0;        // the caption metric, made even for a normal caption
  CaptionRect leftArrowRect = {};    // where the page arrows are drawn and clicked
  CaptionRect rightArrowRect = {};
  // The screen's pixels per inch the caption is drawn for; every figure of the caption is
  // the one for kReferenceDpi, scaled to this.
  int captionDpi = kReferenceDpi;
  // Where the system's frame puts its close button and how far down its caption reaches: the
  // fills around the button follow the frame, which does not grow with the pixels per inch as
  // the caption does.
  int frameWidth = kReferenceFrameWidth;
  int captionBandBottom = 0;
};
extern CaptionLayout gCaptionLayout;
// Hit-test code of the last tool-window WM_NCHITTEST, shared by all notes.
extern int gLastHitTest;

// Sets gCaptionLayout from the system metrics of the chosen style: the button size, the
// caption height (SM_CYCAPTION, or SM_CYSMCAPTION for a tool window), the sizing frame's
// width (SM_CXFRAME) and the screen's pixels per inch (held within kReferenceDpi and
// kMaximumCaptionDpi).
void SetCaptionLayout(int buttonWidth, int buttonHeight, int captionMetric, bool toolWindow,
                      int frameWidth = kReferenceFrameWidth, int dpi = kReferenceDpi);
void ResetCaptionLayout();   // gCaptionLayout and gLastHitTest as before any run

// A length of kReferenceDpi pixels at gCaptionLayout.captionDpi, rounded to the nearest pixel.
int ScaledPixels(int pixels);
int CaptionMinWidth();        // kCaptionMinWidth, scaled

// ---- derived values, in window coordinates ---------------------------------------------
int CaptionLeft();            // L, the left arrow's outer column
int CaptionRight();           // R, one past the right arrow's outer column
int ArrowMiddleRowLeft();     // cyA
int ArrowMiddleRowRight();    // cyB, also the title's reference row
int TitleCentreX();           // L + 44 for every layout
int TitleTextX(int textWidth);
int TitleTextY();
CaptionRect TitleClearRect();
CaptionRect MarkerSquareRect();

// ---- hit tests ---------------------------------------------------------------------------
// The platform's PtInRect: left and top inclusive, right and bottom exclusive.
bool InCaptionRect(const CaptionRect& rect, int x, int y);
// The title band: both bounds inclusive, widened or narrowed by the caption's height.
bool InTitleBand(int x, int y);

enum CaptionClick { kClickNone, kClickLeftArrow, kClickRightArrow, kClickTitle };
// What a left click at window point (x, y) of a window `width` pixels wide does.
CaptionClick ClassifyLeftClick(int width, int x, int y);
// Whether a right button press or release there belongs to the caption (title band only).
bool InRightClickArea(int width, int x, int y);

// ---- shapes ------------------------------------------------------------------------------
enum ArrowSide { kArrowLeft, kArrowRight };
// A triangle column each and the block, up to kMaximumCaptionDpi.
const int kArrowShapeMaxRects = 40;
struct ArrowShape {
  CaptionRect rects[kArrowShapeMaxRects];   // one solid fill each: triangle columns, block
  int count;
};
ArrowShape ArrowOutline(ArrowSide side);   // in the shadow colour; also the pressed look
ArrowShape ArrowBody(ArrowSide side);      // in the note colour, over the outline

const int kCaptionStripCount = 4;
// The caption band around the close button, for a window `width` pixels wide: band left of
// the button, strip right of it, strip above, strip below (the full paint's fills).
void CaptionBandFills(int width, CaptionRect out[kCaptionStripCount]);
// The strips the tool-window repaint covers: left, right, above and below the button.
void CaptionButtonStrips(int width, CaptionRect out[kCaptionStripCount]);

// The narrowest window whose caption still shows the marker square and, right of it with a
// margin as wide as the one on its left, the close button.
int CaptionMarkerAndCloseWidth();

// Tool-window style: whether a hit test answering `code` after `lastCode` needs the
// caption-button repaint (a changed code, or any sizing-border code).
bool HitTestNeedsRepaint(int code, int lastCode);

// ---- pages ---------------------------------------------------------------------------------
int StepPage(int page, int delta);   // delta -1 or +1, wrapping 0 <-> 9
int ValidPage(int page);             // the page itself when 0..9, else page 0

// ---- page dialogs and the editor click, in screen pixels ---------------------------------
struct DialogPlace {
  int left;
  int top;
  int width;
  int height;
  int controlWidth;
  int controlHeight;
};
DialogPlace PageNameDialogPlace(int windowLeft, int windowTop);
DialogPlace ChooserDialogPlace(int windowLeft, int windowTop);
// The point ClickIntoEditor sends to the editor, taken from the note's window rectangle.
void EditorClickPoint(const CaptionRect& windowRect, int* x, int* y);
