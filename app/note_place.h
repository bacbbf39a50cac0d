// Where a note comes up when its stored place is partly or wholly off the screen.
//   ReachableNotePlace                                          (note_place.cpp)
#pragma once
#include "notes/caption_geometry.h"

// A note `width` pixels wide whose caption band (frame and caption, from its top edge) is
// `band` pixels high, stored at (*left, *top): the place stays while the whole band's height
// and a piece of it as wide as it is high lie on the work area; otherwise the note moves only
// as far as it takes for that, and no further.
void ReachableNotePlace(const CaptionRect& workArea, int width, int band, int* left, int* top);
