// The module's resources as other code and the user meet them: menus, keys, dialog templates
// and icons, each found by the mixed-case name the program loads it by.
#include <windows.h>

#include <gtest/gtest.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "resources/ids.h"

namespace {

HINSTANCE Module() { return GetModuleHandleA(NULL); }

// ---- menus ------------------------------------------------------------------------------

struct MenuLine {
  const char* text;   // NULL for a separator
  int id;             // 0 for a separator or a sub-menu
  UINT state;         // MFS_GRAYED / MFS_CHECKED as the resource sets them
};

const MenuLine kMainMenu[] = {
    {"Open", IDM_OPEN, 0},
    {"New", IDM_NEW, 0},
    {"Print", IDM_PRINT, 0},
    {"Close", IDM_CLOSE, MFS_GRAYED},
    {NULL, 0, 0},
    {"Always on top", IDM_TOPMOST, MFS_CHECKED},
    {"Choose Font...", IDM_CHOOSE_FONT, 0},
    {"Show at startup", IDM_SHOW_STARTUP, 0},
    {"Only one tray-icon", IDM_ONE_TRAY, 0},
    {"Colors", 0, 0},
    {NULL, 0, 0},
    {"Memory...", IDM_MEMORY, 0},
    {"About", IDM_ABOUT, 0},
    {"Help", IDM_HELP, 0},
    {NULL, 0, 0},
    {"Exit", IDM_EXIT, 0},
};

const MenuLine kColouredMenu[] = {
    {"Open", IDM_OPEN, 0},
    {"New", IDM_NEW, 0},
    {"Print", IDM_PRINT, 0},
    {"Close", IDM_CLOSE, MFS_GRAYED},
    {NULL, 0, 0},
    {"Always on top", IDM_TOPMOST, MFS_CHECKED},
    {"Choose Font...", IDM_CHOOSE_FONT, 0},
    {NULL, 0, 0},
    {"About", IDM_ABOUT, 0},
    {"Help", IDM_HELP, 0},
    {NULL, 0, 0},
    {"Destroy", IDM_DESTROY, 0},
};

void ExpectMenu(HMENU menu, const MenuLine* lines, int count, const char* what) {
  ASSERT_EQ(GetMenuItemCount(menu), count) << what;
  for (int i = 0; i < count; ++i) {
    char text[64] = "";
    MENUITEMINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info)) << what << " " << i;
    if (lines[i].text == NULL) {
      EXPECT_TRUE(info.fType & MFT_SEPARATOR) << what << " position " << i;
      continue;
    }
    EXPECT_STREQ(text, lines[i].text) << what << " position " << i;
    EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), lines[i].state) << what << " " << text;
    if (lines[i].id != 0) {
      EXPECT_EQ(static_cast<int>(info.wID), lines[i].id) << what << " " << text;
      EXPECT_TRUE(info.hSubMenu == NULL) << what << " " << text;
    }
  }
}

TEST(Resources, MainNoteMenu) {
  HMENU menu = LoadMenuA(Module(), RES_MENU_MAIN);
  ASSERT_TRUE(menu != NULL);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  char title[32] = "";
  GetMenuStringA(menu, 0, title, sizeof(title), MF_BYPOSITION);
  EXPECT_STREQ(title, "Pop-up");
  HMENU popup = GetSubMenu(menu, 0);
  ExpectMenu(popup, kMainMenu, sizeof(kMainMenu) / sizeof(kMainMenu[0]), "Popup");
  const MenuLine colours[] = {{"Background", IDM_BACK_COLOUR, 0}, {"Text", IDM_TEXT_COLOUR, 0}};
  ExpectMenu(GetSubMenu(popup, 9), colours, 2, "Colors");
  DestroyMenu(menu);
}

TEST(Resources, ColouredNoteMenu) {
  HMENU menu = LoadMenuA(Module(), RES_MENU_COLOURED);
  ASSERT_TRUE(menu != NULL);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  ExpectMenu(GetSubMenu(menu, 0), kColouredMenu, sizeof(kColouredMenu) / sizeof(kColouredMenu[0]),
             "Popup2");
  DestroyMenu(menu);
}

