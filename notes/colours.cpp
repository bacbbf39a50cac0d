// Colour arithmetic of the note scheme: colour mode, defaults and the derived colours.
//   ColourModeForDepth, SetDefaultColours, DeriveCaptionColours, ResetColourScheme
#include "notes/colours.h"

// Keeps the note scheme as four global colours plus a mode. The mode selects a fixed default set,
// and a later change of noteColour can be carried into the caption and shadow colours by
// arithmetic. Nothing recomputes by itself: whoever writes noteColour must call the derivation
// afterwards.
ColourValue noteColour;
ColourValue captionColour;
ColourValue shadowColour;
ColourValue textColour;
int gColourMode = kColourModeFew;

void ResetColourScheme() {
  noteColour = captionColour = shadowColour = textColour = 0;
  gColourMode = kColourModeFew;
}

static const int kPaletteDepthLimit = 8;   // bits per pixel of a 256-colour screen

struct DefaultScheme {
  ColourValue note, caption, shadow;
};
static const DefaultScheme kFewColours = {0x0000FFFF, 0x0032C8C8, 0x00008080};
static const DefaultScheme kManyColours = {0x0046FFFF, 0x0032C8C8, 0x00196464};
static const ColourValue kDefaultText = 0x00000000;

static const int kCaptionScale = 200;
static const int kChannelMax = 255;

int ColourModeForDepth(int planes, int bitsPerPixel) {
  // The limit itself still counts as few: 1 plane of 8 bits gives 8 and the few mode, 1 plane of
  // 16 gives the many mode.
  return planes * bitsPerPixel > kPaletteDepthLimit ? kColourModeMany : kColourModeFew;
}

void SetDefaultColours(int mode) {
  const DefaultScheme& scheme = mode == kColourModeMany ? kManyColours : kFewColours;
  noteColour = scheme.note;
  captionColour = scheme.caption;
  shadowColour = scheme.shadow;
  textColour = kDefaultText;
}

void DeriveCaptionColours() {
  ColourValue caption = 0;
  ColourValue shadow = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const DWORD channel = (noteColour >> shift) & 0xFF;
    // Multiplying first keeps the fraction: 0x46 is 70, and 70 * 200 / 255 gives 54, where
    // dividing first would give 0.
    const DWORD captionChannel = channel * kCaptionScale / kChannelMax;
    caption |= captionChannel << shift;
    shadow |= (captionChannel / 2) << shift;
  }
  captionColour = caption;
  shadowColour = shadow;
}
