// The choosers and the print dialog come from a DLL the program loads only when one is first
// asked for. When a dialog cannot be had, its command ends as if the user had cancelled it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "tests/gui/gui_support.h"

namespace {

// Makes one dialog function at a time look absent from its DLL, then sends the note the command
// that needs it and checks that no dialog shows and that fonts, colours and the note stay as they
// were. LookUpAllBut stands in for GetProcAddress: it answers NULL for gMissingFunction and hands
// other lookups to the original through gLookup. Both globals therefore serve the hook, and the
// name must be set before the redirect goes in.
ImportRedirect* gLookup;
const char* gMissingFunction;

FARPROC WINAPI LookUpAllBut(HMODULE module, LPCSTR name) {
  // GetProcAddress also takes an ordinal in place of a name, with a zero high word; strcmp on such
  // a value would read an invalid address.
  if (HIWORD(reinterpret_cast<UINT_PTR>(name)) != 0 && strcmp(name, gMissingFunction) == 0) {
    return NULL;
  }
  typedef FARPROC(WINAPI * Fn)(HMODULE, LPCSTR);
  return reinterpret_cast<Fn>(gLookup->original())(module, name);
}

struct Missing {
  const char* function;
  int command;
};

TEST(CommonDialogs, ADialogThatCannotBeHadActsAsCancelled) {
  const std::string ini = UniqueSettingsName();
  WriteWindowsFile(ini, "[Memora]\r\n");
  WriteWindowsFile(SideFileName(ini), SideFileBytes({{"Memora_Text0", "main"}}));
  const Missing cases[] = {{"ChooseColorA", IDM_BACK_COLOUR},
                           {"ChooseColorA", IDM_TEXT_COLOUR},
                           {"ChooseFontA", IDM_CHOOSE_FONT},
                           {"PrintDlgA", IDM_PRINT}};
  {
    AppRun run(ini);
    ASSERT_TRUE(run.started());
    NoteSlot& main = gNoteSlots[kMainSlot];
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(main.window) != 0; }));
    for (const Missing& c : cases) {
      SCOPED_TRACE(c.function);
      gMissingFunction = c.function;
      gLookup = new ImportRedirect("kernel32.dll", "GetProcAddress",
                                   reinterpret_cast<void*>(LookUpAllBut));
      ASSERT_TRUE(gLookup->found());
      const HFONT font = main.font;
      const HBRUSH brush = gColours.noteBrush;
      const LOGFONTA logFont = main.logFont;
      // The callback is only a way out: a dialog that did open is cancelled, so the case fails on
      // the check below and does not hang.
      const bool shown =
          RunWithDialog([&] { SendMessageA(main.window, WM_COMMAND, c.command, 0); },
                        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
      EXPECT_FALSE(shown);
      delete gLookup;
      gLookup = NULL;
      EXPECT_EQ(gColours.coloursChanged, 0);
      EXPECT_EQ(gColours.noteBrush, brush);
      EXPECT_EQ(main.font, font);
      EXPECT_EQ(memcmp(&main.logFont, &logFont, sizeof(logFont)), 0);
      EXPECT_TRUE(IsWindowVisible(main.window)) << "a chosen colour would have closed the note";
    }
  }
  DeleteWindowsFile(ini);
  DeleteWindowsFile(SideFileName(ini));
}

}  // namespace
