// Command 208 through the real window procedure. The platform's print and drawing calls are
// redirected in this module's import table, so the tests see what the command asks the
// dialog for, what it draws and what it releases, with or without a printer; the tests at
// the end drive the system's own print dialog when a printer exists.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which they build on
#include <commdlg.h>
#include <dlgs.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "notes/notes.h"
#include "print/print_text.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

// ---- what the command did --------------------------------------------------------------

struct FakeDialog {
  // Returned by HookPrintDlg. With FALSE the hook leaves the record untouched, so no handles are
  // made and the command has nothing from the dialog to release.
  BOOL result = TRUE;
  // Clears PD_PAGENUMS in the record while fromPage and toPage still apply, so a test can check
  // that the page fields are ignored once All is chosen.
  bool chooseAll = false;
  WORD fromPage = 0;   // 0: leave the page fields as the command filled them
  WORD toPage = 0;
  WORD copies = 1;
};

// One command's script and its record. The test fills the first group before the command runs, and
// the hooks read it; the second group is what the hooks write and the test checks afterwards. Use
// a fresh one for each command, since nothing here is reset, and let it outlive the Watch that
// points gSeen at it.
struct Seen {
  bool realDialog = false;     // pass everything through to the system
  FakeDialog dialog;
  int startDocResult = 1;
  int startPageResult = 1;
  bool failPrintBlock = false;

  // Has no initial value, so its fields mean something only once dialogCalls is above 0.
  PRINTDLGA asked;             // the record as the command filled it in
  int dialogCalls = 0;
  std::vector<std::string> calls;   // spooling calls in order
  std::string docName;
  UINT docSize = 0;
  std::string drawn;
  int drawnLength = 0;
  RECT drawRect = {0, 0, 0, 0};
  UINT drawFormat = 0;
  // This handle and the two below are copied from the record after the dialog returns. They stay
  // NULL when the dialog handed nothing over, and ExpectAllReleased then skips them.
  HDC dc = NULL;
  HGLOBAL devMode = NULL;
  HGLOBAL devNames = NULL;
  std::vector<HGLOBAL> printBlocks;   // blocks of at least 32768 bytes allocated
  std::map<HGLOBAL, int> freed;
  std::map<HDC, int> deleted;
};

// Set only while a Watch lives. The hooks use it without a check, so none of them may run outside
// that time.
Seen* gSeen;
// Indexed by the enum below. Each entry holds the redirect whose original() a hook needs to pass
// its call on.
ImportRedirect* gRedirects[9];

// F must be the exact type of the function at that index, calling convention included, because the
// cast hides any mismatch.
template <typename F>
F Original(int index) {
  return reinterpret_cast<F>(gRedirects[index]->original());
}
// The order must be that of the table in Watch: kStartDoc is 1 because StartDocA is the second row
// there. A row out of place would make a hook call the wrong system function.
enum {
  kGetProcAddress, kStartDoc, kStartPage, kDrawText, kEndPage, kEndDoc, kDeleteDC, kGlobalAlloc,
  kGlobalFree
};

typedef BOOL(WINAPI* PrintDlgFunction)(PRINTDLGA*);
// Filled in by HookGetProcAddress when the command looks up PrintDlgA. Watch does not clear it, so
// it outlasts the command that caused the lookup.
PrintDlgFunction gSystemPrintDlg;

// Stands in for PrintDlgA. It notes the request, then either lets the system's dialog answer or
// edits the record as a user's choices would, and last notes the handles that the command now has
// to release.
BOOL WINAPI HookPrintDlg(PRINTDLGA* record) {
  ++gSeen->dialogCalls;
  // Copied before either dialog can change the record, so the tests see the command's own values
  // and not the answer.
  gSeen->asked = *record;
  BOOL result;
  if (gSeen->realDialog) {
    result = gSystemPrintDlg(record);
  } else {
    const FakeDialog& fake = gSeen->dialog;
    result = fake.result;
    if (result) {
      if (fake.chooseAll) {
        // PD_ALLPAGES is zero, so choosing All means only that the page-range flag is absent.
        record->Flags &= ~static_cast<DWORD>(PD_PAGENUMS);
      }
      if (fake.fromPage != 0) {
        record->nFromPage = fake.fromPage;
        record->nToPage = fake.toPage;
      }
      record->nCopies = fake.copies;
      // Real blocks, so that the command's GlobalFree works on them and can be counted. At 64
      // bytes they stay below kPrintBlockMinimum and are not mistaken for print text.
      record->hDevMode = GlobalAlloc(GMEM_MOVEABLE, 64);
      record->hDevNames = GlobalAlloc(GMEM_MOVEABLE, 64);
      // A memory DC that matches the screen stands in for the printer. Drawing on it works with no
      // printer installed, and GetDeviceCaps gives the screen's resolution, which the drawing
      // rectangle is later compared with.
      record->hDC = CreateCompatibleDC(NULL);
    }
  }
  gSeen->dc = record->hDC;
  gSeen->devMode = record->hDevMode;
  gSeen->devNames = record->hDevNames;
  return result;
}