TEST(Resources, AcceleratorsInOrder) {
  HACCEL table = LoadAcceleratorsA(Module(), RES_ACCELERATORS);
  ASSERT_TRUE(table != NULL);
  ACCEL entries[16];
  const int count = CopyAcceleratorTableA(table, entries, 16);
  const ACCEL expected[] = {
      {0, 1, IDM_SELECT_ALL},
      {FALT, 'f', IDM_SYSTEM_FONT},
      {FALT, 'd', IDM_CLEAR},
      {FVIRTKEY, VK_F2, IDM_SAVE},
      {FVIRTKEY, VK_F1, IDM_HELP},
      {FVIRTKEY | FALT, VK_F4, IDM_EXIT_ALT_F4},
      {FALT, 'x', IDM_EXIT_ALT_X},
      {FVIRTKEY, VK_ESCAPE, IDM_CLOSE_KEY},
  };
  ASSERT_EQ(count, 8);
  for (int i = 0; i < count; ++i) {
    // The end-of-table bit of the stored form is not a modifier.
    EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].fVirt) << "entry " << i + 1;
    EXPECT_EQ(entries[i].key, expected[i].key) << "entry " << i + 1;
    EXPECT_EQ(entries[i].cmd, expected[i].cmd) << "entry " << i + 1;
  }
}

// ---- dialog templates, read from the resource itself --------------------------------------

struct Control {
  std::string className;   // upper case; the predefined classes by their names
  int id;
  std::string text;
  short x, y, cx, cy;
  DWORD style;
};

struct Template {
  DWORD style;
  short x, y, cx, cy;
  std::string caption;
  int pointSize;
  std::string face;
  std::vector<Control> controls;
};

class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* data) : base_(data), at_(data) {}
  DWORD Dword() { DWORD v; memcpy(&v, at_, 4); at_ += 4; return v; }
  WORD Word() { WORD v; memcpy(&v, at_, 2); at_ += 2; return v; }
  short Short() { return static_cast<short>(Word()); }
  // A name or an ordinal; ordinals come back as "#n".
  std::string NameOrOrdinal() {
    WORD first = Word();
    if (first == 0xFFFF) {
      return "#" + std::to_string(Word());
    }
    std::string text;
    for (WORD c = first; c != 0; c = Word()) {
      text.push_back(static_cast<char>(c));
    }
    return text;
  }
  void AlignDword() {
    while ((at_ - base_) % 4 != 0) {
      ++at_;
    }
  }
  void Skip(size_t bytes) { at_ += bytes; }

 private:
  const BYTE* base_;
  const BYTE* at_;
};

