// The caption's layout, hit tests, arrow shapes and dialog placement, checked against the
// figures the note's look and its click areas are defined by.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

#include "notes/caption_geometry.h"

namespace {

// The expected rectangle as plain ints, in the same edge order as CaptionRect. Right and bottom
// are exclusive, so {30, 4, 41, 20} covers columns 30 to 40 and rows 4 to 19.
struct Box {
  int left, top, right, bottom;
};

bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest finds this operator through Box's namespace and uses it to print both rectangles when
// a comparison fails; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

// The casts make the conversion to int explicit, since brace initialisation rejects a narrowing
// one.
Box AsBox(const CaptionRect& r) {
  return Box{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
             static_cast<int>(r.bottom)};
}

// Wine's metrics: buttons 18 x 18 in both styles here; only the caption height matters for
// the arrows.
void Normal(int captionMetric) { SetCaptionLayout(18, 18, captionMetric, false); }
void Tool(int captionMetric) { SetCaptionLayout(14, 14, captionMetric, true); }

using Pixels = std::set<std::pair<int, int>>;

// Turns the rectangles into a set of single pixels. A pixel covered by two rectangles counts once,
// and an empty rectangle adds nothing, so size() is the painted area and count() tells whether a
// pixel is painted.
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

TEST(CaptionLayout, MetricsGiveHeightAndArrowRectangles) {
  struct Case {
    bool tool;
    int metric;
    int height;
    Box left, right;
  } cases[] = {
      {false, 19, 20, {30, 4, 41, 20}, {109, 4, 120, 20}},
      {false, 20, 20, {30, 4, 41, 20}, {109, 4, 120, 20}},
      {false, 23, 24, {34, 4, 41, 20}, {113, 4, 124, 20}},
      {true, 15, 15, {25, 5, 41, 21}, {104, 5, 115, 21}},
      {true, 16, 16, {26, 5, 41, 21}, {105, 5, 116, 21}},
  };
  // The left edge is the height plus 10 and the right arrow ends 90 further on: height 24 gives 34
  // and 124. The left rectangle's right edge stays at 41 whatever the height, so it narrows as the
  // caption grows, while the right one keeps its 11 columns.
  for (const Case& c : cases) {
    // Width and height differ here, 21 and 19, so that swapping the two would fail the checks
    // below.
    SetCaptionLayout(21, 19, c.metric, c.tool);
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " metric " << c.metric);
    EXPECT_EQ(gCaptionLayout.captionHeight, c.height);
    EXPECT_EQ(gCaptionLayout.captionButtonWidth, 21);
    EXPECT_EQ(gCaptionLayout.captionButtonHeight, 19);
    EXPECT_EQ(AsBox(gCaptionLayout.leftArrowRect), c.left);
    EXPECT_EQ(AsBox(gCaptionLayout.rightArrowRect), c.right);
  }
}

TEST(CaptionLayout, DerivedValuesForTwentyPixelCaption) {
  Normal(19);
  EXPECT_EQ(CaptionLeft(), 30);
  EXPECT_EQ(CaptionRight(), 120);
  EXPECT_EQ(ArrowMiddleRowLeft(), 12);
  EXPECT_EQ(ArrowMiddleRowRight(), 12);
  EXPECT_EQ(TitleCentreX(), 74);
  // Half the text's width is taken from the centre with truncating division: 74 - 30 / 2 and 74 -
  // 31 / 2 both give 59.
  EXPECT_EQ(TitleTextX(30), 59);
  EXPECT_EQ(TitleTextX(31), 59);
  EXPECT_EQ(TitleTextY(), 5);
  // The cleared area stays off both arrows: the left outline's last column is 40 and the right
  // one's first is 109, while this covers 42 to 107. The extra parentheses keep the macro from
  // splitting the braces at their commas.
  EXPECT_EQ(AsBox(TitleClearRect()), (Box{42, 4, 108, 22}));
  EXPECT_EQ(AsBox(MarkerSquareRect()), (Box{8, 8, 16, 16}));
}

