// Every character typed into a note comes back as typed through an Esc, a page step, the page
// chooser and a restart, whatever the code page: CTest runs this suite once under each of the
// code pages 1252, 1251 and 932 (Wine takes the ANSI code page from the locale). The plain
// record stays the design's stored form of what the code page makes of the text, and a page
// of plain ASCII gets nothing beside it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "slots/slots.h"
#include "tests/gui/gui_support.h"
#include "tests/support/side_file_codec.h"

namespace {

// Window points of the caption at 96 DPI, for a note of the default width.
const int kLeftArrowX = 35;
const int kRightArrowX = 115;
const int kArrowY = 12;
const int kTitleX = 74;
const int kTitleY = 10;

struct TextCase {
  const char* name;
  const wchar_t* typed;
};

const TextCase kTexts[] = {
    {"Cyrillic", L"\x041f\x0440\x0438\x0432\x0435\x0442 \x043c\x0438\x0440"},
    {"Greek", L"\x039a\x03b1\x03bb\x03b7\x03bc\x03ad\x03c1\x03b1 \x03ba\x03cc\x03c3\x03bc\x03b5"},
    {"CJK", L"\x65e5\x672c\x8a9e \x4e2d\x6587\r\n\x5f35\x702c\x3045"},
    {"emoji", L"ok \xd83d\xde00\xd83d\xdc4d"},
    {"pound", L"\x00a3" L"5 and \x00a3" L"6"},
    {"euro", L"5\x20ac"},
    {"mixed lines", L"caf\x00e9\r\n\x041f\x0440\x0438 \x00a3\r\n\x65e5\x672c \xd83d\xde00\r\n"},
};

std::wstring WideText(HWND window) {
  const int units = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(units) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], units + 1)));
  return text;
}

HWND Editor(HWND note) { return GetDlgItem(note, IDE_NOTE_EDITOR); }

// The design's stored form of what the code page makes of a text: each CR a 0xA3 mark, each
// LF left out, every other byte below 0x20 a space.
std::string PlainForm(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                         NULL, 0, NULL, NULL);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], length,
                      NULL, NULL);
  std::string stored;
  for (char c : bytes) {
    if (c == '\r') {
      stored += '\xA3';
    } else if (c != '\n') {
      stored += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return stored;
}

class CodePages : public NoteFilesTest {
 protected:
  // An entry named for a code page runs under it, or its cases would prove nothing.
  void SetUp() override {
    NoteFilesTest::SetUp();
    const char* entry = getenv("NOTERRA_TEST_ENTRY");
    const std::string prefix = "gui_code_page_";
    if (entry != NULL && std::string(entry).compare(0, prefix.size(), prefix) == 0) {
      ASSERT_EQ(std::to_string(GetACP()), std::string(entry).substr(prefix.size()));
    }
  }
  void Start() {
    app_.reset(new AppRun(ini_));
    ASSERT_TRUE(app_->started());
    note_ = gNoteSlots[kMainSlot].window;
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note_) != FALSE; }));
    PumpPending();
  }
  void Restart() {
    app_.reset();
    Start();
  }
  void TearDown() override {
    app_.reset();
    NoteFilesTest::TearDown();
  }

  side_file::Pairs Stored() {
    bool wellFormed = false;
    side_file::Pairs pairs =
        side_file::ParseSide(ReadWindowsFile(SideFileName(ini_)), &wellFormed);
    EXPECT_TRUE(wellFormed);
    return pairs;
  }
  std::string StoredValue(const std::string& key) {
    for (const auto& pair : Stored()) {
      if (pair.first == key) {
        return pair.second;
      }
    }
    return "<none>";
  }

  void ClickCaption(int x, int y) {
    RECT rect;
    GetWindowRect(note_, &rect);
    SendMessageA(note_, WM_NCLBUTTONDOWN, HTNOWHERE, MAKELPARAM(rect.left + x, rect.top + y));
  }
  // Esc posts the note's close, which saves it and hides it.
  void Escape() {
    SendMessageA(note_, WM_COMMAND, IDM_CLOSE_KEY, 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(note_) == FALSE; }));
  }
  void Open() {
    SendMessageA(note_, WM_COMMAND, IDM_OPEN, 0);
    PumpPending();
  }

  std::unique_ptr<AppRun> app_;
  HWND note_ = NULL;
};

