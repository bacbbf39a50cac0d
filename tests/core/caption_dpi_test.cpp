// The caption on finer screens: its figures scale with the pixels per inch, its arrows stay
// whole within their shape records, and its band and close-button strips follow the frame.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "notes/caption_geometry.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Rasterise(const ArrowShape& shape) {
  Pixels pixels;
  for (int i = 0; i < shape.count; ++i) {
    const CaptionRect& r = shape.rects[i];
    for (int x = r.left; x < r.right; ++x) {
      for (int y = r.top; y < r.bottom; ++y) {
        pixels.insert({x, y});
      }
    }
  }
  return pixels;
}

int MinX(const Pixels& p) { return p.begin()->first; }
int MaxX(const Pixels& p) { return p.rbegin()->first; }

struct DpiCase {
  int dpi;
  int buttonSize, captionMetric, frame;   // Wine's metrics at that setting
};

const DpiCase kDpiCases[] = {
    {120, 23, 24, 4}, {144, 27, 28, 5}, {192, 36, 37, 5}, {480, 90, 93, 5},
};

TEST(CaptionDpi, ArrowsTitleAndCloseButtonKeepTheirPlacesAsTheyGrow) {
  for (const DpiCase& c : kDpiCases) {
    SCOPED_TRACE(c.dpi);
    SetCaptionLayout(c.buttonSize, c.buttonSize, c.captionMetric, false, c.frame, c.dpi);
    const Pixels leftOutline = Rasterise(ArrowOutline(kArrowLeft));
    const Pixels rightOutline = Rasterise(ArrowOutline(kArrowRight));
    for (ArrowSide side : {kArrowLeft, kArrowRight}) {
      const Pixels outline = Rasterise(ArrowOutline(side));
      const Pixels body = Rasterise(ArrowBody(side));
      for (const auto& pixel : body) {
        EXPECT_EQ(outline.count(pixel), 1u) << "body outside the outline";
      }
      EXPECT_LT(body.size(), outline.size());
      // One column a rectangle, none dropped for want of room in the record.
      EXPECT_EQ(MaxX(outline) - MinX(outline) + 1, ScaledPixels(7) + ScaledPixels(4));
    }
    EXPECT_EQ(MinX(leftOutline), CaptionLeft());
    EXPECT_EQ(MaxX(rightOutline), CaptionRight() - 1);
    EXPECT_EQ(gCaptionLayout.rightArrowRect.left, MinX(rightOutline));
    // Mirror images of each other.
    EXPECT_EQ(leftOutline.size(), rightOutline.size());
    // The title's room between the arrows grows as the caption font does.
    EXPECT_GE(MinX(rightOutline) - MaxX(leftOutline), ScaledPixels(90 - 22));
    EXPECT_GT(TitleCentreX(), MaxX(leftOutline));
    EXPECT_LT(TitleCentreX(), MinX(rightOutline));
    // The marker square grows too.
    const CaptionRect marker = MarkerSquareRect();
    EXPECT_EQ(marker.right - marker.left, ScaledPixels(8));
    // At the narrowest width that shows them, the arrows end before the close button.
    CaptionRect fills[kCaptionStripCount];
    CaptionBandFills(CaptionMinWidth(), fills);
    EXPECT_LT(CaptionRight(), fills[0].right);
    // The band reaches the client area and no further.
    EXPECT_EQ(fills[0].bottom, c.frame + c.captionMetric);
    EXPECT_EQ(fills[3].bottom, c.frame + c.captionMetric);
    EXPECT_EQ(fills[0].right, CaptionMinWidth() - c.buttonSize - c.frame);
  }
  ResetCaptionLayout();
}

TEST(CaptionDpi, PageDialogsGrowWithTheScreen) {
  SetCaptionLayout(27, 27, 28, false, 5, 144);
  const DialogPlace name = PageNameDialogPlace(100, 50);
  EXPECT_EQ(name.width, 96);
  EXPECT_EQ(name.height, 27);
  EXPECT_EQ(name.left, 100 + CaptionLeft() + 20);
  const DialogPlace chooser = ChooserDialogPlace(100, 50);
  EXPECT_EQ(chooser.width, 126);
  EXPECT_EQ(chooser.controlHeight, 192);
  ResetCaptionLayout();
}

TEST(CaptionDpi, ScreensCoarserThanTheReferenceKeepItsFigures) {
  SetCaptionLayout(18, 18, 19, false, 4, 72);
  EXPECT_EQ(gCaptionLayout.captionDpi, kReferenceDpi);
  EXPECT_EQ(ScaledPixels(150), 150);
  SetCaptionLayout(18, 18, 19, false, 4, 96);
  EXPECT_EQ(CaptionMinWidth(), kCaptionMinWidth);
  ResetCaptionLayout();
}

}  // namespace
