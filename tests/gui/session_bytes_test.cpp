// Whole sessions of the program, from prepared files through typing, saves and exit, compared
// byte for byte with the settings file and side file they must leave: the order of the keys,
// which keys each note writes and the side file's pair order are all part of the format.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, id, 0); }

// Keystrokes as the editor receives them, appended at the end of its text.
void Type(HWND note, const char* text) {
  HWND editor = GetDlgItem(note, IDE_NOTE_EDITOR);
  const int end = GetWindowTextLengthA(editor);
  SendMessageA(editor, EM_SETSEL, end, end);
  for (const char* c = text; *c != '\0'; ++c) {
    SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(*c), 1);
  }
}

bool Shown(int slot) {
  return gNoteSlots[slot].isCreated && IsWindowVisible(gNoteSlots[slot].window) != 0;
}

struct Session {
  const char* name;
  const char* settings;                                        // prepared settings file
  std::initializer_list<std::pair<std::string, std::string>> pairs;   // prepared side file
  void (*act)();                                               // what the user does
  const char* expectedSettings;
  std::initializer_list<std::pair<std::string, std::string>> expectedPairs;
};

// Types into the main note and saves it, makes the green note normal and closes it, brings up
// the blue note with New, types into it, then exits from the main note.
void TypeSaveCloseNewExit() {
  ASSERT_TRUE(PumpMessagesUntil([] { return Shown(0) && Shown(1); }));
  HWND main = gNoteSlots[0].window;
  Type(main, "!\rok");
  Command(main, IDM_SAVE);
  HWND green = gNoteSlots[1].window;
  Command(green, IDM_TOPMOST);
  Command(green, IDM_CLOSE_KEY);
  ASSERT_TRUE(PumpMessagesUntil([] { return !Shown(1); }));
  Command(main, IDM_NEW);
  ASSERT_TRUE(PumpMessagesUntil([] { return Shown(2); }));
  Type(gNoteSlots[2].window, "b");
  Command(main, IDM_EXIT);
}

// Nothing is opened: no note writes its place, size or page.
void ExitUnseen() { PumpPending(); }

