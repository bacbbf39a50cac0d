// The colour scheme's arithmetic: colour mode by screen depth, defaults, derived colours.
#include <gtest/gtest.h>

#include "notes/colours.h"

namespace {

TEST(ColourMode, PaletteScreensAreFewColoursDeeperOnesMany) {
  struct Case {
    int planes, bits, mode;
  } cases[] = {
      {1, 1, kColourModeFew}, {4, 1, kColourModeFew},  {1, 4, kColourModeFew},
      {1, 8, kColourModeFew}, {1, 16, kColourModeMany}, {1, 24, kColourModeMany},
      {1, 32, kColourModeMany},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourModeForDepth(c.planes, c.bits), c.mode) << c.planes << "x" << c.bits;
  }
}

TEST(ColourDefaults, FixedValuesPerModeNotDerived) {
  SetDefaultColours(kColourModeFew);
  EXPECT_EQ(noteColour, 0x0000FFFFu);
  EXPECT_EQ(captionColour, 0x0032C8C8u);
  EXPECT_EQ(shadowColour, 0x00008080u);
  EXPECT_EQ(textColour, 0u);
  SetDefaultColours(kColourModeMany);
  EXPECT_EQ(noteColour, 0x0046FFFFu);
  EXPECT_EQ(captionColour, 0x0032C8C8u);
  EXPECT_EQ(shadowColour, 0x00196464u);
}

TEST(DeriveCaptionColours, EachChannelScaledThenHalved) {
  struct Case {
    ColourValue note, caption, shadow;
  } cases[] = {
      {0x0046FFFF, 0x0036C8C8, 0x001B6464},   // the deep-screen default, stored
      {0x00FFFFFF, 0x00C8C8C8, 0x00646464},   // white
      {0x00000000, 0x00000000, 0x00000000},   // black
      {0xFF0000FF, 0x000000C8, 0x00000064},   // top byte ignored
      {0x00010203, 0x00000102, 0x00000001},   // truncating divisions
  };
  for (const Case& c : cases) {
    noteColour = c.note;
    DeriveCaptionColours();
    EXPECT_EQ(captionColour, c.caption) << std::hex << c.note;
    EXPECT_EQ(shadowColour, c.shadow) << std::hex << c.note;
    EXPECT_EQ(noteColour, c.note);
  }
}

}  // namespace
