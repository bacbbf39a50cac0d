// A note window as the user handles it on the desktop: how small it may be sized, what its
// place and size become at the next start, and what goes with it when it hides.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/caption_geometry.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

class NoteWindowTest : public NoteFilesTest {
 protected:
  // The main note with some text, shown at start-up.
  void PrepareShownMain(const std::string& settings) {
    WriteWindowsFile(ini_, "[Memora]\r\n" + settings);
    WriteWindowsFile(SideFileName(ini_), SideFileBytes({{"Memora_Text0", "note"}}));
  }
};

// The smallest size the system lets the user drag a note to: it starts from its own minimum
// and asks the window, as it does before every interactive sizing.
SIZE MinimumTrackSize(HWND window) {
  MINMAXINFO info;
  ZeroMemory(&info, sizeof(info));
  info.ptMinTrackSize.x = GetSystemMetrics(SM_CXMINTRACK);
  info.ptMinTrackSize.y = GetSystemMetrics(SM_CYMINTRACK);
  info.ptMaxTrackSize.x = GetSystemMetrics(SM_CXMAXTRACK);
  info.ptMaxTrackSize.y = GetSystemMetrics(SM_CYMAXTRACK);
  SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  SIZE size = {info.ptMinTrackSize.x, info.ptMinTrackSize.y};
  return size;
}

// The leftmost window x on the caption's middle row where the system's close box answers.
int CloseBoxLeft(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int y = rect.top + gCaptionLayout.captionHeight / 2;
  for (int x = rect.left; x < rect.right; ++x) {
    if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
      return x - rect.left;
    }
  }
  return -1;
}

int EditorLineHeight(HWND editor) {
  HDC dc = GetDC(editor);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(editor, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(editor, dc);
  return metrics.tmHeight;
}

struct MinimumCase {
  const char* name;
  const char* settings;
};

const MinimumCase kMinimumCases[] = {
    {"default font", ""},
    {"large font", "lfHeight=-48\r\n"},
    {"tool-window caption", "ToolWindow=1\r\nlfHeight=-30\r\n"},
};

TEST_F(NoteWindowTest, SizedToItsMinimumANoteKeepsMarkerCloseBoxAndOneLine) {
  for (const MinimumCase& c : kMinimumCases) {
    SCOPED_TRACE(c.name);
    PrepareShownMain(c.settings);
    AppRun run(ini_);
    ASSERT_TRUE(run.started());
    HWND note = gNoteSlots[kMainSlot].window;
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note) != 0; }));
    const SIZE minimum = MinimumTrackSize(note);
    SetWindowPos(note, NULL, 0, 0, minimum.cx, minimum.cy, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();

    const int closeLeft = CloseBoxLeft(note);
    EXPECT_GT(closeLeft, 0) << "no close box at " << minimum.cx << "x" << minimum.cy;
    EXPECT_GE(closeLeft, MarkerSquareRect().right) << "the close box covers the marker";
    HWND editor = GetDlgItem(note, IDE_NOTE_EDITOR);
    RECT room = {0, 0, 0, 0};
    SendMessageA(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    EXPECT_GE(room.bottom - room.top, EditorLineHeight(editor)) << "no whole line of text";
  }
}

std::string Setting(const std::string& ini, const char* key) {
  char value[64] = "";
  GetPrivateProfileStringA("Memora", key, "", value, sizeof(value), ini.c_str());
  return value;
}

struct PlaceCase {
  const char* name;
  bool shown;
  int left, top, width, height;   // where the note is put after F2; -1 keeps the stored value
};

// After F2 (a save, which leaves the place alone from then on) the user drags or sizes the
// note: what the next start shows is where it was left. A note never shown keeps its stored
// place, whatever happens to its hidden window.
const PlaceCase kPlaceCases[] = {
    {"moved", true, 320, 140, -1, -1},
    {"sized", true, -1, -1, 260, 230},
    {"moved and sized", true, 90, 60, 240, 210},
    {"never shown", false, 320, 140, 260, 230},
};

TEST_F(NoteWindowTest, APlaceTheUserLeavesAfterASaveIsWhatTheNextStartShows) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    PrepareShownMain(std::string("PosX=40\r\nPosY=30\r\nSizeX=200\r\nSizeY=180\r\n") +
                     (c.shown ? "" : "ShowStartup=0\r\n"));
    {
      AppRun run(ini_);
      ASSERT_TRUE(run.started());
      HWND note = gNoteSlots[kMainSlot].window;
      if (c.shown) {
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note) != 0; }));
      }
      PumpPending();
      SendMessageA(note, WM_COMMAND, IDM_SAVE, 0);
      UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
      flags |= c.left < 0 ? SWP_NOMOVE : 0;
      flags |= c.width < 0 ? SWP_NOSIZE : 0;
      SetWindowPos(note, NULL, c.left, c.top, c.width, c.height, flags);
      PumpPending();
    }
    EXPECT_EQ(Setting(ini_, "PosX"), std::to_string(c.shown && c.left >= 0 ? c.left : 40));
    EXPECT_EQ(Setting(ini_, "PosY"), std::to_string(c.shown && c.top >= 0 ? c.top : 30));
    EXPECT_EQ(Setting(ini_, "SizeX"), std::to_string(c.shown && c.width >= 0 ? c.width : 200));
    EXPECT_EQ(Setting(ini_, "SizeY"), std::to_string(c.shown && c.height >= 0 ? c.height : 180));
  }
}

}  // namespace
