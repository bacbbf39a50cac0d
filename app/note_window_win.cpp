// Creating a note window from its saved settings, and releasing a slot.
//   CreateNoteWindow, ReleaseNoteSlot
#include <string.h>

#include "app/app.h"
#include "app/note_place.h"
#include "notes/notes.h"
#include "platform/wide_text.h"
#include "reminders/date_tags.h"
#include "resources/ids.h"
#include "store/note_store.h"
#include "store/store.h"
#include "tray/tray.h"

// The strip of the client area that the editor leaves free on the right and at the foot, as
// every WM_SIZE sizes it (note_proc_win.cpp).
static const int kEditorInset = 1;
static const DWORD kNoteStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
static const DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL;
// The editor takes as much as one page of the store can be: its edit form (a line end is two
// characters there) with the slack the buffers keep free, within the largest page size the
// settings file is allowed, so a page that fits the editor is never cut on its way to the
// store or back.
static const WPARAM kEditorTextLimit = kMaximumPageSize - kPageSizeSlack - 1;

static void SetUpMenus(NoteSlot* slot, int index) {
  slot->menu = LoadMenuA(gInstance, kSlotIdentities[index].menuName);
  slot->popupMenu = GetSubMenu(slot->menu, 0);
  SetMenuItemState(slot->popupMenu, IDM_OPEN, MFS_DEFAULT);
  SetMenuItemState(slot->popupMenu, IDM_TOPMOST, slot->topMost ? MFS_CHECKED : MFS_UNCHECKED);
  if (index == kMainSlot) {
    SetMenuItemState(slot->popupMenu, IDM_SHOW_STARTUP,
                     gRunFlags.showStartup ? MFS_CHECKED : MFS_UNCHECKED);
    SetMenuItemState(slot->popupMenu, IDM_ONE_TRAY,
                     gRunFlags.oneTray ? MFS_CHECKED : MFS_UNCHECKED);
    gRunFlags.oneTrayNext = gRunFlags.oneTray;
  }
}

struct NoteGeometry {
  int x, y, width, height;
};

// The caption band's height for this run's frame: what the frame and caption add above the
// client area.
static int CaptionBandHeight() {
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kNoteStyle, FALSE, gRunFlags.toolWindow ? WS_EX_TOOLWINDOW : 0);
  return -frame.top;
}

// A note left partly past a screen edge comes back where it was; only one whose caption the
// user could no longer take hold of is moved, as little as that needs, onto the work area of
// the monitor nearest to it (not under a taskbar or panel).
static void KeepCaptionReachable(NoteGeometry* g) {
  // No screen reaches this far, and the note's edges cannot overflow from here.
  const int kFarAway = 1 << 24;
  g->x = g->x < -kFarAway ? -kFarAway : (g->x > kFarAway ? kFarAway : g->x);
  g->y = g->y < -kFarAway ? -kFarAway : (g->y > kFarAway ? kFarAway : g->y);
  RECT note = {g->x, g->y, g->x + g->width, g->y + g->height};
  MONITORINFO monitor;
  ZeroMemory(&monitor, sizeof(monitor));
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoA(MonitorFromRect(&note, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  ReachableNotePlace(monitor.rcWork, g->width, CaptionBandHeight(), &g->x, &g->y);
}

// A saved size larger than the screen, or negative, falls back to the default; a saved place
// is kept while the note's caption can be reached. Only the keys that were read are checked.
static NoteGeometry CheckedGeometry(const NoteSettings& settings) {
  NoteGeometry g = {settings.posX.value, settings.posY.value, settings.sizeX.value,
                    settings.sizeY.value};
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The default size is the reference screen's, as large to the eye on a finer screen; a
  // stored size stays as the user left it.
  if (!settings.sizeX.isRead || g.width < 0 || g.width > screenWidth) {
    g.width = ScaledPixels(kDefaultNoteSize);
  }
  if (!settings.sizeY.isRead || g.height < 0 || g.height > screenHeight) {
    g.height = ScaledPixels(kDefaultNoteSize);
  }
  if (g.x != CW_USEDEFAULT && g.y != CW_USEDEFAULT) {
    KeepCaptionReachable(&g);
  }
  return g;
}

// Everything the note is made from is read in one go: the read snapshot answers the keys
// from one read of the section. The start page stays in *startPage for the editor.
static NoteGeometry ReadNote(NoteSlot* slot, int index, int startPage, StoredPage* page) {
  BeginReadSnapshot(gSettingsFileName);
  NoteSettings settings;
  ReadNoteSettings(slot->sectionName, index == kMainSlot, &settings);
  slot->topMost = settings.topMost;
  if (index == kMainSlot) {
    gRunFlags.showStartup = settings.showStartup;
    gRunFlags.oneTray = settings.oneTray;
  }
  slot->logFont = settings.font;
  // The default font is as large to the eye on every screen; a stored one stays as stored.
  if (!settings.isFontHeightStored) {
    slot->logFont.lfHeight = ScaledPixels(slot->logFont.lfHeight);
  }
  ReadNoteTitles(slot);
  slot->currentPage = startPage;
  *page = ReadStoredPage(slot->sectionName, slot->currentPage);
  slot->isPageCut = page->isWhole ? 0 : 1;
  slot->isEmpty = page->isBlank ? 1 : 0;
  slot->isStoredPageBlank = slot->isEmpty;
  EndReadSnapshot();
  return CheckedGeometry(settings);
}

// The editor is a Unicode window where the system has them, so that every character typed
// reaches it; on Windows 9x, whose Unicode calls are stubs, it is an ANSI one.
static void CreateEditor(HWND note, int width, int height) {
  HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDE_NOTE_EDITOR));
  HWND editor =
      HasWideWindows()
          ? CreateWindowExW(0, L"EDIT", L"", kEditorStyle, 0, 0, width, height, note, id,
                            gInstance, NULL)
          : CreateWindowExA(0, "EDIT", "", kEditorStyle, 0, 0, width, height, note, id,
                            gInstance, NULL);
  TakeOverNoteEditor(editor);
}