TEST(CaptionLayout, TitleCentreFollowsLeftEdgeAndMarkerFollowsHeight) {
  struct Case {
    bool tool;
    int metric;
    Box marker;
  } cases[] = {
      {false, 19, {8, 8, 16, 16}},
      {false, 23, {10, 10, 18, 18}},
      {true, 15, {5, 5, 13, 13}},
  };
  for (const Case& c : cases) {
    SetCaptionLayout(18, 18, c.metric, c.tool);
    EXPECT_EQ(TitleCentreX(), CaptionLeft() + 44) << c.metric;
    // The square stays 8 pixels wide and its offset fits height / 2 - 2 in these rows: 20 gives 8,
    // 24 gives 10, and 15 gives 7 - 2 = 5.
    EXPECT_EQ(AsBox(MarkerSquareRect()), c.marker) << c.metric;
  }
}

// Where a left click lands, for each caption style and height: the arrows' rectangles, the
// title band (which moves with the caption height) and the narrow note that takes no click.
TEST(CaptionHitTest, LeftClickAreasPerCaptionStyleAndHeight) {
  struct Case {
    bool tool;
    int metric, width, x, y;
    CaptionClick click;
  } cases[] = {
      // Normal style, caption metric 19 (height 20).
      {false, 19, 200, 30, 4, kClickLeftArrow},   {false, 19, 200, 40, 19, kClickLeftArrow},
      {false, 19, 200, 41, 10, kClickTitle},      // left arrow's rectangle ends at 41, exclusive
      {false, 19, 200, 29, 10, kClickNone},       {false, 19, 200, 109, 4, kClickRightArrow},
      {false, 19, 200, 119, 19, kClickRightArrow},
      {false, 19, 200, 120, 10, kClickTitle},     // R is in the band
      {false, 19, 200, 121, 10, kClickNone},
      {false, 19, 200, 35, 20, kClickTitle},      // below both arrows
      {false, 19, 200, 115, 20, kClickTitle},     {false, 19, 200, 74, 3, kClickNone},
      {false, 19, 200, 74, 21, kClickNone},       {false, 19, 150, 35, 10, kClickLeftArrow},
      {false, 19, 149, 35, 10, kClickNone},       {false, 19, 149, 74, 10, kClickNone},
      {false, 19, 149, 115, 10, kClickNone},
      // Height 24: band y 0..24, left arrow drawn at 34..44, its rectangle to 40.
      {false, 23, 200, 40, 10, kClickLeftArrow},  {false, 23, 200, 43, 10, kClickTitle},
      {false, 23, 200, 74, 0, kClickTitle},       {false, 23, 200, 74, 24, kClickTitle},
      {false, 23, 200, 74, 25, kClickNone},
      // Height 30: a one-pixel left arrow rectangle remains.
      {false, 29, 200, 40, 10, kClickLeftArrow},
      // Tool window, caption 31: no left arrow rectangle.
      {true, 31, 200, 41, 12, kClickTitle},
      // Tool window, caption 15 (short).
      {true, 15, 200, 40, 10, kClickLeftArrow},   // right of the drawn arrow
      {true, 15, 200, 25, 5, kClickLeftArrow},    {true, 15, 200, 41, 10, kClickTitle},
      {true, 15, 200, 60, 8, kClickNone},         // moves the window
      {true, 15, 200, 60, 9, kClickNone},         {true, 15, 200, 60, 10, kClickTitle},
      {true, 15, 200, 60, 16, kClickTitle},       {true, 15, 200, 60, 17, kClickNone},
      {true, 15, 200, 110, 20, kClickRightArrow}, {true, 15, 200, 115, 16, kClickTitle},
      {true, 15, 200, 115, 17, kClickNone},
  };
  // The layout is global state, so each row sets its own before the click is classified and the
  // rows can stand in any order.
  for (const Case& c : cases) {
    if (c.tool) {
      Tool(c.metric);
    } else {
      Normal(c.metric);
    }
    // The arrows are tested apart from the band. With the 15-pixel tool caption the band ends at
    // row 16, yet (110, 20) still hits the right arrow, whose rectangle runs to row 20.
    EXPECT_EQ(ClassifyLeftClick(c.width, c.x, c.y), c.click)
        << (c.tool ? "tool " : "normal ") << c.metric << ", width " << c.width << " at " << c.x
        << "," << c.y;
  }
}

