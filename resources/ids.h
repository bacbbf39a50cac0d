// Resource and command ids, shared by noterra.rc and the code. Prefixes say what an id is:
// IDM_ command, IDE_ edit field, IDC_ combobox, IDB_ push button, IDG_ group box, IDI_ icon.
#pragma once

// ---- commands (WM_COMMAND low word) ---------------------------------------------------
#define IDM_SELECT_ALL        101   // Ctrl+A
#define IDM_CLOSE_KEY         102   // Esc
#define IDM_EXIT_ALT_F4       103   // Alt+F4
#define IDM_EXIT_ALT_X        104   // Alt+X
#define IDM_CLEAR             105   // Alt+D
#define IDM_SYSTEM_FONT       106   // Alt+F
#define IDM_SAVE              200   // F2
#define IDM_OPEN              201
#define IDM_ABOUT             202
#define IDM_HELP              203   // also F1
#define IDM_CLOSE             204
#define IDM_EXIT              205
#define IDM_NEW               206
#define IDM_PRINT             208
#define IDM_TOPMOST           220
#define IDM_CHOOSE_FONT       221
#define IDM_SHOW_STARTUP      222
#define IDM_ONE_TRAY          223
#define IDM_MEMORY            401
#define IDM_CAPTION_REPAINT   999
#define IDM_BACK_COLOUR       1001
#define IDM_TEXT_COLOUR       1002
#define IDM_DESTROY           3205

// ---- controls -------------------------------------------------------------------------
#define IDE_NOTE_EDITOR       100   // each note's editor
#define IDC_PAGE_LIST         101   // CHOOSEPAGE
#define IDE_PAGE_NAME         101   // PAGENAME
#define IDE_MEM_FREE_PHYS     101   // MEMORY
#define IDE_MEM_FREE_PAGE     102
#define IDE_MEM_TOTAL_PHYS    103
#define IDE_MEM_TOTAL_PAGE    104
#define IDB_MEM_USED          105
#define IDE_MEM_USED          106
#define IDE_MEM_PEAK          107
#define IDI_ABOUT_PICTURE     100   // ABOUT
#define IDG_ABOUT_EMAIL       101
#define IDE_HELP_TEXT         101   // HELP

// ---- messages, tray and timers --------------------------------------------------------
#define WM_TRAYNOTIFY         (WM_USER + 101)   // 1125
#define WM_PAGE_FULL_NOTICE   (WM_USER + 102)   // posted by EN_MAXTEXT: the box after the paste
#define WM_SAVE_PAGE          (WM_USER + 103)   // sent: store the current page; TRUE when stored
#define WM_KEEP_MINIMUM_SIZE  (WM_USER + 104)   // posted when a window manager sized a note too small
#define WM_IDLE_SAVE_DONE     (WM_USER + 105)   // posted by the idle save's worker: take its result
#define TRAY_ICON_ID          999
#define HOURLY_TIMER_ID       1
#define HOURLY_TIMER_PERIOD   3600000
// Per note window, restarted by every change the user makes in its editor: once typing has
// paused this long the page is saved, well inside the 2 seconds a kill may follow it.
#define IDLE_SAVE_TIMER_ID    2
#define IDLE_SAVE_DELAY       1500
#define MEMORY_TIMER_ID       1
#define MEMORY_TIMER_PERIOD   1000

// ---- resource names as the code loads them (matched without regard to case) ------------
#define RES_MENU_MAIN         "Popup"
#define RES_MENU_COLOURED     "Popup2"
#define RES_ACCELERATORS      "MyAccel"
#define RES_DLG_CHOOSE_PAGE   "ChoosePage"
#define RES_DLG_PAGE_NAME     "PageName"
#define RES_DLG_MEMORY        "Memory"
#define RES_DLG_ABOUT         "About"
#define RES_DLG_HELP          "Help"
#define RES_ICON_MAIN_FULL    "MyIcon"
#define RES_ICON_MAIN_EMPTY   "Vide"
#define RES_ICON_GREEN_FULL   "MyIconV"
#define RES_ICON_GREEN_EMPTY  "VideV"
#define RES_ICON_BLUE_FULL    "MyIconB"
#define RES_ICON_BLUE_EMPTY   "VideB"
#define RES_ICON_RED_FULL     "MyIconR"
#define RES_ICON_RED_EMPTY    "VideR"
#define RES_ICON_ABOUT        "AboutIcon"   // named by the ABOUT template
