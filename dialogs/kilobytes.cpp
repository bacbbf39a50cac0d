// The memory monitor's arithmetic and number form (see kilobytes.h).
#include "dialogs/kilobytes.h"
#include "store/text_builder.h"

static const uint32_t kThousand = 1000;
static const int kGroupDigits = 3;
static const uint32_t kBytesPerKilobyte = 1024;
static const unsigned kKilobyteShift = 10;

void FormatKilobytes(int32_t count, char* text, size_t size) {
  if (size == 0) {
    return;
  }
  // The magnitude is taken in unsigned arithmetic, where even INT32_MIN has one.
  const bool negative = count < 0;
  const uint32_t magnitude =
      negative ? 0u - static_cast<uint32_t>(count) : static_cast<uint32_t>(count);
  const char sign = negative ? '-' : ' ';
  const uint32_t high = magnitude / kThousand;
  const uint32_t low = magnitude % kThousand;
  TextBuilder shown = StartText(text, size);
  AddChar(&shown, sign);
  if (magnitude < kThousand) {
    AddUnsigned(&shown, low);
  } else {
    AddUnsigned(&shown, high);
    AddChar(&shown, ' ');
    AddUnsigned(&shown, low, kGroupDigits);
  }
  AddText(&shown, " kb");
}

// The difference of two byte counts as a signed 32-bit value: the counts are taken modulo
// 2^32 by the platform, and so is their difference, so any change smaller than 2 GiB in
// either direction comes out right even when the sums themselves wrapped.
static int32_t SignedDifference(uint32_t from, uint32_t to) {
  const uint32_t difference = from - to;
  if (difference <= static_cast<uint32_t>(INT32_MAX)) {
    return static_cast<int32_t>(difference);
  }
  return -static_cast<int32_t>(UINT32_MAX - difference) - 1;
}

static int32_t Kilobytes(uint32_t bytes) { return static_cast<int32_t>(bytes >> kKilobyteShift); }

MemoryDisplay MeasureMemoryUse(const MemoryFigures& figures, uint32_t* baseline, int32_t* peak) {
  MemoryDisplay display;
  display.freePhys = Kilobytes(figures.availPhys);
  display.freePageFile = Kilobytes(figures.availPageFile);
  display.totalPhys = Kilobytes(figures.totalPhys);
  display.totalPageFile = Kilobytes(figures.totalPageFile);

  const uint32_t freeBytes = figures.availPhys + figures.availPageFile;
  if (*baseline == 0) {
    *baseline = freeBytes;
    *peak = 0;
  }
  const int32_t used = SignedDifference(*baseline, freeBytes);
  if (used > *peak) {
    *peak = used;
  }
  // Division truncates toward zero: a use under one kilobyte either way shows as 0.
  display.used = used / static_cast<int32_t>(kBytesPerKilobyte);
  display.peak = *peak / static_cast<int32_t>(kBytesPerKilobyte);
  return display;
}
