// Where a page comes up in its editor: its first line at the top, and the caret at the end of
// the last line shown whole, for a page longer than the note, whether the note opens, comes
// back after a close or steps to the page.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/caption_geometry.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

// Stored form: lines end in 0xA3. A short first line, then lines that wrap once in a note of
// the default width, so that the last row shown whole may be the head of a wrapped line, where
// the click that places the caret used to scroll the first line away.
std::string LongPage(const char* word, bool wrapped) {
  std::string text = wrapped ? "Title\xA3" : "";
  for (int line = 1; line <= 60; ++line) {
    text += std::string(word) + " line " + std::to_string(line) +
            (wrapped ? " of the page, wrapped once" : "") + "\xA3";
  }
  return text;
}

int LineHeight(HWND editor) {
  HDC dc = GetDC(editor);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(editor, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(editor, dc);
  return metrics.tmHeight;
}

void ExpectPageFromItsTop(HWND note) {
  HWND editor = GetDlgItem(note, IDE_NOTE_EDITOR);
  EXPECT_EQ(GetFocus(), editor);
  EXPECT_EQ(SendMessageA(editor, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the first line is hidden";
  RECT room = {0, 0, 0, 0};
  SendMessageA(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
  const LRESULT wholeLines = (room.bottom - room.top) / LineHeight(editor);
  ASSERT_GT(wholeLines, 1);
  DWORD start = 0, end = 0;
  SendMessageA(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end);
  const LRESULT caretLine = SendMessageA(editor, EM_LINEFROMCHAR, end, 0);
  EXPECT_EQ(caretLine, wholeLines - 1);
  // At the end of its row; a wrapped row's end is before the blank at which it wraps.
  const DWORD rowEnd = static_cast<DWORD>(SendMessageA(editor, EM_LINEINDEX, caretLine, 0) +
                                          SendMessageA(editor, EM_LINELENGTH, end, 0));
  const DWORD nextRow = static_cast<DWORD>(SendMessageA(editor, EM_LINEINDEX, caretLine + 1, 0));
  EXPECT_TRUE(end == rowEnd || end + 1 == nextRow)
      << "the caret is not at the end of its row: " << end << ", row end " << rowEnd;
}

struct PlaceCase {
  const char* name;
  const char* place;
};

// The click that places the caret is taken from the window's screen corner, so where the note
// stands decides where that click lands against the editor.
const PlaceCase kPlaces[] = {
    {"at the top left", "PosX=0\r\nPosY=0\r\nSizeX=200\r\nSizeY=200\r\n"},
    {"in the middle", "PosX=300\r\nPosY=200\r\nSizeX=240\r\nSizeY=230\r\n"},
    {"a short one", "PosX=20\r\nPosY=10\r\nSizeX=200\r\nSizeY=120\r\n"},
};

class EditorViewTest : public NoteFilesTest {};

TEST_F(EditorViewTest, ALongPageComesUpFromItsFirstLine) {
  for (bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "lines that wrap" : "short lines");
    for (const PlaceCase& c : kPlaces) {
      SCOPED_TRACE(c.name);
      Prepare(std::string("[Memora]\r\nShowStartup=1\r\n") + c.place,
              SideFileBytes({{"Memora_Text0", LongPage("first", wrapped)},
                             {"Memora_Text1", LongPage("second", wrapped)}}));
      {
        AppRun run(ini_);
        ASSERT_TRUE(run.started());
        HWND note = gNoteSlots[kMainSlot].window;
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note) != 0; }));
        PumpPending();
        {
          SCOPED_TRACE("opened at start-up");
          ExpectPageFromItsTop(note);
        }

        SendMessageA(note, WM_COMMAND, IDM_CLOSE, 0);
        PumpPending();
        SendMessageA(note, WM_COMMAND, IDM_OPEN, 0);
        ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note) != 0; }));
        PumpPending();
        {
          SCOPED_TRACE("opened again");
          ExpectPageFromItsTop(note);
        }

        RECT rect;
        GetWindowRect(note, &rect);
        const CaptionRect& arrow = gCaptionLayout.rightArrowRect;
        SendMessageA(note, WM_NCLBUTTONDOWN, HTCAPTION,
                     MAKELPARAM(rect.left + (arrow.left + arrow.right) / 2,
                                rect.top + (arrow.top + arrow.bottom) / 2));
        PumpPending();
        ASSERT_EQ(gNoteSlots[kMainSlot].currentPage, 1);
        {
          SCOPED_TRACE("stepped to the next page");
          ExpectPageFromItsTop(note);
        }
      }
    }
  }
}

}  // namespace
