// Creating a note window from its saved settings, and releasing a slot.
//   CreateNoteWindow, ReleaseNoteSlot, IsStartupAlarmSlot
#include <stdio.h>
#include <string.h>

#include "app/slots.h"
#include "notes/notes.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tray/tray.h"

static const int kSettingLength = 80;
static const int kDefaultNoteSize = 200;
static const LONG kDefaultFontHeight = 16;
static const LONG kDefaultFontWeight = FW_NORMAL;
static const int kEditorWidthInset = 1;    // the editor starts 1 px narrower than the window
static const int kEditorHeightInset = 11;  // and 11 px lower, until the first WM_SIZE
static const DWORD kNoteStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
static const DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL;

// One note-section read: true only for a non-empty value, as every note setting counts.
static bool ReadNoteSetting(const NoteSlot* slot, const char* key, char* value) {
  value[0] = '\0';
  return GetPrivateProfileStringA(slot->sectionName, key, "", value, kSettingLength,
                                  gSettingsFileName) != 0;
}

static void ReadNumber(const NoteSlot* slot, const char* key, LONG* field) {
  long value;
  if (ReadSettingNumber(slot->sectionName, key, &value)) {
    *field = static_cast<LONG>(value);
  }
}

static void ReadByte(const NoteSlot* slot, const char* key, BYTE* field) {
  long value;
  if (ReadSettingNumber(slot->sectionName, key, &value)) {
    *field = static_cast<BYTE>(value & 0xFF);
  }
}

static void ReadFontSettings(NoteSlot* slot) {
  LOGFONTA* font = &slot->logFont;
  ZeroMemory(font, sizeof(*font));
  font->lfHeight = kDefaultFontHeight;
  font->lfWeight = kDefaultFontWeight;
  font->lfCharSet = ANSI_CHARSET;
  ReadNumber(slot, "lfHeight", &font->lfHeight);
  ReadNumber(slot, "lfWidth", &font->lfWidth);
  ReadNumber(slot, "lfEscapement", &font->lfEscapement);
  ReadNumber(slot, "lfOrientation", &font->lfOrientation);
  ReadNumber(slot, "lfWeight", &font->lfWeight);
  ReadByte(slot, "lfItalic", &font->lfItalic);
  ReadByte(slot, "lfUnderline", &font->lfUnderline);
  ReadByte(slot, "lfStrikeOut", &font->lfStrikeOut);
  ReadByte(slot, "lfOutPrecision", &font->lfOutPrecision);
  ReadByte(slot, "lfClipPrecision", &font->lfClipPrecision);
  ReadByte(slot, "lfQuality", &font->lfQuality);
  ReadByte(slot, "lfPitchAndFamily", &font->lfPitchAndFamily);
  char face[kSettingLength];
  if (ReadNoteSetting(slot, "lfFaceName", face)) {
    // A face name longer than the field holds is cut to fit: the font mapper then picks
    // the nearest face, which is kinder than silently dropping the user's choice.
    strncpy(font->lfFaceName, face, LF_FACESIZE - 1);
    font->lfFaceName[LF_FACESIZE - 1] = '\0';
  }
}

static void SetUpMenus(NoteSlot* slot, int index) {
  slot->menu = LoadMenuA(gInstance, kSlotIdentities[index].menuName);
  slot->popupMenu = GetSubMenu(slot->menu, 0);
  SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_DEFAULT);
  SetMenuItemState(slot->popupMenu, IDM_TOPMOST, slot->topMost ? MFS_CHECKED : MFS_UNCHECKED);
  if (index == kMainSlot) {
    SetMenuItemState(slot->popupMenu, IDM_SHOW_STARTUP,
                     gShowStartup ? MFS_CHECKED : MFS_UNCHECKED);
    SetMenuItemState(slot->popupMenu, IDM_ONE_TRAY, gOneTray ? MFS_CHECKED : MFS_UNCHECKED);
    gOneTrayNext = gOneTray;
  }
}

static void ReadPageTitles(NoteSlot* slot) {
  for (int page = 0; page < kPageCount; ++page) {
    char key[kSettingLength];
    snprintf(key, sizeof(key), "Title%d", page);
    if (!ReadNoteSetting(slot, key, slot->pageTitles[page])) {
      snprintf(slot->pageTitles[page], kTextLength, "Page %d", page + 1);
    }
  }
}

struct NoteGeometry {
  int x, y, width, height;
};

