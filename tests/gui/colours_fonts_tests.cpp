// Colour and font choices through the real commands and the system choosers.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

// Drives the colour and font commands of live notes and answers the system chooser that each one
// opens. The fixture writes the settings and side files, AppRun starts the program on them, and
// BothShown pumps messages until slots 0 and 1 are visible; only then does ChooseWith send
// commands. The checks look at the shared colour state, at each slot's own font, and at the
// settings file once AppRun has been destroyed. A key absent from that file reads as an empty
// string, which is how a test tells that nothing was saved.
std::string Setting(const std::string& ini, const char* key) {
  char value[64] = "";
  GetPrivateProfileStringA("Memora", key, "", value, sizeof(value), ini.c_str());
  return value;
}

class ChooserTest : public NoteFilesTest {
 protected:
  void SetUp() override {
    NoteFilesTest::SetUp();
    Prepare("[Memora]\r\n", SideFileBytes({{"Memora_Text0", "main"}, {"Memora Green_Text0", "green"}}));
  }
  bool BothShown() {
    return PumpMessagesUntil([] {
      return IsWindowVisible(gNoteSlots[0].window) && IsWindowVisible(gNoteSlots[1].window);
    });
  }
};

// False when the command showed no chooser: a chooser that never opened changes nothing
// either, so the checks after a cancel would pass without one.
bool ChooseWith(HWND note, int command, int button) {
  // SendMessageA does not return while the modal chooser is open, so the button is posted from the
  // callback and handled by the chooser's own message loop.
  return RunWithDialog([&] { SendMessageA(note, WM_COMMAND, command, 0); },
                       [&](HWND chooser) { PostMessageA(chooser, WM_COMMAND, button, 0); });
}

TEST_F(ChooserTest, CancelledColourChooserChangesNothing) {
  {
    // The inner scope ends the run before the settings file is read, so the checks below it see
    // what the finished program left behind.
    AppRun run(ini_);
    ASSERT_TRUE(BothShown());
    const HBRUSH before = gColours.noteBrush;
    EXPECT_TRUE(ChooseWith(gNoteSlots[0].window, IDM_BACK_COLOUR, IDCANCEL));
    EXPECT_EQ(gColours.coloursChanged, 0);
    EXPECT_EQ(gColours.noteBrush, before);
    EXPECT_TRUE(IsWindowVisible(gNoteSlots[0].window));
    EXPECT_TRUE(IsWindowVisible(gNoteSlots[1].window));
  }
  EXPECT_EQ(Setting(ini_, "BackColor"), "");
  EXPECT_EQ(Setting(ini_, "TextColor"), "");
}

TEST_F(ChooserTest, ConfirmedColourRebuildsBrushesHidesNotesAndIsSaved) {
  {
    AppRun run(ini_);
    ASSERT_TRUE(BothShown());
    const ColourValue before = gColours.scheme.noteColour;
    EXPECT_TRUE(ChooseWith(gNoteSlots[0].window, IDM_BACK_COLOUR, IDOK));
    EXPECT_EQ(gColours.coloursChanged, 1);
    EXPECT_EQ(gColours.scheme.noteColour, before);   // confirmed unchanged still counts as a choice
    LOGBRUSH brush;
    // Reading the colour back from the brush shows that it was built from the scheme; comparing
    // handles could not show that.
    ASSERT_NE(GetObjectA(gColours.noteBrush, sizeof(brush), &brush), 0);
    EXPECT_EQ(brush.lbColor, gColours.scheme.noteColour);
    EXPECT_FALSE(IsWindowVisible(gNoteSlots[0].window));
    EXPECT_FALSE(IsWindowVisible(gNoteSlots[1].window));

    // The editor is painted with the scheme, and the window background with the live brush.
    HWND editor = GetDlgItem(gNoteSlots[0].window, IDE_NOTE_EDITOR);
    HDC dc = GetDC(editor);
    // The message is sent by hand with a real device context, because the handler answers in two
    // ways: it returns the brush and sets colours on the context. The context must stay held until
    // both colours have been read.
    const LRESULT answer = SendMessageA(gNoteSlots[0].window, WM_CTLCOLOREDIT,
                                        reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(editor));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), gColours.noteBrush);
    EXPECT_EQ(GetBkColor(dc), gColours.scheme.noteColour);
    EXPECT_EQ(GetTextColor(dc), gColours.scheme.textColour);
    ReleaseDC(editor, dc);

    // The first OK hid the notes but left their windows alive, so slot 0 can still take a command.
    EXPECT_TRUE(ChooseWith(gNoteSlots[0].window, IDM_TEXT_COLOUR, IDOK));
  }
  EXPECT_NE(Setting(ini_, "BackColor"), "");
  EXPECT_EQ(Setting(ini_, "TextColor"), "0");
}

