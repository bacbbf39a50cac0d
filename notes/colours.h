// The note colour scheme, portable arithmetic.
//   ColourScheme, ColourModeForDepth, SetDefaultColours, DeriveCaptionColours  (colours.cpp)
#pragma once
#include "platform/kernel32.h"

typedef DWORD ColourValue;   // 0x00BBGGRR

const int kColourModeFew = 1;    // 256 colours or fewer
const int kColourModeMany = 3;   // more

// The four colours every note is painted in, and the screen's colour mode.
struct ColourScheme {
  ColourValue noteColour;      // the sheet: the editor's background and the arrows' bodies
  ColourValue captionColour;   // the caption band and the title's background
  ColourValue shadowColour;    // the arrows' outlines
  ColourValue textColour;      // the editor's text and the title
  int colourMode;              // kColourModeFew or kColourModeMany
};

int ColourModeForDepth(int planes, int bitsPerPixel);
// The fixed defaults of the mode, text black; the mode itself is left as it is.
void SetDefaultColours(ColourScheme* scheme, int mode);
void DeriveCaptionColours(ColourScheme* scheme);   // caption and shadow from the note colour