TEST(CaptionHitTest, FromHeight31TheLeftArrowTakesNoClick) {
  for (int metric : {31, 40}) {
    Normal(metric);   // from height 31 on the left rectangle is empty
    SCOPED_TRACE(metric);
    // These eleven columns are where the left arrow is drawn. Its click rectangle would start at
    // 41 or later and end at 41, so it holds no point and the click falls through to the title
    // band.
    for (int x = CaptionLeft(); x <= CaptionLeft() + 10; ++x) {
      EXPECT_EQ(ClassifyLeftClick(200, x, 12), kClickTitle) << x;
    }
  }
}

TEST(CaptionHitTest, RightButtonUsesTitleBandArrowsIncluded) {
  Normal(19);
  EXPECT_TRUE(InRightClickArea(200, 35, 10));    // on the left arrow
  EXPECT_TRUE(InRightClickArea(200, 115, 10));   // on the right arrow
  // The far corner of the band at the narrowest width that takes clicks: column 120 and row 20 are
  // both inside, unlike the exclusive edges of an arrow's rectangle.
  EXPECT_TRUE(InRightClickArea(150, 120, 20));
  EXPECT_FALSE(InRightClickArea(149, 74, 10));
  EXPECT_FALSE(InRightClickArea(200, 121, 10));
  EXPECT_FALSE(InRightClickArea(200, 74, 21));
  EXPECT_FALSE(InRightClickArea(200, 10, 10));   // the marker square
}

TEST(CaptionHitTest, PtInRectSemantics) {
  const CaptionRect r{30, 4, 41, 20};
  EXPECT_TRUE(InCaptionRect(r, 30, 4));
  EXPECT_FALSE(InCaptionRect(r, 41, 4));
  EXPECT_FALSE(InCaptionRect(r, 30, 20));
  // Left equals right, so even the point on that edge is outside; this is what switches off the
  // left arrow under tall captions.
  EXPECT_FALSE(InCaptionRect(CaptionRect{41, 4, 41, 20}, 41, 10));
}

TEST(CaptionArrows, LeftArrowColumnsAndBlocks) {
  Normal(19);   // L 30, cyA 12
  const ArrowShape outline = ArrowOutline(kArrowLeft);
  // An ASSERT, since the loop below indexes the rectangles and must not go on with a wrong count.
  ASSERT_EQ(outline.count, 8);
  for (int k = 0; k <= 6; ++k) {
    // Column k is 2 + 2k pixels high and centred on the line between rows 11 and 12: the tip, k =
    // 0, covers rows 11 and 12, and k = 6 covers rows 5 to 18.
    EXPECT_EQ(AsBox(outline.rects[k]), (Box{30 + k, 11 - k, 31 + k, 13 + k})) << k;
  }
  EXPECT_EQ(AsBox(outline.rects[7]), (Box{37, 4, 41, 20}));

  const ArrowShape body = ArrowBody(kArrowLeft);
  ASSERT_EQ(body.count, 7);
  // The body has no column at the tip, so column k sits at index k - 1. It is one row shorter than
  // the outline at each end: at k = 1 it covers rows 11 and 12, the outline rows 10 to 13.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(AsBox(body.rects[k - 1]), (Box{30 + k, 12 - k, 31 + k, 12 + k})) << k;
  }
  EXPECT_EQ(AsBox(body.rects[6]), (Box{37, 5, 40, 19}));
}