// A saved size or position that would put the note off the screen falls back to the
// default, so a note can never come up where the user cannot reach it.
static NoteGeometry ReadGeometry(const NoteSlot* slot) {
  NoteGeometry g = {CW_USEDEFAULT, CW_USEDEFAULT, kDefaultNoteSize, kDefaultNoteSize};
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const char* section = slot->sectionName;
  long value;
  if (ReadSettingNumber(section, "SizeX", &value)) {
    g.width = static_cast<int>(value);
    if (g.width < 0 || g.width > screenWidth) {
      g.width = kDefaultNoteSize;
    }
  }
  if (ReadSettingNumber(section, "SizeY", &value)) {
    g.height = static_cast<int>(value);
    if (g.height < 0 || g.height > screenHeight) {
      g.height = kDefaultNoteSize;
    }
  }
  if (ReadSettingNumber(section, "PosX", &value)) {
    g.x = static_cast<int>(value);
    if (g.x < 0 || g.x > screenWidth - g.width) {
      g.x = g.y = CW_USEDEFAULT;
    }
  }
  if (ReadSettingNumber(section, "PosY", &value)) {
    g.y = static_cast<int>(value);
    if (g.y < 0 || g.y > screenHeight - g.height) {
      g.x = g.y = CW_USEDEFAULT;
    }
  }
  return g;
}

static void LoadStartPage(NoteSlot* slot) {
  const char* text = ReadStoredPageText(slot->sectionName, slot->currentPage);
  slot->isEmpty = IsBlankEditText(text) ? 1 : 0;
}

// The start-up alarm names the note and page to open; once start-up is over a note made
// by New opens at page 0, not at an alarm page a later scan may have moved on from.
bool IsStartupAlarmSlot(int index) {
  return !gStartupDone && gAlarmFound && gAlarmSlot == index;
}

void CreateNoteWindow(int index) {
  NoteSlot* slot = &gNoteSlots[index];
  const SlotIdentity& identity = kSlotIdentities[index];
  strncpy(slot->windowTitle, identity.windowTitle, kTextLength - 1);
  strncpy(slot->sectionName, identity.sectionName, kTextLength - 1);
  slot->isCreated = 1;
  slot->topMost = 1;
  slot->pageDialog = NULL;
  slot->chosenPage = -1;
  slot->isPreviewing = 0;
  slot->wasShown = 0;
  ReadByte(slot, "TopMost", &slot->topMost);
  if (index == kMainSlot) {
    ReadByte(slot, "ShowStartup", &gShowStartup);
    ReadByte(slot, "OneTray", &gOneTray);
  }
  ReadFontSettings(slot);
  slot->font = CreateFontIndirectA(&slot->logFont);
  SetUpMenus(slot, index);
  ReadPageTitles(slot);
  slot->currentPage = IsStartupAlarmSlot(index) ? gAlarmPage : 0;
  const NoteGeometry g = ReadGeometry(slot);
  LoadStartPage(slot);

  slot->window = CreateWindowExA(gToolWindow ? WS_EX_TOOLWINDOW : 0, identity.className,
                                 slot->windowTitle, kNoteStyle, g.x, g.y, g.width, g.height,
                                 NULL, NULL, gInstance, NULL);
  CreateWindowExA(0, "EDIT", gDisplayBuffer, kEditorStyle, 0, 0, g.width - kEditorWidthInset,
                  g.height - kEditorHeightInset, slot->window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDE_NOTE_EDITOR)), gInstance,
                  NULL);
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, WM_SETFONT,
                      reinterpret_cast<WPARAM>(slot->font), 0);
  ShowWindow(slot->window, SW_HIDE);

  if (!gOneTray || index == kMainSlot) {
    UpdateTrayIcon(slot->window, NIM_ADD, slot);
  }
  if ((gShowStartup || gStartupDone) &&
      (!slot->isEmpty || index != kMainSlot || IsStartupAlarmSlot(index))) {
    PostMessageA(slot->window, WM_COMMAND, IDM_OPEN, 0);
  }
}

void ReleaseNoteSlot(NoteSlot* slot) {
  if (!slot->isCreated) {
    return;
  }
  slot->isCreated = 0;
  ForgetWorkedInNote(slot);
  if (!gOneTray || SlotIndex(slot) == kMainSlot) {
    UpdateTrayIcon(slot->window, NIM_DELETE, slot);
  }
  DeleteObject(slot->font);
  DestroyMenu(slot->menu);
}