// The print dialog is looked up when the command first needs it, so the lookup is where
// the command is given the fake one.
FARPROC WINAPI HookGetProcAddress(HMODULE module, LPCSTR name) {
  typedef void (*AnyFunction)();
  FARPROC found = Original<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(kGetProcAddress)(module, name);
  // The name may be an ordinal, which is a small number in place of a pointer. Its high word is
  // then zero, and it must not reach strcmp.
  if (HIWORD(reinterpret_cast<UINT_PTR>(name)) == 0 || strcmp(name, "PrintDlgA") != 0) {
    return found;
  }
  gSystemPrintDlg = reinterpret_cast<PrintDlgFunction>(reinterpret_cast<AnyFunction>(found));
  return reinterpret_cast<FARPROC>(reinterpret_cast<AnyFunction>(HookPrintDlg));
}

int WINAPI HookStartDoc(HDC dc, const DOCINFOA* info) {
  gSeen->calls.push_back("StartDoc");
  gSeen->docSize = info->cbSize;
  // The text is copied because the pointer need not stay valid after the call, and NULL becomes an
  // empty string because std::string cannot be assigned from a null pointer.
  gSeen->docName = info->lpszDocName != NULL ? info->lpszDocName : "";
  if (gSeen->realDialog) {
    return Original<int(WINAPI*)(HDC, const DOCINFOA*)>(kStartDoc)(dc, info);
  }
  // The DC is not a printer's here, so the system is not asked; the test decides whether the
  // command sees success (above 0) or failure.
  return gSeen->startDocResult;
}

int WINAPI HookStartPage(HDC dc) {
  gSeen->calls.push_back("StartPage");
  if (gSeen->realDialog) {
    return Original<int(WINAPI*)(HDC)>(kStartPage)(dc);
  }
  return gSeen->startPageResult;
}

// The print goes out as Unicode; what it drew is kept as UTF-8, its length in characters.
int WINAPI HookDrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  typedef int(WINAPI * DrawTextFunction)(HDC, LPCWSTR, int, LPRECT, UINT);
  // The redirect catches DrawTextW calls made by this whole module, painting of windows included.
  // Only a call on the DC that the dialog returned belongs to the print, so HookPrintDlg must have
  // run first.
  if (dc != gSeen->dc) {
    return Original<DrawTextFunction>(kDrawText)(dc, text, length, rect, format);
  }
  gSeen->calls.push_back("DrawText");
  // A negative length means that the text ends at its terminator. The first conversion below only
  // measures, the second fills the string, and with an explicit count no terminator gets into it.
  const int units = length < 0 ? lstrlenW(text) : length;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, NULL, 0, NULL, NULL);
  gSeen->drawn.assign(static_cast<size_t>(bytes), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, units, &gSeen->drawn[0], bytes, NULL, NULL);
  }
  // Kept as passed, so a command that passed -1 would fail the comparison with the expected size
  // even if the text were right.
  gSeen->drawnLength = length;
  gSeen->drawRect = *rect;
  gSeen->drawFormat = format;
  // Passed on even with the fake dialog, because a memory DC can take the drawing and the command
  // gets a genuine return value.
  return Original<DrawTextFunction>(kDrawText)(dc, text, length, rect, format);
}

int WINAPI HookEndPage(HDC dc) {
  gSeen->calls.push_back("EndPage");
  return gSeen->realDialog ? Original<int(WINAPI*)(HDC)>(kEndPage)(dc) : 1;
}