// Compares only height, weight and face name. Making one name a std::string compares characters up
// to the terminator, not array addresses.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
  return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight &&
         std::string(a.lfFaceName) == b.lfFaceName;
}

TEST_F(ChooserTest, SystemFontKeyGivesTheIconTitleFontAndKeepsOneFontPerNote) {
  AppRun run(ini_);
  ASSERT_TRUE(BothShown());
  LOGFONTA iconTitle;
  ZeroMemory(&iconTitle, sizeof(iconTitle));
  SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0);
  NoteSlot& green = gNoteSlots[1];
  // The first pass replaces the font the note started with, the second one the command itself
  // made; each replaced handle must be dead afterwards.
  for (int i = 0; i < 2; ++i) {
    const HFONT old = green.font;
    SendMessageA(green.window, WM_COMMAND, IDM_SYSTEM_FONT, 0);
    EXPECT_NE(green.font, old);
    LOGFONTA unused;
    EXPECT_EQ(GetObjectA(old, sizeof(unused), &unused), 0) << "old font deleted";
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(green.window, IDE_NOTE_EDITOR,
                                                          WM_GETFONT, 0, 0)),
              green.font);
  }
  EXPECT_TRUE(SameFont(green.logFont, iconTitle));
  EXPECT_EQ(gNoteSlots[0].logFont.lfHeight, 16);   // the other note keeps its own font
}

TEST_F(ChooserTest, FontChooserChangesOnlyTheNoteWhoseMenuWasUsed) {
  AppRun run(ini_);
  ASSERT_TRUE(BothShown());
  const HFONT mainFont = gNoteSlots[0].font;
  const HFONT greenFont = gNoteSlots[1].font;
  EXPECT_TRUE(ChooseWith(gNoteSlots[1].window, IDM_CHOOSE_FONT, IDOK));
  EXPECT_NE(gNoteSlots[1].font, greenFont);
  EXPECT_EQ(gNoteSlots[0].font, mainFont);
  // A cancelled chooser keeps the font.
  const HFONT chosen = gNoteSlots[1].font;
  EXPECT_TRUE(ChooseWith(gNoteSlots[1].window, IDM_CHOOSE_FONT, IDCANCEL));
  EXPECT_EQ(gNoteSlots[1].font, chosen);
}

TEST_F(ChooserTest, OneTrayFontChoiceReachesEveryCreatedNote) {
  // Replaces the settings from SetUp before AppRun reads them; the side file with both texts stays
  // as it was.
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\nlfHeight=-30\r\n");
  AppRun run(ini_);
  ASSERT_TRUE(BothShown());
  const HFONT greenFont = gNoteSlots[1].font;
  EXPECT_TRUE(ChooseWith(gNoteSlots[0].window, IDM_CHOOSE_FONT, IDOK));
  EXPECT_NE(gNoteSlots[1].font, greenFont);
  // Stricter than SameFont: every byte of the structure must match, even those after the face
  // name's terminator.
  EXPECT_EQ(memcmp(&gNoteSlots[1].logFont, &gNoteSlots[0].logFont, sizeof(LOGFONTA)), 0);
  EXPECT_FALSE(gNoteSlots[2].isCreated);
}

}  // namespace
