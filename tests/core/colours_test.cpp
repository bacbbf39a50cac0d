// The colour scheme's arithmetic: colour mode by screen depth, defaults, derived colours.
#include <gtest/gtest.h>

#include "notes/colours.h"

namespace {

ColourValue Rgb(unsigned red, unsigned green, unsigned blue) {
  return red | (green << 8) | (blue << 16);
}

// What a note is painted with before the user picks a colour, on a screen of each depth:
// palette screens get the plain yellow and olive a palette can show, deeper screens a paler
// sheet with a darker shadow.
TEST(ColourDefaults, WhatANewNoteIsPaintedWithOnEachScreenDepth) {
  const ColourValue kPureYellow = Rgb(255, 255, 0);
  const ColourValue kPaleYellow = Rgb(255, 255, 70);
  const ColourValue kCaptionOchre = Rgb(200, 200, 50);
  const ColourValue kOlive = Rgb(128, 128, 0);
  const ColourValue kDarkOlive = Rgb(100, 100, 25);
  const ColourValue kBlack = Rgb(0, 0, 0);
  struct Case {
    int planes, bits, mode;
    ColourValue note, caption, shadow;
  } cases[] = {
      {1, 1, kColourModeFew, kPureYellow, kCaptionOchre, kOlive},
      {4, 1, kColourModeFew, kPureYellow, kCaptionOchre, kOlive},
      {1, 4, kColourModeFew, kPureYellow, kCaptionOchre, kOlive},
      {1, 8, kColourModeFew, kPureYellow, kCaptionOchre, kOlive},
      {1, 16, kColourModeMany, kPaleYellow, kCaptionOchre, kDarkOlive},
      {1, 24, kColourModeMany, kPaleYellow, kCaptionOchre, kDarkOlive},
      {1, 32, kColourModeMany, kPaleYellow, kCaptionOchre, kDarkOlive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.planes << "x" << c.bits);
    ColourScheme scheme = {};
    scheme.textColour = Rgb(1, 2, 3);
    const int mode = ColourModeForDepth(c.planes, c.bits);
    EXPECT_EQ(mode, c.mode);
    SetDefaultColours(&scheme, mode);
    EXPECT_EQ(scheme.noteColour, c.note) << std::hex << scheme.noteColour;
    EXPECT_EQ(scheme.captionColour, c.caption) << std::hex << scheme.captionColour;
    EXPECT_EQ(scheme.shadowColour, c.shadow) << std::hex << scheme.shadowColour;
    EXPECT_EQ(scheme.textColour, kBlack);
    // The defaults are set as they stand, not worked out from the sheet the way a chosen
    // colour's caption is.
    const ColourValue shownCaption = scheme.captionColour;
    DeriveCaptionColours(&scheme);
    if (mode == kColourModeMany) {
      EXPECT_NE(scheme.captionColour, shownCaption);
    }
  }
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
    ColourScheme scheme = {};
    scheme.noteColour = c.note;
    DeriveCaptionColours(&scheme);
    EXPECT_EQ(scheme.captionColour, c.caption) << std::hex << c.note;
    EXPECT_EQ(scheme.shadowColour, c.shadow) << std::hex << c.note;
    EXPECT_EQ(scheme.noteColour, c.note);
  }
}

}  // namespace