int WINAPI HookEndDoc(HDC dc) {
  gSeen->calls.push_back("EndDoc");
  return gSeen->realDialog ? Original<int(WINAPI*)(HDC)>(kEndDoc)(dc) : 1;
}

BOOL WINAPI HookDeleteDC(HDC dc) {
  // Counted per handle and then really deleted, so a DC that is never released shows as 0 and one
  // released twice as 2.
  ++gSeen->deleted[dc];
  return Original<BOOL(WINAPI*)(HDC)>(kDeleteDC)(dc);
}

HGLOBAL WINAPI HookGlobalAlloc(UINT flags, SIZE_T bytes) {
  // Size alone tells the print text from the module's other allocations, so a block of this size
  // taken for another purpose during the command would be counted too.
  if (bytes >= kPrintBlockMinimum) {
    // Only the print text runs out of memory; the dialog's small blocks are still allocated. The
    // refused block is not recorded, which is why that case expects 0 print blocks.
    if (gSeen->failPrintBlock) {
      return NULL;
    }
    HGLOBAL block = Original<HGLOBAL(WINAPI*)(UINT, SIZE_T)>(kGlobalAlloc)(flags, bytes);
    gSeen->printBlocks.push_back(block);
    return block;
  }
  return Original<HGLOBAL(WINAPI*)(UINT, SIZE_T)>(kGlobalAlloc)(flags, bytes);
}

HGLOBAL WINAPI HookGlobalFree(HGLOBAL block) {
  ++gSeen->freed[block];
  return Original<HGLOBAL(WINAPI*)(HGLOBAL)>(kGlobalFree)(block);
}

