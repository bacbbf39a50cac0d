// A note stored partly or wholly past an edge of the screen, as the next start brings it up:
// where its caption can still be taken hold of it stays put, else it comes back onto the work
// area only as far as that takes.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "tests/gui/gui_support.h"

namespace {

struct EdgeCase {
  const char* name;
  int posX, posY;           // stored; the note is 200 x 180
  int left, top;            // where it comes up; kBand stands for the caption band's height
};

const int kWidth = 200;
const int kHeight = 180;
const int kBand = -100000;   // marks a coordinate that is the work area's edge less the band

const EdgeCase kEdgeCases[] = {
    {"on the screen", 300, 200, 300, 200},
    {"40 pixels past the right edge", 1024 - kWidth + 40, 200, 1024 - kWidth + 40, 200},
    {"most of it past the left edge", -150, 200, -150, 200},
    {"its foot under the taskbar", 300, 700, 300, 700},
    {"all of it right of the screen", 1300, 200, kBand, 200},
    {"all but a sliver left of it", -195, 200, kBand, 200},
    {"its caption under the taskbar", 300, 740, 300, kBand},
    {"below the screen", 300, 900, 300, kBand},
    {"above the screen", 300, -60, 300, 0},
    {"far off on both axes", 5000, -5000, kBand, 0},
};

class ScreenEdgesTest : public NoteFilesTest {};

TEST_F(ScreenEdgesTest, ANoteKeepsItsPlaceWhileItsCaptionCanBeReached) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, 0);
  const int band = -frame.top;
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    Prepare("[Memora]\r\nPosX=" + std::to_string(c.posX) + "\r\nPosY=" +
                std::to_string(c.posY) + "\r\nSizeX=200\r\nSizeY=180\r\n",
            SideFileBytes({{"Memora_Text0", "note"}}));
    {
      AppRun run(ini_);
      ASSERT_TRUE(run.started());
      HWND note = gNoteSlots[kMainSlot].window;
      RECT rect;
      GetWindowRect(note, &rect);
      const int left = c.left != kBand ? c.left : (c.posX < 0 ? work.left + band - kWidth
                                                               : work.right - band);
      const int top = c.top != kBand ? c.top : work.bottom - band;
      EXPECT_EQ(rect.left, left);
      EXPECT_EQ(rect.top, top);
      EXPECT_EQ(rect.right - rect.left, kWidth);
      EXPECT_EQ(rect.bottom - rect.top, kHeight);
    }
  }
}

}  // namespace
