// The memory monitor's number form and its baseline and peak arithmetic.
#include <gtest/gtest.h>

#include <string.h>

#include "dialogs/kilobytes.h"

namespace {

// Filling the buffer with 'x' first means the NUL that ends the returned string has to come from
// FormatKilobytes, not from memory that happened to be zero.
std::string Format(int32_t count) {
  char text[kKilobytesTextSize];
  memset(text, 'x', sizeof(text));
  FormatKilobytes(count, text, sizeof(text));
  return text;
}

// The first character is a sign slot: a space for zero and above, a minus below. A group is split
// off from 1000 up and keeps its zeros, so 1005 gives "1 005". INT32_MIN has no positive
// counterpart in 32 signed bits, so its magnitude 2147483648 needs care when the sign is taken
// off.
TEST(FormatKilobytes, SplitsOnlyTheLastThreeDigits) {
  const struct {
    int32_t count;
    const char* shown;
  } cases[] = {
      {0, " 0 kb"},
      {7, " 7 kb"},
      {999, " 999 kb"},
      {1000, " 1 000 kb"},
      {1005, " 1 005 kb"},
      {32000, " 32 000 kb"},
      {332000, " 332 000 kb"},
      {1234567, " 1234 567 kb"},
      {-1, "-1 kb"},
      {-999, "-999 kb"},
      {-1500, "-1 500 kb"},
      {INT32_MAX, " 2147483 647 kb"},
      {INT32_MIN, "-2147483 648 kb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.count), c.shown) << c.count;
  }
}

// Eight bytes hold seven characters and the NUL, so "-2147483 648 kb" is cut to "-214748". With
// size 0 not even a NUL may be stored, which is why the earlier text must survive the second call.
TEST(FormatKilobytes, StaysInsideASmallBuffer) {
  char text[8];
  memset(text, 'x', sizeof(text));
  FormatKilobytes(INT32_MIN, text, sizeof(text));
  EXPECT_STREQ(text, "-214748");
  FormatKilobytes(5, text, 0);   // nothing may be written
  EXPECT_STREQ(text, "-214748");
}

const uint32_t kMiB = 1024 * 1024;

MemoryFigures Figures(uint32_t availPhys, uint32_t availPageFile) {
  return MemoryFigures{availPhys, availPageFile, 512 * kMiB, 1024 * kMiB};
}

// A zero baseline counts as not yet taken: the call stores free memory plus free page file there
// and resets the stale peak of 12345 to 0.
TEST(MeasureMemoryUse, FirstRefreshTakesTheBaselineAndShowsTheTotals) {
  uint32_t baseline = 0;
  int32_t peak = 12345;
  const MemoryDisplay d = MeasureMemoryUse(Figures(100 * kMiB + 1023, 300 * kMiB), &baseline, &peak);
  EXPECT_EQ(baseline, 400 * kMiB + 1023);
  EXPECT_EQ(peak, 0);
  EXPECT_EQ(d.freePhys, 100 * 1024);   // rounded down
  EXPECT_EQ(d.freePageFile, 300 * 1024);
  EXPECT_EQ(d.totalPhys, 512 * 1024);
  EXPECT_EQ(d.totalPageFile, 1024 * 1024);
  EXPECT_EQ(d.used, 0);
  EXPECT_EQ(d.peak, 0);
}

// The steps share one peak and depend on their order. The baseline is 100 + 300 MiB, so with 97
// MiB free the use is 3 MiB, or 3072 kb. Division truncates towards zero on both sides: 1023 bytes
// less and 1023 bytes more both show 0.
TEST(MeasureMemoryUse, UseAndPeakFollowTheBaseline) {
  uint32_t baseline = 400 * kMiB;
  int32_t peak = 0;
  const struct {
    uint32_t availPhys;
    int32_t used;
    int32_t peak;
  } steps[] = {
      {100 * kMiB - 1023, 0, 0},       // under a kilobyte used: truncated to 0
      {100 * kMiB - 3 * kMiB, 3 * 1024, 3 * 1024},
      {100 * kMiB - kMiB, 1024, 3 * 1024},   // less use keeps the peak
      {100 * kMiB + 2 * kMiB, -2 * 1024, 3 * 1024},   // more free than at the baseline
      {100 * kMiB + 1023, 0, 3 * 1024},   // under a kilobyte the other way
  };
  for (const auto& s : steps) {
    const MemoryDisplay d = MeasureMemoryUse(Figures(s.availPhys, 300 * kMiB), &baseline, &peak);
    EXPECT_EQ(d.used, s.used) << s.availPhys;
    EXPECT_EQ(d.peak, s.peak) << s.availPhys;
    EXPECT_EQ(baseline, 400 * kMiB);
  }
}

TEST(MeasureMemoryUse, PeakNeverGoesBelowZero) {
  uint32_t baseline = 0;
  int32_t peak = 0;
  MeasureMemoryUse(Figures(100 * kMiB, 0), &baseline, &peak);
  const MemoryDisplay d = MeasureMemoryUse(Figures(150 * kMiB, 0), &baseline, &peak);
  EXPECT_EQ(d.used, -50 * 1024);
  EXPECT_EQ(d.peak, 0);
}

TEST(MeasureMemoryUse, WrappedSumsStillGiveTheRightChange) {
  // Large page files make free memory plus free page file pass 4 GiB; the 32-bit sums wrap,
  // but a change between two of them is still measured correctly.
  uint32_t baseline = 0;
  int32_t peak = 0;
  // The first sum wraps to 0x7FFFFFFF and the second, 5 MiB lower, to 0x7FAFFFFF; their difference
  // is 0x500000. The third sum, 0x806FFFFF, lies across the sign bit, yet the difference read as
  // signed is still -7 MiB.
  MeasureMemoryUse(Figures(0x80000000u, 0xFFFFFFFFu), &baseline, &peak);
  const MemoryDisplay used = MeasureMemoryUse(Figures(0x80000000u - 5 * kMiB, 0xFFFFFFFFu), &baseline, &peak);
  EXPECT_EQ(used.used, 5 * 1024);
  const MemoryDisplay freed = MeasureMemoryUse(Figures(0x80000000u + 7 * kMiB, 0xFFFFFFFFu), &baseline, &peak);
  EXPECT_EQ(freed.used, -7 * 1024);
  EXPECT_EQ(freed.peak, 5 * 1024);
}

// With nothing free the difference is the baseline itself: 0x80000000 reads as INT32_MIN, giving
// -2097152 kb, and 0x7FFFFFFF gives 2097151 kb.
TEST(MeasureMemoryUse, ExtremeDifferencesAreSigned) {
  uint32_t baseline = 0x80000000u;
  int32_t peak = 0;
  EXPECT_EQ(MeasureMemoryUse(Figures(0, 0), &baseline, &peak).used, INT32_MIN / 1024);
  baseline = 0x7FFFFFFFu;
  EXPECT_EQ(MeasureMemoryUse(Figures(0, 0), &baseline, &peak).used, INT32_MAX / 1024);
}

}  // namespace