// Installs the redirections for one command; everything goes back when it ends.
class Watch {
 public:
  // gSeen is set before the first redirect goes in, because a hook can be called as soon as its
  // import is replaced. Tests keep the Watch in an inner block, so that the calls they make while
  // checking are not recorded.
  explicit Watch(Seen* seen) {
    gSeen = seen;
    // Row i becomes gRedirects[i], so the rows follow the enum. A new hook needs a row here, an
    // enum value at the same position, and a larger count both in gRedirects and in the loop
    // below.
    struct {
      const char* dll;
      const char* name;
      void* hook;
    } table[] = {
        {"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(HookGetProcAddress)},
        {"gdi32.dll", "StartDocA", reinterpret_cast<void*>(HookStartDoc)},
        {"gdi32.dll", "StartPage", reinterpret_cast<void*>(HookStartPage)},
        {"user32.dll", "DrawTextW", reinterpret_cast<void*>(HookDrawText)},
        {"gdi32.dll", "EndPage", reinterpret_cast<void*>(HookEndPage)},
        {"gdi32.dll", "EndDoc", reinterpret_cast<void*>(HookEndDoc)},
        {"gdi32.dll", "DeleteDC", reinterpret_cast<void*>(HookDeleteDC)},
        {"kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(HookGlobalAlloc)},
        {"kernel32.dll", "GlobalFree", reinterpret_cast<void*>(HookGlobalFree)},
    };
    for (int i = 0; i < 9; ++i) {
      gRedirects[i] = new ImportRedirect(table[i].dll, table[i].name, table[i].hook);
      // An import that is not found would leave its hook uncalled and the checks without data.
      // EXPECT is used because GoogleTest's fatal assertions cannot be used in a constructor.
      EXPECT_TRUE(gRedirects[i]->found()) << table[i].name;
    }
  }
  ~Watch() {
    // Taken by reference so that the array entry itself becomes NULL. gSeen is cleared only after
    // the last redirect is gone, as the hooks need it until then.
    for (ImportRedirect*& r : gRedirects) {
      delete r;
      r = NULL;
    }
    gSeen = NULL;
  }
};

// Every handle the command was given comes back exactly once. The print text blocks are
// counted first: with none taken, the check of their release would pass on nothing.
void ExpectAllReleased(const Seen& seen, size_t printBlocks) {
  EXPECT_EQ(printBlocks, seen.printBlocks.size()) << "print text blocks taken";
  if (seen.dc != NULL) {
    // count() is asked first because at() throws for a handle that was never released; such a
    // handle has to be reported as 0.
    EXPECT_EQ(1, seen.deleted.count(seen.dc) ? seen.deleted.at(seen.dc) : 0) << "printer DC";
  }
  for (HGLOBAL block : {seen.devMode, seen.devNames}) {
    if (block != NULL) {
      EXPECT_EQ(1, seen.freed.count(block) ? seen.freed.at(block) : 0) << "dialog block";
    }
  }
  for (HGLOBAL block : seen.printBlocks) {
    EXPECT_EQ(1, seen.freed.count(block) ? seen.freed.at(block) : 0) << "print text block";
  }
}

// The expected head of a print: the section name, an underline of the same length and an empty
// line. "Memora" gives six equals signs.
std::string Header(const std::string& section) {
  return section + "\r\n" + std::string(section.size(), '=') + "\r\n\r\n";
}

// The underline also covers the " :" after the title, hence the 2: "Page 1" has 6 characters and
// gets 8 dashes.
std::string Page(const std::string& title, const std::string& text) {
  return title + " :\r\n" + std::string(title.size() + 2, '-') + "\r\n" + text + "\r\n\r\n";
}

// The spooler's own count, looked up at run time so the tests need no spooler library.
bool HasPrinter() {
  typedef BOOL(WINAPI * EnumPrintersFn)(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  HMODULE spooler = LoadLibraryA("winspool.drv");
  if (spooler == NULL) {
    return false;
  }
  EnumPrintersFn enumPrinters = reinterpret_cast<EnumPrintersFn>(
      reinterpret_cast<void*>(GetProcAddress(spooler, "EnumPrintersA")));
  DWORD needed = 0;
  DWORD count = 0;
  if (enumPrinters != NULL) {
    const DWORD kLocalAndConnections = 0x2 | 0x4;
    const DWORD kBasicInfoLevel = 4;
    // With no buffer the call cannot return entries, so count stays of no use. It does report the
    // bytes it would need, and that is above 0 as soon as there is one printer to list.
    enumPrinters(kLocalAndConnections, NULL, kBasicInfoLevel, NULL, 0, &needed, &count);
  }
  FreeLibrary(spooler);
  return needed > 0;
}

class PrintCommandTest : public NoteFilesTest {
 protected:
  // Page 1 shows "saved" (the editor will hold unsaved typing over it), page 3 only spaces
  // and line ends, page 5 a titled text, page 10 the last.
  void PrepareNote(const std::string& extraSettings = "") {
    // Keys count pages from 0 while the print and the dialog count from 1, so Title4 and Text4
    // belong to page 5.
    WriteWindowsFile(ini_, "[Memora]\r\nShowStartup=1\r\nTitle4=Shopping\r\n" + extraSettings);
    // The byte A3 marks a line end in the side file and is printed as CR LF. The literal
    // "milk\xA3" "bread" is split because the b would otherwise be read as one more hex digit of
    // the escape.
    WriteWindowsFile(SideFileName(ini_),
                     SideFileBytes({{"Memora_Text0", "saved"},
                                    {"Memora_Text2", "  \xA3  \xA3"},
                                    {"Memora_Text4", "milk\xA3" "bread"},
                                    {"Memora_Text9", "last"}}));
  }
};

TEST_F(PrintCommandTest, AsksTheDialogForTheCurrentPageOfTheNote) {
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  // Index 3 is the fourth page, so the dialog must be asked for pages 4 to 4.
  main.currentPage = 3;
  LoadAndShowPage(main.window, &main);

  Seen seen;
  seen.dialog.result = FALSE;
  {
    Watch watch(&seen);
    SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
  }
  ASSERT_EQ(1, seen.dialogCalls);
  const PRINTDLGA& asked = seen.asked;
  EXPECT_EQ(66u, asked.lStructSize);
  EXPECT_EQ(main.window, asked.hwndOwner);
  EXPECT_EQ(526598u, asked.Flags);
  EXPECT_EQ(4, asked.nFromPage);
  EXPECT_EQ(4, asked.nToPage);
  EXPECT_EQ(1, asked.nMinPage);
  EXPECT_EQ(10, asked.nMaxPage);
  EXPECT_EQ(gInstance, asked.hInstance);
  EXPECT_EQ(0, asked.nCopies);
  EXPECT_TRUE(asked.hDevMode == NULL && asked.hDevNames == NULL && asked.hDC == NULL);
  EXPECT_TRUE(asked.lpfnPrintHook == NULL && asked.lpfnSetupHook == NULL);
  EXPECT_TRUE(asked.lpPrintTemplateName == NULL && asked.lCustData == 0);
  // A cancelled or failed dialog ends the command: no spooling at all.
  EXPECT_TRUE(seen.calls.empty());
}

TEST_F(PrintCommandTest, PrintsTheChosenPagesOnOneSheet) {
  // The dialog values are result, chooseAll, fromPage, toPage and copies. Range 2 to 4 gives the
  // header alone: pages 2 and 4 have nothing stored and page 3 is blank, yet the sheet is still
  // spooled. Range 5 to 10 gives two blocks, because pages 6 to 9 are empty.
  struct Case {
    const char* name;
    FakeDialog dialog;
    std::string expected;
  } cases[] = {
      {"dialog confirmed unchanged: the page shown, with its unsaved typing",
       {TRUE, false, 0, 0, 1},
       Header("Memora") + Page("Page 1", "typed\r\nnow")},
      {"All, whatever the page fields hold",
       {TRUE, true, 3, 3, 1},
       Header("Memora") + Page("Page 1", "typed\r\nnow") + Page("Shopping", "milk\r\nbread") +
           Page("Page 10", "last")},
      {"a page of spaces and line ends is left out with its title",
       {TRUE, false, 2, 4, 1},
       Header("Memora")},
      {"several copies asked: still one drawing",
       {TRUE, false, 5, 10, 3},
       Header("Memora") + Page("Shopping", "milk\r\nbread") + Page("Page 10", "last")},
  };
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  // Differs from the stored "saved", so the print shows whether the current page came from the
  // editor or from the store.
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "typed\r\nnow");
  // Both files are read after start-up and after the typing, so a later difference can only come
  // from the print commands.
  const std::string iniBefore = ReadWindowsFile(ini_);
  const std::string sideBefore = ReadWindowsFile(SideFileName(ini_));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    seen.dialog = c.dialog;
    {
      Watch watch(&seen);
      SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
    }
    EXPECT_EQ(c.expected, seen.drawn);
    EXPECT_EQ(static_cast<int>(c.expected.size()), seen.drawnLength);
    EXPECT_EQ((std::vector<std::string>{"StartDoc", "StartPage", "DrawText", "EndPage", "EndDoc"}),
              seen.calls);
    EXPECT_EQ("Noterra!", seen.docName);
    EXPECT_EQ(20u, seen.docSize);
    EXPECT_EQ(static_cast<UINT>(DT_EXPANDTABS | DT_WORDBREAK), seen.drawFormat);
    EXPECT_EQ(0, seen.drawRect.left);
    EXPECT_EQ(0, seen.drawRect.top);
    // The fake printer DC matches the screen, so the full page is the screen's resolution.
    HDC screen = GetDC(NULL);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), seen.drawRect.right);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), seen.drawRect.bottom);
    ReleaseDC(NULL, screen);
    ExpectAllReleased(seen, 1);
  }
  // Printing saves nothing and leaves the note as it was.
  EXPECT_EQ(iniBefore, ReadWindowsFile(ini_));
  EXPECT_EQ(sideBefore, ReadWindowsFile(SideFileName(ini_)));
  EXPECT_EQ("typed\r\nnow", EditorText(main.window));
  EXPECT_EQ(0, main.currentPage);
}