TEST(CaptionArrows, RightArrowMirrorsLeft) {
  for (int metric : {19, 23}) {
    Normal(metric);
    // Edges are exclusive on the right, so a mirrored rectangle's left comes from the other's
    // right. With L + R = 150, columns 30 to 31 become 119 to 120.
    const int mirror = CaptionLeft() + CaptionRight();   // x -> L + R - 1 - x
    const ArrowShape shapes[2][2] = {{ArrowOutline(kArrowLeft), ArrowOutline(kArrowRight)},
                                     {ArrowBody(kArrowLeft), ArrowBody(kArrowRight)}};
    for (const auto& pair : shapes) {
      ASSERT_EQ(pair[0].count, pair[1].count);
      for (int i = 0; i < pair[0].count; ++i) {
        const Box l = AsBox(pair[0].rects[i]);
        EXPECT_EQ(AsBox(pair[1].rects[i]), (Box{mirror - l.right, l.top, mirror - l.left,
                                                l.bottom}))
            << metric << " rect " << i;
      }
    }
  }
  Normal(19);
  EXPECT_EQ(AsBox(ArrowOutline(kArrowRight).rects[0]), (Box{119, 11, 120, 13}));
  EXPECT_EQ(AsBox(ArrowOutline(kArrowRight).rects[7]), (Box{109, 4, 113, 20}));
  EXPECT_EQ(AsBox(ArrowBody(kArrowRight).rects[6]), (Box{110, 5, 113, 19}));
}

TEST(CaptionArrows, OutlineSurroundsBodyWithOnePixelBorder) {
  for (int metric : {15, 19, 23}) {
    SetCaptionLayout(18, 18, metric, metric == 15);
    for (ArrowSide side : {kArrowLeft, kArrowRight}) {
      const Pixels outline = Rasterise(ArrowOutline(side));
      const Pixels body = Rasterise(ArrowBody(side));
      SCOPED_TRACE(testing::Message() << "metric " << metric << " side " << side);
      // The starting values lie outside any caption coordinate, so the first pixel replaces them
      // all; an empty outline would leave them and fail the checks.
      int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
      for (const auto& p : outline) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
      }
      const int cy = side == kArrowLeft ? ArrowMiddleRowLeft() : ArrowMiddleRowRight();
      EXPECT_EQ(minX, side == kArrowLeft ? CaptionLeft() : CaptionRight() - 11);
      EXPECT_EQ(maxX, side == kArrowLeft ? CaptionLeft() + 10 : CaptionRight() - 1);
      EXPECT_EQ(minY, cy - 8);
      EXPECT_EQ(maxY, cy + 7);
      // Seven tip columns of 2 to 14 pixels make 56 and the block of 4 by 16 makes 64, 120 in all.
      // Overlapping rectangles would come out smaller.
      EXPECT_EQ(outline.size(), 2u + 4 + 6 + 8 + 10 + 12 + 14 + 4 * 16);
      for (const auto& p : body) {
        // Every body pixel and its four neighbours lie in the outline: a full border.
        EXPECT_TRUE(outline.count(p));
        EXPECT_TRUE(outline.count({p.first - 1, p.second}));
        EXPECT_TRUE(outline.count({p.first + 1, p.second}));
        EXPECT_TRUE(outline.count({p.first, p.second - 1}));
        EXPECT_TRUE(outline.count({p.first, p.second + 1}));
      }
      // Six columns make 42 and the 3 by 14 block another 42, so 84 of the outline's 120 pixels
      // are body.
      EXPECT_EQ(body.size(), 2u + 4 + 6 + 8 + 10 + 12 + 3 * 14);
    }
  }
}

TEST(CaptionStrips, BandFillsAndToolWindowStripsAroundCloseButton) {
  SetCaptionLayout(18, 16, 19, false);
  CaptionRect fills[kCaptionStripCount];
  // The four fills meet without overlapping and leave a hole at columns 178 to 193, rows 5 to 17,
  // for the close button. The first ends at 200 - 18 - 4 = 178.
  CaptionBandFills(200, fills);
  EXPECT_EQ(AsBox(fills[0]), (Box{2, 2, 178, 23}));
  EXPECT_EQ(AsBox(fills[1]), (Box{194, 2, 198, 23}));
  EXPECT_EQ(AsBox(fills[2]), (Box{178, 2, 194, 5}));
  EXPECT_EQ(AsBox(fills[3]), (Box{178, 18, 194, 23}));

  SetCaptionLayout(14, 12, 15, true);
  CaptionRect strips[kCaptionStripCount];
  // Width 149 is one below the width at which clicks on the caption start to count, and the strips
  // are still laid out. Here the hole is columns 131 to 142, rows 5 to 13.
  CaptionButtonStrips(149, strips);
  EXPECT_EQ(AsBox(strips[0]), (Box{129, 2, 131, 18}));
  EXPECT_EQ(AsBox(strips[1]), (Box{143, 2, 147, 18}));
  EXPECT_EQ(AsBox(strips[2]), (Box{131, 2, 143, 5}));
  EXPECT_EQ(AsBox(strips[3]), (Box{131, 14, 143, 18}));
}

