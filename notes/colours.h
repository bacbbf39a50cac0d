// The note colour scheme, portable arithmetic.
//   ColourModeForDepth, SetDefaultColours, DeriveCaptionColours   (colours.cpp)
#pragma once
#include "platform/kernel32.h"

typedef DWORD ColourValue;   // 0x00BBGGRR

extern ColourValue noteColour;
extern ColourValue captionColour;
extern ColourValue shadowColour;
extern ColourValue textColour;
extern int gColourMode;          // 1: 256 colours or fewer, 3: more

const int kColourModeFew = 1;
const int kColourModeMany = 3;

int ColourModeForDepth(int planes, int bitsPerPixel);
void SetDefaultColours(int mode);   // the fixed defaults of the mode, text black
void DeriveCaptionColours();        // captionColour and shadowColour from noteColour
void ResetColourScheme();           // the four colours and the mode as before any run