TEST_F(PrintCommandTest, FailuresSkipWhatTheyMustAndReleaseEverything) {
  // Each row scripts one failure and lists the spooling calls that may still happen. A failing
  // StartDoc or StartPage still expects 1 print block, because the text is built before spooling
  // starts and must be freed on those paths too.
  struct Case {
    const char* name;
    BOOL dialogResult;
    int startDoc;
    int startPage;
    bool failBlock;
    std::vector<std::string> calls;
    size_t printBlocks;
  } cases[] = {
      {"dialog cancelled", FALSE, 1, 1, false, {}, 0},
      {"StartDoc fails: no page, no EndDoc", TRUE, -1, 1, false, {"StartDoc"}, 1},
      {"StartPage fails: no drawing, EndDoc still", TRUE, 1, -1, false,
       {"StartDoc", "StartPage", "EndDoc"}, 1},
      {"no memory for the print text: nothing spooled", TRUE, 1, 1, true, {}, 0},
  };
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    seen.dialog.result = c.dialogResult;
    seen.startDocResult = c.startDoc;
    seen.startPageResult = c.startPage;
    seen.failPrintBlock = c.failBlock;
    {
      Watch watch(&seen);
      SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_PRINT, 0);
    }
    EXPECT_EQ(c.calls, seen.calls);
    ExpectAllReleased(seen, c.printBlocks);
  }
}