TEST(CaptionHitTest, ToolWindowRepaintTrigger) {
  struct Case {
    int code, last;
    bool repaint;
  } cases[] = {
      {2, 2, false},  {2, 0, true},   {1, 2, true},   {0, 0, false}, {9, 9, false},
      {10, 10, true}, {13, 13, true}, {17, 17, true}, {18, 18, false}, {20, 20, false},
  };
  for (const Case& c : cases) {
    // A changed code asks for a repaint, as 2 after 0 does, and an unchanged one does not, except
    // for 10, 13 and 17, which ask for it even when repeated.
    EXPECT_EQ(HitTestNeedsRepaint(c.code, c.last), c.repaint) << c.code << " after " << c.last;
  }
}

TEST(CaptionPages, StepWrapsAndInvalidPagesFallBackToZero) {
  EXPECT_EQ(StepPage(0, -1), 9);
  EXPECT_EQ(StepPage(9, +1), 0);
  EXPECT_EQ(StepPage(4, +1), 5);
  EXPECT_EQ(StepPage(4, -1), 3);
  // An invalid page becomes 0 before the step is taken: -1 steps forward to 1, and 12 steps back
  // from 0 to 9.
  EXPECT_EQ(StepPage(-1, +1), 1);
  EXPECT_EQ(StepPage(12, -1), 9);
  EXPECT_EQ(ValidPage(9), 9);
  EXPECT_EQ(ValidPage(10), 0);
  EXPECT_EQ(ValidPage(-1), 0);
}

TEST(CaptionDialogs, PlacementOverTheTitle) {
  struct Case {
    bool tool;
    int metric;
    int nameLeft, nameTop, chooserTop;
  } cases[] = {
      {false, 19, 143, 53, 51},   // d = 0: editor over window x 43..106, y 3..20
      {false, 23, 147, 55, 53},   // d = 2
      {true, 15, 138, 51, 49},    // d = -5 / 2 = -2, truncated toward zero
  };
  // The left is the window's 100 plus the caption's left edge plus 13. The tops move by d =
  // (height - 20) / 2, so the tool caption's -5 must divide to -2; rounding down to -3 would put
  // the editor at 50 instead of 51.
  for (const Case& c : cases) {
    SetCaptionLayout(18, 18, c.metric, c.tool);
    const DialogPlace name = PageNameDialogPlace(100, 50);
    const DialogPlace chooser = ChooserDialogPlace(100, 50);
    SCOPED_TRACE(c.metric);
    EXPECT_EQ(name.left, c.nameLeft);
    EXPECT_EQ(name.top, c.nameTop);
    EXPECT_EQ(name.width, 64);
    EXPECT_EQ(name.height, 18);
    EXPECT_EQ(name.controlWidth, 64);
    EXPECT_EQ(name.controlHeight, 18);
    EXPECT_EQ(chooser.left, c.nameLeft);
    EXPECT_EQ(chooser.top, c.chooserTop);
    EXPECT_EQ(chooser.width, 84);
    EXPECT_EQ(chooser.height, 24);
    EXPECT_EQ(chooser.controlWidth, 84);
    // The chooser's control is much taller than the 24-pixel dialog that holds it, so the two
    // heights must not be taken for one another.
    EXPECT_EQ(chooser.controlHeight, 128);
  }
}

TEST(CaptionDialogs, EditorClickPointFromWindowRectangle) {
  int x = 0, y = 0;
  // The point is measured from the window's bottom right corner, 10 in and 20 up: 300 - 10 and 250
  // - 20. All four edges differ, so using a wrong one shows.
  EditorClickPoint(CaptionRect{100, 50, 300, 250}, &x, &y);
  EXPECT_EQ(x, 290);
  EXPECT_EQ(y, 230);
}

}  // namespace