const Session kSessions[] = {
    {"type, save, close, New, exit",
     "[Memora]\r\nPosX=40\r\nPosY=30\r\nSizeX=300\r\nSizeY=250\r\nlfHeight=-13\r\n"
     "lfFaceName=Courier New\r\nTitle0=Groceries\r\n"
     "[Memora Green]\r\nPosX=400\r\nPosY=20\r\nSizeX=220\r\nSizeY=210\r\nTitle2=Green two\r\n"
     "[Memora Blue]\r\nPosX=500\r\nPosY=300\r\nSizeX=230\r\nSizeY=240\r\n",
     {{"Memora_Text0", "Hi"}, {"Memora Green_Text0", "green"}, {"Memora Blue_Text3", "three"}},
     TypeSaveCloseNewExit,
     "[Memora]\r\n"
     "PosX=40\r\n"
     "PosY=30\r\n"
     "SizeX=300\r\n"
     "SizeY=250\r\n"
     "lfHeight=-13\r\n"
     "lfFaceName=Courier New\r\n"
     "Title0=Groceries\r\n"
     "TopMost=1\r\n"
     "Page=0\r\n"
     "lfWidth=0\r\n"
     "lfEscapement=0\r\n"
     "lfOrientation=0\r\n"
     "lfWeight=400\r\n"
     "lfItalic=0\r\n"
     "lfUnderline=0\r\n"
     "lfStrikeOut=0\r\n"
     "lfOutPrecision=0\r\n"
     "lfClipPrecision=0\r\n"
     "lfQuality=0\r\n"
     "lfPitchAndFamily=0\r\n"
     "ShowStartup=1\r\n"
     "OneTray=0\r\n"
     "PageSize=2048\r\n"
     "[Memora Green]\r\n"
     "PosX=400\r\n"
     "PosY=20\r\n"
     "SizeX=220\r\n"
     "SizeY=210\r\n"
     "Title2=Green two\r\n"
     "TopMost=0\r\n"
     "Page=0\r\n"
     "lfHeight=16\r\n"
     "lfWidth=0\r\n"
     "lfEscapement=0\r\n"
     "lfOrientation=0\r\n"
     "lfWeight=400\r\n"
     "lfItalic=0\r\n"
     "lfUnderline=0\r\n"
     "lfStrikeOut=0\r\n"
     "lfOutPrecision=0\r\n"
     "lfClipPrecision=0\r\n"
     "lfQuality=0\r\n"
     "lfPitchAndFamily=0\r\n"
     "lfFaceName=\r\n"
     "Title0=Page 1\r\n"
     "[Memora Blue]\r\n"
     "PosX=500\r\n"
     "PosY=300\r\n"
     "SizeX=230\r\n"
     "SizeY=240\r\n"
     "TopMost=1\r\n"
     "Page=0\r\n"
     "lfHeight=16\r\n"
     "lfWidth=0\r\n"
     "lfEscapement=0\r\n"
     "lfOrientation=0\r\n"
     "lfWeight=400\r\n"
     "lfItalic=0\r\n"
     "lfUnderline=0\r\n"
     "lfStrikeOut=0\r\n"
     "lfOutPrecision=0\r\n"
     "lfClipPrecision=0\r\n"
     "lfQuality=0\r\n"
     "lfPitchAndFamily=0\r\n"
     "lfFaceName=\r\n"
     "Title0=Page 1\r\n",
     // The green note's page, closed untouched, is not written again and keeps its place.
     {{"Memora Green_Text0", "green"},
      {"Memora Blue_Text3", "three"},
      {"Memora_Text0", "Hi!\xA3ok"},
      {"Memora Blue_Text0", "b"}}},
    {"start with every note hidden and exit",
     "[Memora]\r\nShowStartup=0\r\nOneTray=1\r\nTopMost=0\r\nlfWeight=700\r\n"
     "[Memora Red]\r\nTitle9=Last\r\n",
     {{"Memora_Text0", "main"}, {"Memora Red_Text0", "red"}},
     ExitUnseen,
     "[Memora]\r\n"
     "ShowStartup=0\r\n"
     "OneTray=1\r\n"
     "TopMost=0\r\n"
     "lfWeight=700\r\n"
     "lfHeight=16\r\n"
     "lfWidth=0\r\n"
     "lfEscapement=0\r\n"
     "lfOrientation=0\r\n"
     "lfItalic=0\r\n"
     "lfUnderline=0\r\n"
     "lfStrikeOut=0\r\n"
     "lfOutPrecision=0\r\n"
     "lfClipPrecision=0\r\n"
     "lfQuality=0\r\n"
     "lfPitchAndFamily=0\r\n"
     "lfFaceName=\r\n"
     "Title0=Page 1\r\n"
     "PageSize=2048\r\n"
     "[Memora Red]\r\n"
     "Title9=Last\r\n"
     "TopMost=1\r\n"
     "lfHeight=16\r\n"
     "lfWidth=0\r\n"
     "lfEscapement=0\r\n"
     "lfOrientation=0\r\n"
     "lfWeight=400\r\n"
     "lfItalic=0\r\n"
     "lfUnderline=0\r\n"
     "lfStrikeOut=0\r\n"
     "lfOutPrecision=0\r\n"
     "lfClipPrecision=0\r\n"
     "lfQuality=0\r\n"
     "lfPitchAndFamily=0\r\n"
     "lfFaceName=\r\n"
     "Title0=Page 1\r\n",
     {{"Memora_Text0", "main"}, {"Memora Red_Text0", "red"}}},
};

TEST(SessionBytes, SettingsAndSideFileAreWrittenExactly) {
  for (const Session& session : kSessions) {
    SCOPED_TRACE(session.name);
    const std::string ini = UniqueSettingsName();
    WriteWindowsFile(ini, session.settings);
    WriteWindowsFile(SideFileName(ini), SideFileBytes(session.pairs));
    {
      AppRun run(ini);
      ASSERT_TRUE(run.started());
      session.act();
    }
    const std::string settings = ReadWindowsFile(ini);
    EXPECT_EQ(settings, session.expectedSettings);
    const std::string side = ReadWindowsFile(SideFileName(ini));
    EXPECT_EQ(side, SideFileBytes(session.expectedPairs));
    DeleteWindowsFile(ini);
    DeleteWindowsFile(SideFileName(ini));
  }
}

}  // namespace