TEST_F(PrintCommandTest, AnEditorTextLongerThanThePageSizePrintsWhole) {
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  const std::string typed = std::string(5000, 'x') + "\r\nend";
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, typed.c_str());
  // Makes sure that the editor itself took the whole text; otherwise a short print could be the
  // editor's doing and not the command's.
  ASSERT_EQ(typed, EditorText(main.window));

  Seen seen;
  {
    Watch watch(&seen);
    SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
  }
  EXPECT_EQ(Header("Memora") + Page("Page 1", typed), seen.drawn);
  ExpectAllReleased(seen, 1);
}

TEST_F(PrintCommandTest, WhileThePageChooserPreviewsTheStoredCurrentPageIsPrinted) {
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  // The editor shows another page's preview, not the current page.
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "preview of another page");
  // Set by hand in place of opening the page chooser. With the flag on, the command must take the
  // page from the store, so "saved" is expected and the editor's text must not appear.
  main.isPreviewing = 1;
  Seen seen;
  {
    Watch watch(&seen);
    SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
  }
  // Put back before the run shuts down, which would otherwise find a preview under way with no
  // chooser open.
  main.isPreviewing = 0;
  EXPECT_EQ(Header("Memora") + Page("Page 1", "saved"), seen.drawn);
  ExpectAllReleased(seen, 1);
}

