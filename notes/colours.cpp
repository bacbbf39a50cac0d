// Colour arithmetic of the note scheme: colour mode, defaults and the derived colours.
//   ColourModeForDepth, SetDefaultColours, DeriveCaptionColours
#include "notes/colours.h"

// Picks one of two fixed palettes by the screen's depth, or works the caption and shadow out of a
// note colour, writing only to the scheme it is handed.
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
  // Planes count too: 4 planes of 1 bit make 4 and 1 plane of 8 makes 8, both few; 1 plane of 16
  // makes many.
  return planes * bitsPerPixel > kPaletteDepthLimit ? kColourModeMany : kColourModeFew;
}

void SetDefaultColours(ColourScheme* scheme, int mode) {
  const DefaultScheme& defaults = mode == kColourModeMany ? kManyColours : kFewColours;
  scheme->noteColour = defaults.note;
  scheme->captionColour = defaults.caption;
  scheme->shadowColour = defaults.shadow;
  scheme->textColour = kDefaultText;
}

void DeriveCaptionColours(ColourScheme* scheme) {
  ColourValue caption = 0;
  ColourValue shadow = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const DWORD channel = (scheme->noteColour >> shift) & 0xFF;
    // Multiplied first, since dividing first would turn every channel below 255 into 0: 70 * 200 /
    // 255 gives 54, and the shadow takes half, 27.
    const DWORD captionChannel = channel * kCaptionScale / kChannelMax;
    caption |= captionChannel << shift;
    shadow |= (captionChannel / 2) << shift;
  }
  scheme->captionColour = caption;
  scheme->shadowColour = shadow;
}