std::string PredefinedClass(const std::string& name) {
  static const char* const kOrdinals[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  if (name.size() > 1 && name[0] == '#') {
    const int ordinal = atoi(name.c_str() + 1) - 0x80;
    if (ordinal >= 0 && ordinal < 6) {
      return kOrdinals[ordinal];
    }
  }
  std::string upper = name;
  for (char& c : upper) {
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

bool LoadTemplate(const char* name, Template* out) {
  HRSRC found = FindResourceA(Module(), name, MAKEINTRESOURCEA(5));   // RT_DIALOG
  if (found == NULL) {
    return false;
  }
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
  TemplateReader r(data);
  out->style = r.Dword();
  r.Dword();   // extended style
  const int count = r.Word();
  out->x = r.Short();
  out->y = r.Short();
  out->cx = r.Short();
  out->cy = r.Short();
  r.NameOrOrdinal();   // menu
  r.NameOrOrdinal();   // class
  out->caption = r.NameOrOrdinal();
  out->pointSize = 0;
  if (out->style & DS_SETFONT) {
    out->pointSize = r.Word();
    out->face = r.NameOrOrdinal();
  }
  for (int i = 0; i < count; ++i) {
    r.AlignDword();
    Control c;
    c.style = r.Dword();
    r.Dword();
    c.x = r.Short();
    c.y = r.Short();
    c.cx = r.Short();
    c.cy = r.Short();
    c.id = static_cast<short>(r.Word());
    c.className = PredefinedClass(r.NameOrOrdinal());
    c.text = r.NameOrOrdinal();
    r.Skip(r.Word());
    out->controls.push_back(c);
  }
  return true;
}

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kLeftText = kChild | SS_LEFT | WS_GROUP;
const DWORD kReadOnlyField = kChild | WS_BORDER | WS_TABSTOP | ES_READONLY;
const DWORD kInfoDialog = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
const DWORD kPageDialog = WS_POPUP | WS_VISIBLE | DS_SETFONT;
const Control kHiddenOk = {"BUTTON", IDOK, "OK", 5, 24, 4, 6, WS_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP};
const Control kHiddenCancel = {"BUTTON", IDCANCEL, "Cancel", 13, 26, 1, 2, WS_CHILD | BS_PUSHBUTTON};

struct ExpectedTemplate {
  const char* name;
  Template expected;
};

const ExpectedTemplate kTemplates[] = {
    {RES_DLG_CHOOSE_PAGE,
     {kPageDialog, 9, 12, 38, 11, "", 8, "MS Sans Serif",
      {kHiddenOk, kHiddenCancel,
       {"COMBOBOX", IDC_PAGE_LIST, "", 0, -2, 47, 65,
        kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP}}}},
    {RES_DLG_PAGE_NAME,
     {kPageDialog, 9, 12, 38, 11, "", 8, "MS Sans Serif",
      {kHiddenOk, kHiddenCancel,
       {"EDIT", IDE_PAGE_NAME, "", 0, 1, 37, 9, kChild | ES_LEFT | WS_BORDER | WS_TABSTOP}}}},
    {RES_DLG_MEMORY,
     {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 7, 32, 137, 43,
      "Memory Available", 8, "MS Sans Serif",
      {{"EDIT", IDE_MEM_FREE_PHYS, "32 000 kb", 28, 2, 50, 11, kReadOnlyField | ES_RIGHT},
       {"EDIT", IDE_MEM_FREE_PAGE, "332 000 kb", 28, 16, 50, 11, kReadOnlyField | ES_RIGHT},
       {"EDIT", IDE_MEM_TOTAL_PHYS, "32 000 kb", 86, 2, 50, 11, kReadOnlyField | ES_LEFT},
       {"EDIT", IDE_MEM_TOTAL_PAGE, "332 000 kb", 86, 16, 50, 11, kReadOnlyField | ES_LEFT},
       {"STATIC", -1, "/", 80, 4, 6, 8, kLeftText},
       {"STATIC", -1, "/", 80, 18, 6, 8, kLeftText},
       {"BUTTON", IDB_MEM_USED, "Used:", 1, 30, 26, 11, kChild | BS_PUSHBUTTON | WS_TABSTOP},
       {"EDIT", IDE_MEM_USED, "", 28, 30, 50, 11, kReadOnlyField | ES_RIGHT},
       {"EDIT", IDE_MEM_PEAK, "", 86, 30, 50, 11, kReadOnlyField | ES_LEFT}}}},
    {RES_DLG_ABOUT,
     {kInfoDialog, 6, 15, 224, 110, "About Noterra", 8, "MS Sans Serif",
      {{"BUTTON", IDOK, "OK", 87, 93, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
       {"STATIC", -1, "Noterra !  Version 1.60", 74, 11, 76, 8, kLeftText},
       {"STATIC", -1, "(c) 2026 Noterra developers", 61, 22, 101, 8, kLeftText},
       {"STATIC", -1, "Mail: noterra@example.org", 9, 49, 209, 8, kLeftText},
       {"STATIC", -1, "Support: help@noterra.example.org\nNews: news@noterra.example.org", 9, 59,
        207, 18, kLeftText},
       {"BUTTON", IDG_ABOUT_EMAIL, "Email", 6, 39, 212, 48, kChild | BS_GROUPBOX},
       {"STATIC", IDI_ABOUT_PICTURE, RES_ICON_ABOUT, 13, 10, 18, 20, kChild | SS_ICON},
       {"STATIC", -1, "Home page: https://noterra.example.org/", 9, 76, 203, 8, kLeftText}}}},
    {RES_DLG_HELP,
     {kInfoDialog, 6, 15, 153, 97, "Help on Noterra", 8, "MS Sans Serif",
      {{"BUTTON", IDOK, "OK", 51, 80, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
       {"EDIT", IDE_HELP_TEXT, "", 4, 3, 145, 71,
        kChild | ES_MULTILINE | ES_READONLY | WS_BORDER | WS_TABSTOP}}}},
};

TEST(Resources, DialogTemplates) {
  for (const ExpectedTemplate& t : kTemplates) {
    SCOPED_TRACE(t.name);
    Template got;
    ASSERT_TRUE(LoadTemplate(t.name, &got));
    const Template& want = t.expected;
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.pointSize, want.pointSize);
    EXPECT_EQ(got.face, want.face);
    ASSERT_EQ(got.controls.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
      const Control& g = got.controls[i];
      const Control& w = want.controls[i];
      SCOPED_TRACE("control " + std::to_string(i) + " " + w.text);
      EXPECT_EQ(g.className, w.className);
      EXPECT_EQ(g.id, w.id);
      EXPECT_EQ(g.text, w.text);
      EXPECT_EQ(g.x, w.x);
      EXPECT_EQ(g.y, w.y);
      EXPECT_EQ(g.cx, w.cx);
      EXPECT_EQ(g.cy, w.cy);
      EXPECT_EQ(g.style, w.style) << std::hex << g.style << " want " << w.style;
    }
  }
}

// ---- icons, drawn and looked at ---------------------------------------------------------

const COLORREF kBackdrop = RGB(255, 0, 255);   // a colour no icon uses
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kCyan = RGB(0, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kLightGrey = RGB(192, 192, 192);

// Points of the drawing: a corner of the ground, a plain part of the sheet and the middle of
// the exclamation mark's bar.
const POINT kGroundPoint = {0, 0};
const POINT kSheetPoint = {7, 12};
const POINT kMarkPoint = {15, 12};

struct IconLook {
  const char* name;
  COLORREF sheet;
  bool marked;
  COLORREF ground;   // kBackdrop where the ground is transparent
};

const IconLook kIcons[] = {
    {RES_ICON_MAIN_FULL, kYellow, true, kBackdrop},   {RES_ICON_MAIN_EMPTY, kYellow, false, kBackdrop},
    {RES_ICON_GREEN_FULL, kGreen, true, kBackdrop},   {RES_ICON_GREEN_EMPTY, kGreen, false, kBackdrop},
    {RES_ICON_BLUE_FULL, kCyan, true, kBackdrop},     {RES_ICON_BLUE_EMPTY, kCyan, false, kBackdrop},
    {RES_ICON_RED_FULL, kRed, true, kBackdrop},       {RES_ICON_RED_EMPTY, kRed, false, kBackdrop},
    {RES_ICON_ABOUT, kYellow, true, kLightGrey},
};

const int kIconSize = 32;

TEST(Resources, IconsShowTheirSlotsPad) {
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH backdrop = CreateSolidBrush(kBackdrop);
  const RECT all = {0, 0, kIconSize, kIconSize};
  for (const IconLook& look : kIcons) {
    SCOPED_TRACE(look.name);
    HICON icon = LoadIconA(Module(), look.name);
    ASSERT_TRUE(icon != NULL);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour;
    GetObjectA(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, kIconSize);
    EXPECT_EQ(colour.bmHeight, kIconSize);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    FillRect(dc, &all, backdrop);
    DrawIconEx(dc, 0, 0, icon, kIconSize, kIconSize, 0, NULL, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, kGroundPoint.x, kGroundPoint.y), look.ground);
    EXPECT_EQ(GetPixel(dc, kSheetPoint.x, kSheetPoint.y), look.sheet);
    EXPECT_EQ(GetPixel(dc, kMarkPoint.x, kMarkPoint.y), look.marked ? kBlack : look.sheet);
  }
  DeleteObject(backdrop);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
}

}  // namespace