TEST_F(CodePages, EveryTextComesBackAsTyped) {
  Prepare("[Memora]\r\nShowStartup=1\r\n",
          side_file::SideBytes({{"Memora_Text0", "start"}, {"Memora_Text1", "the other page"}}));
  Start();
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    const std::wstring typed = c.typed;
    SetWindowTextW(Editor(note_), typed.c_str());
    Escape();
    EXPECT_EQ(StoredValue("Memora_Text0"), PlainForm(typed));
    EXPECT_NE(StoredValue("Memora_UText0"), "<none>");
    Open();
    EXPECT_EQ(WideText(Editor(note_)), typed) << "after Esc";

    ClickCaption(kRightArrowX, kArrowY);
    EXPECT_EQ(WideText(Editor(note_)), L"the other page");
    ClickCaption(kLeftArrowX, kArrowY);
    EXPECT_EQ(WideText(Editor(note_)), typed) << "after a page step";

    // The chooser's preview of the page, and the page taken back as the chooser ends.
    std::wstring previewed;
    EXPECT_TRUE(RunWithDialog([&] { ClickCaption(kTitleX, kTitleY); },
                              [&](HWND dialog) {
                                SendDlgItemMessageA(dialog, IDC_PAGE_LIST, CB_SETCURSEL, 1, 0);
                                SendMessageA(dialog, WM_COMMAND,
                                             MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE), 0);
                                SendDlgItemMessageA(dialog, IDC_PAGE_LIST, CB_SETCURSEL, 0, 0);
                                SendMessageA(dialog, WM_COMMAND,
                                             MAKEWPARAM(IDC_PAGE_LIST, CBN_SELCHANGE), 0);
                                previewed = WideText(Editor(note_));
                                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                              }));
    EXPECT_EQ(previewed, typed) << "in the chooser's preview";
    EXPECT_EQ(WideText(Editor(note_)), typed) << "after the chooser";

    Restart();
    EXPECT_EQ(WideText(Editor(note_)), typed) << "after a restart";
  }
}

// Plain ASCII, line ends and tabs included, is stored as it always was: nothing beside it, and
// a page that once needed a record loses it.
TEST_F(CodePages, PlainAsciiHasNoRecordBesideIt) {
  Prepare("[Memora]\r\nShowStartup=1\r\n", side_file::SideBytes({{"Memora_Text0", "start"}}));
  Start();
  SetWindowTextW(Editor(note_), L"caf\x00e9");
  SendMessageA(note_, WM_COMMAND, IDM_SAVE, 0);
  ASSERT_NE(StoredValue("Memora_UText0"), "<none>");
  SetWindowTextW(Editor(note_), L"plain\r\nascii\there");
  SendMessageA(note_, WM_COMMAND, IDM_SAVE, 0);
  EXPECT_EQ(Stored(), side_file::Pairs({{"Memora_Text0", "plain\xA3" "ascii here"}}));
}

// A title keeps every character the same way, and the caption and the chooser show it.
TEST_F(CodePages, TitlesComeBackAsTyped) {
  Prepare("[Memora]\r\nShowStartup=1\r\n", side_file::SideBytes({{"Memora_Text0", "start"}}));
  Start();
  const std::wstring title = L"\x041f\x043e\x043a\x0443\x043f\x043a\x0438 \x65e5\x672c \xd83d\xde00";
  ASSERT_TRUE(RunWithDialog(
      [&] {
        RECT rect;
        GetWindowRect(note_, &rect);
        SendMessageA(note_, WM_NCRBUTTONDOWN, HTNOWHERE,
                     MAKELPARAM(rect.left + kTitleX, rect.top + kTitleY));
      },
      [&](HWND dialog) {
        SetDlgItemTextW(dialog, IDE_PAGE_NAME, title.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      }));
  Escape();
  Restart();
  EXPECT_EQ(std::wstring(gNoteSlots[kMainSlot].wideTitles[0]), title);
  std::wstring listed;
  EXPECT_TRUE(RunWithDialog([&] { ClickCaption(kTitleX, kTitleY); },
                            [&](HWND dialog) {
                              WCHAR item[kTitleSize] = L"";
                              SendDlgItemMessageW(dialog, IDC_PAGE_LIST, CB_GETLBTEXT, 0,
                                                  reinterpret_cast<LPARAM>(item));
                              listed = item;
                              PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                            }));
  EXPECT_EQ(listed, title);
}

}  // namespace
