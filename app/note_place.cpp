// Keeping a note's caption within the user's reach (entry points in note_place.h).
#include "app/note_place.h"

static int Clamp(int value, int low, int high) {
  if (value > high) {
    value = high;
  }
  return value < low ? low : value;
}

void ReachableNotePlace(const CaptionRect& workArea, int width, int band, int* left, int* top) {
  // A note narrower than its caption's height offers its whole width to the pointer.
  const int reach = band < width ? band : width;
  *left = Clamp(*left, workArea.left + reach - width, workArea.right - reach);
  // Above the work area's bottom first: a work area lower than the band keeps its top.
  *top = Clamp(*top, workArea.top, workArea.bottom - band);
}