TEST_F(PrintCommandTest, InOneTrayModeTheActiveNoteIsPrinted) {
  WriteWindowsFile(ini_, "[Memora]\r\nOneTray=1\r\n");
  WriteWindowsFile(SideFileName(ini_),
                   SideFileBytes({{"Memora_Text0", "main"}, {"Memora Green_Text0", "green"}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  NoteSlot& green = gNoteSlots[1];
  ASSERT_TRUE(green.isCreated);
  ShowWindow(green.window, SW_SHOW);
  SetActiveWindow(green.window);
  // The active window decides which note is printed, so the command waits for the activation. It
  // is then sent to the main note, and both the dialog's owner and the text must be the green
  // note's.
  ASSERT_TRUE(PumpMessagesUntil([&] { return GetActiveWindow() == green.window; }));

  Seen seen;
  {
    Watch watch(&seen);
    SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
  }
  EXPECT_EQ(green.window, seen.asked.hwndOwner);
  EXPECT_EQ(Header("Memora Green") + Page("Page 1", "green"), seen.drawn);
  ExpectAllReleased(seen, 1);
}

// ---- the system's print dialog --------------------------------------------------------

struct DialogState {
  // The flags start out opposite to what the test expects, so a dialog that was never read cannot
  // pass.
  bool seen = false;
  bool pagesChecked = false;
  bool selectionEnabled = true;
  bool printToFileEnabled = true;
  bool helpVisible = false;
  HWND owner = NULL;
  std::string from, to;
};

std::string ItemText(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// Must be called from the dialog's own modal loop, since its controls are gone once it ends. The
// ids come from dlgs.h: rad3 is the Pages choice, rad2 Selection, chx1 the print-to-file box, and
// edt1 and edt2 the page range.
DialogState ReadDialog(HWND dialog) {
  DialogState state;
  state.seen = true;
  state.pagesChecked = IsDlgButtonChecked(dialog, rad3) == BST_CHECKED;
  state.selectionEnabled = IsWindowEnabled(GetDlgItem(dialog, rad2)) != 0;
  state.printToFileEnabled = IsWindowEnabled(GetDlgItem(dialog, chx1)) != 0;
  state.helpVisible = IsWindowVisible(GetDlgItem(dialog, pshHelp)) != 0;
  state.owner = GetWindow(dialog, GW_OWNER);
  state.from = ItemText(dialog, edt1);
  state.to = ItemText(dialog, edt2);
  return state;
}

class SystemDialogTest : public PrintCommandTest {
 protected:
  void SetUp() override {
    // Comes first so that ini_ is set even when the test is skipped, because TearDown still runs
    // after a skip in SetUp.
    PrintCommandTest::SetUp();
    if (!HasPrinter()) {
      GTEST_SKIP() << "no printer is installed (scripts/cups_setup.sh sets one up)";
    }
  }
};

TEST_F(SystemDialogTest, OpensOnPagesWithTheCurrentPageAndCancelDoesNothing) {
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  main.currentPage = 6;
  LoadAndShowPage(main.window, &main);
  const std::string iniBefore = ReadWindowsFile(ini_);

  Seen seen;
  seen.realDialog = true;
  DialogState state;
  // Registered before the command is sent, because SendMessageA does not return until the modal
  // dialog has ended. The answer is posted, so the handler returns before the dialog starts to
  // close.
  OnNextDialog([&](HWND dialog) {
    state = ReadDialog(dialog);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  {
    Watch watch(&seen);
    SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
  }
  // If no dialog came, the watch would still hold a handler that refers to this test's local
  // variables, so it is taken off before they go.
  CancelDialogWatch();
  ASSERT_TRUE(state.seen);
  EXPECT_TRUE(state.pagesChecked);
  EXPECT_EQ("7", state.from);
  EXPECT_EQ("7", state.to);
  EXPECT_FALSE(state.selectionEnabled);
  EXPECT_FALSE(state.printToFileEnabled);
  EXPECT_TRUE(state.helpVisible);
  EXPECT_EQ(main.window, state.owner);
  EXPECT_TRUE(seen.calls.empty());
  EXPECT_EQ(iniBefore, ReadWindowsFile(ini_));
}

TEST_F(SystemDialogTest, ConfirmedOrAllPrintsThroughThePrinter) {
  struct Case {
    const char* name;
    bool chooseAll;
    std::string expected;
  } cases[] = {
      {"confirmed unchanged", false, Header("Memora") + Page("Page 1", "unsaved")},
      {"All", true,
       Header("Memora") + Page("Page 1", "unsaved") + Page("Shopping", "milk\r\nbread") +
           Page("Page 10", "last")},
  };
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  SetDlgItemTextA(main.window, IDE_NOTE_EDITOR, "unsaved");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    seen.realDialog = true;
    bool answered = false;
    OnNextDialog([&](HWND dialog) {
      answered = true;
      if (c.chooseAll) {
        // Clicks the All button as a user would, so the system's dialog itself reports the choice
        // in the record's flags.
        SendDlgItemMessageA(dialog, rad1, BM_CLICK, 0, 0);
      }
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    {
      Watch watch(&seen);
      SendMessageA(main.window, WM_COMMAND, IDM_PRINT, 0);
    }
    CancelDialogWatch();
    ASSERT_TRUE(answered);
    EXPECT_EQ(c.expected, seen.drawn);
    EXPECT_EQ((std::vector<std::string>{"StartDoc", "StartPage", "DrawText", "EndPage", "EndDoc"}),
              seen.calls);
    ExpectAllReleased(seen, 1);
  }
}

// Only meaningful where this process sees no printer; with one, the end-to-end tests take
// the spooler away instead.
TEST_F(PrintCommandTest, WithoutAPrinterTheCommandEndsSilently) {
  if (HasPrinter()) {
    GTEST_SKIP() << "a printer is installed; the no-printer path is covered end to end";
  }
  PrepareNote();
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  Seen seen;
  // The system's dialog has to run here, because its own notice about the missing printer is what
  // the handler below closes.
  seen.realDialog = true;
  bool noticeClosed = false;
  OnNextDialog([&](HWND notice) {
    noticeClosed = true;
    PostMessageA(notice, WM_COMMAND, IDOK, 0);
  });
  {
    Watch watch(&seen);
    SendMessageA(gNoteSlots[kMainSlot].window, WM_COMMAND, IDM_PRINT, 0);
  }
  CancelDialogWatch();
  EXPECT_TRUE(noticeClosed);
  EXPECT_EQ(1, seen.dialogCalls);
  EXPECT_TRUE(seen.calls.empty());
  // No print text may have been allocated, and any handle the dialog still left in the record must
  // have been released.
  ExpectAllReleased(seen, 0);
}

}  // namespace
