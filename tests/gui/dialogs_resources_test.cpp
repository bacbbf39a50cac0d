// The module's resources as the user meets them: the menus' items in order with their marks,
// the keys and the commands they give, and the icons as drawn; each found by the mixed-case
// name the program loads it by. The dialogs are looked at open, beside their behaviour.
#include <windows.h>

#include <gtest/gtest.h>


#include "resources/ids.h"

namespace {

// Loads menus, accelerators and icons from the running executable and compares them with tables of
// expected values. Module supplies the handle for the loads, since a null name gives the
// executable itself. ExpectMenu walks a menu by position beside a MenuLine table, so order and
// count matter as much as the texts. Accelerators are compared entry by entry, and icons are drawn
// into a bitmap where three pixels are read back. No note window or program run is needed.
HINSTANCE Module() { return GetModuleHandleA(NULL); }

// ---- menus ------------------------------------------------------------------------------

struct MenuLine {
  const char* text;   // NULL for a separator
  int id;             // 0 for a separator or a sub-menu
  UINT state;         // MFS_GRAYED / MFS_CHECKED as the resource sets them
};

// Sixteen lines in menu order. "Colors" stands at position 9, and MainNoteMenu opens the sub-menu
// by that number, so a line added above it moves the number too.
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

// Compared with the main menu, it has no startup, tray, colour or memory items, and ends in
// "Destroy" where the other has "Exit".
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
  // The count comes first, so that the loop stays inside both the menu and the table. A failed
  // ASSERT leaves this function only; the calling test goes on to its next line.
  ASSERT_EQ(GetMenuItemCount(menu), count) << what;
  for (int i = 0; i < count; ++i) {
    char text[64] = "";
    MENUITEMINFOA info;
    // Filled anew for each item, because GetMenuItemInfoA overwrites cch with the length of the
    // text it found. A reused value would cut the next text short.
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
    // Masked, so that other state bits, such as a default or highlighted item, do not matter.
    EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), lines[i].state) << what << " " << text;
    // A sub-menu has 0 in the table, so its id is not compared; its contents are checked by a
    // separate ExpectMenu call.
    if (lines[i].id != 0) {
      EXPECT_EQ(static_cast<int>(info.wID), lines[i].id) << what << " " << text;
      EXPECT_TRUE(info.hSubMenu == NULL) << what << " " << text;
    }
  }
}

TEST(Resources, MainNoteMenu) {
  HMENU menu = LoadMenuA(Module(), RES_MENU_MAIN);
  ASSERT_TRUE(menu != NULL);
  // The resource is a menu bar with a single entry; the menu to be checked is the sub-menu below
  // it.
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  char title[32] = "";
  GetMenuStringA(menu, 0, title, sizeof(title), MF_BYPOSITION);
  EXPECT_STREQ(title, "Pop-up");
  HMENU popup = GetSubMenu(menu, 0);
  ExpectMenu(popup, kMainMenu, sizeof(kMainMenu) / sizeof(kMainMenu[0]), "Popup");
  const MenuLine colours[] = {{"Background", IDM_BACK_COLOUR, 0}, {"Text", IDM_TEXT_COLOUR, 0}};
  ExpectMenu(GetSubMenu(popup, 9), colours, 2, "Colors");
  // Frees the sub-menus as well. A menu not attached to a window is not freed with one.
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
  // Larger than the eight expected entries, so a surplus entry raises the count instead of being
  // cut off unseen.
  ACCEL entries[16];
  const int count = CopyAcceleratorTableA(table, entries, 16);
  // Without FVIRTKEY the key is a character code: Ctrl+A arrives as character 1 ('A' is 0x41, and
  // Ctrl keeps the low five bits), and 'f', 'd' and 'x' match in lower case. With FVIRTKEY it is a
  // virtual key.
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
  // Must hold before the loop, which indexes expected by count.
  ASSERT_EQ(count, 8);
  for (int i = 0; i < count; ++i) {
    // The end-of-table bit of the stored form is not a modifier.
    EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].fVirt) << "entry " << i + 1;
    EXPECT_EQ(entries[i].key, expected[i].key) << "entry " << i + 1;
    EXPECT_EQ(entries[i].cmd, expected[i].cmd) << "entry " << i + 1;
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

// The full and empty icon of a colour differ here in the mark alone. The About icon is the one
// with an opaque ground.
const IconLook kIcons[] = {
    {RES_ICON_MAIN_FULL, kYellow, true, kBackdrop},   {RES_ICON_MAIN_EMPTY, kYellow, false, kBackdrop},
    {RES_ICON_GREEN_FULL, kGreen, true, kBackdrop},   {RES_ICON_GREEN_EMPTY, kGreen, false, kBackdrop},
    {RES_ICON_BLUE_FULL, kCyan, true, kBackdrop},     {RES_ICON_BLUE_EMPTY, kCyan, false, kBackdrop},
    {RES_ICON_RED_FULL, kRed, true, kBackdrop},       {RES_ICON_RED_EMPTY, kRed, false, kBackdrop},
    {RES_ICON_ABOUT, kYellow, true, kLightGrey},
};

// Drawing at the icon's own size keeps one icon pixel to one bitmap pixel, so the three points hit
// the parts they are named for.
const int kIconSize = 32;

TEST(Resources, IconsShowTheirSlotsPad) {
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC on purpose: a new memory DC holds a one-pixel monochrome bitmap, and a
  // bitmap compatible with it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH backdrop = CreateSolidBrush(kBackdrop);
  const RECT all = {0, 0, kIconSize, kIconSize};
  for (const IconLook& look : kIcons) {
    SCOPED_TRACE(look.name);
    // LoadIconA returns a shared icon, which must not be destroyed.
    HICON icon = LoadIconA(Module(), look.name);
    ASSERT_TRUE(icon != NULL);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour;
    GetObjectA(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, kIconSize);
    EXPECT_EQ(colour.bmHeight, kIconSize);
    // GetIconInfo makes copies of both bitmaps, and the caller has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // Wipes the previous icon. Where the new one is transparent, the backdrop stays and GetPixel
    // returns it.
    FillRect(dc, &all, backdrop);
    DrawIconEx(dc, 0, 0, icon, kIconSize, kIconSize, 0, NULL, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, kGroundPoint.x, kGroundPoint.y), look.ground);
    EXPECT_EQ(GetPixel(dc, kSheetPoint.x, kSheetPoint.y), look.sheet);
    // The full red icon must be black here, the empty one red like its sheet at (7, 12).
    EXPECT_EQ(GetPixel(dc, kMarkPoint.x, kMarkPoint.y), look.marked ? kBlack : look.sheet);
  }
  DeleteObject(backdrop);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
}

}  // namespace