void CreateNoteWindow(int index, const DueReminder& startupAlarm) {
  const bool carriesAlarm = startupAlarm.isDue && startupAlarm.slot == index;
  NoteSlot* slot = &gNoteSlots[index];
  const SlotIdentity& identity = kSlotIdentities[index];
  strncpy(slot->windowTitle, identity.windowTitle, kTitleSize - 1);
  strncpy(slot->sectionName, kNoteSections[index], kTitleSize - 1);
  slot->isCreated = 1;
  slot->pageDialog = NULL;
  slot->isPreviewing = 0;
  slot->isIdleSaveArmed = 0;
  slot->wasShown = 0;
  PrepareNoteClass(index);
  StoredPage startPage;
  const NoteGeometry g =
      ReadNote(slot, index, carriesAlarm ? startupAlarm.page : 0, &startPage);
  slot->font = CreateFontIndirectA(&slot->logFont);
  SetUpMenus(slot, index);

  slot->window = CreateWindowExA(gRunFlags.toolWindow ? WS_EX_TOOLWINDOW : 0, identity.className,
                                 slot->windowTitle, kNoteStyle, g.x, g.y, g.width, g.height,
                                 NULL, NULL, gInstance, NULL);
  // The editor starts empty and gets its page by WM_SETTEXT once its font, limit and size
  // are set: a creation text of 32,767 characters or more comes out cut, empty or with no
  // editor at all, and the next save would store that over the page. It is quicker, too:
  // the page is laid out once, in its own font and at the size the note's first WM_SIZE
  // gives it, which then finds nothing to lay out again (four million characters take Wine
  // seconds each time).
  RECT client = {0, 0, 0, 0};
  GetClientRect(slot->window, &client);
  CreateEditor(slot->window, client.right - kEditorInset, client.bottom - kEditorInset);
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, WM_SETFONT,
                      reinterpret_cast<WPARAM>(slot->font), 0);
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, EM_SETLIMITTEXT, kEditorTextLimit, 0);
  PutPageInEditor(slot->window, slot, startPage);
  ReleaseStoredPage(&startPage);
  // The page is as stored: only the user's own changes may start the idle save.
  SendDlgItemMessageA(slot->window, IDE_NOTE_EDITOR, EM_SETMODIFY, FALSE, 0);
  ShowWindow(slot->window, SW_HIDE);

  if (!gRunFlags.oneTray || index == kMainSlot) {
    AddTrayIconWhenIdle(slot->window, slot);
  }
  if ((gRunFlags.showStartup || gRunFlags.startupDone) &&
      (!slot->isEmpty || index != kMainSlot || carriesAlarm)) {
    PostMessageA(slot->window, WM_COMMAND, IDM_OPEN, 0);
  }
}

void ReleaseNoteSlot(NoteSlot* slot) {
  if (!slot->isCreated) {
    return;
  }
  ForgetWorkedInNote(slot);
  // The icon goes while the slot still owns its window: the tray finds an icon still waiting
  // to be added by the created slot it belongs to.
  if (!gRunFlags.oneTray || SlotIndex(slot) == kMainSlot) {
    UpdateTrayIcon(slot->window, NIM_DELETE, slot);
  }
  slot->isCreated = 0;
  DeleteObject(slot->font);
  DestroyMenu(slot->menu);
}
