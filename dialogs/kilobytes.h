// The memory monitor's arithmetic and number form, kept free of the platform so both builds
// test it.
//   FormatKilobytes    a signed count of kilobytes as the monitor shows it: " 32 000 kb"
//   MeasureMemoryUse   the kilobyte figures of one refresh, moving the baseline and the peak
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t kKilobytesTextSize = 20;

// Writes the sign (a space or "-"), then the magnitude with its last three digits split off
// by a space when it reaches 1000, then " kb". Always terminated within `size` bytes.
void FormatKilobytes(int32_t count, char* text, size_t size);

// One memory status reading, in bytes, as the platform reports it.
struct MemoryFigures {
  uint32_t availPhys;
  uint32_t availPageFile;
  uint32_t totalPhys;
  uint32_t totalPageFile;
};

// What one refresh shows, in kilobytes.
struct MemoryDisplay {
  int32_t freePhys;
  int32_t freePageFile;
  int32_t totalPhys;
  int32_t totalPageFile;
  int32_t used;   // since the baseline; negative when more is free than then
  int32_t peak;   // largest use since the baseline, never below 0
};

// `baseline` (bytes of free memory and page file, 0 = none yet) is taken from these figures
// when it is 0, which also clears `peak`; `peak` (bytes) then follows the largest use.
MemoryDisplay MeasureMemoryUse(const MemoryFigures& figures, uint32_t* baseline, int32_t* peak);
