// Boxes and dialogs over the note that owns them (entry points in front_dialogs.h).
#include "platform/front_dialogs.h"

// Dialogs opened from dialogs: a chooser from a page list's loop, a notice over a chooser.
static const int kMaxNesting = 8;
// Owner chains are short (a notice over a chooser over a note); the bound only guards a loop.
static const int kMaxOwnerChain = 8;

static HHOOK gFrontHook;
static HWND gFrontOwners[kMaxNesting];
static int gFrontDepth;

static bool OwnedBy(HWND window, HWND owner) {
  HWND step = GetWindow(window, GW_OWNER);
  for (int i = 0; step != NULL && i < kMaxOwnerChain; ++i) {
    if (step == owner) {
      return true;
    }
    step = GetWindow(step, GW_OWNER);
  }
  return false;
}

static bool IsTopMost(HWND window) {
  return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

struct TopMostSearch {
  HWND except;
  bool found;
};

static BOOL CALLBACK FindShownTopMost(HWND window, LPARAM param) {
  TopMostSearch* search = reinterpret_cast<TopMostSearch*>(param);
  if (window != search->except && IsWindowVisible(window) && IsTopMost(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Any other window of ours on the always-on-top layer: a note there, whichever note it is.
static bool ShowsTopMostWindow(HWND except) {
  TopMostSearch search = {except, false};
  EnumThreadWindows(GetCurrentThreadId(), FindShownTopMost, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Above the owner, and on the always-on-top layer as soon as the owner or any other of our
// windows is there: a window manager keeps a window of the normal layer beneath every window
// of that layer, so a box of a plain note would come up under an always-on-top one.
static void PutOver(HWND window, HWND owner) {
  const bool topMost = IsTopMost(owner) || ShowsTopMostWindow(window);
  SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

static LRESULT CALLBACK FrontHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    for (int i = gFrontDepth - 1; i >= 0; --i) {
      if (i < kMaxNesting && OwnedBy(window, gFrontOwners[i])) {
        PutOver(window, gFrontOwners[i]);
        break;
      }
    }
  }
  return CallNextHookEx(gFrontHook, code, wParam, lParam);
}

void BeginDialogsInFront(HWND owner) {
  if (gFrontDepth == 0) {
    gFrontHook = SetWindowsHookExA(WH_CBT, FrontHook, NULL, GetCurrentThreadId());
  }
  if (gFrontDepth < kMaxNesting) {
    gFrontOwners[gFrontDepth] = owner;
  }
  ++gFrontDepth;
}

void EndDialogsInFront() {
  if (gFrontDepth == 0) {
    return;
  }
  --gFrontDepth;
  if (gFrontDepth == 0 && gFrontHook != NULL) {
    UnhookWindowsHookEx(gFrontHook);
    gFrontHook = NULL;
  }
}

int MessageBoxInFront(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  BeginDialogsInFront(owner);
  const int result = MessageBoxA(owner, text, caption, type);
  EndDialogsInFront();
  return result;
}

INT_PTR DialogBoxInFront(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure,
                         LPARAM parameter) {
  BeginDialogsInFront(owner);
  const INT_PTR result = DialogBoxParamA(instance, name, owner, procedure, parameter);
  EndDialogsInFront();
  return result;
}

INT_PTR DialogBoxInFrontW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure,
                          LPARAM parameter) {
  BeginDialogsInFront(owner);
  const INT_PTR result = DialogBoxParamW(instance, name, owner, procedure, parameter);
  EndDialogsInFront();
  return result;
}

struct OwnedSearch {
  HWND owner;
  HWND holding;   // the shown, enabled window that keeps the owner disabled
};

static BOOL CALLBACK RaiseOwned(HWND window, LPARAM param) {
  OwnedSearch* search = reinterpret_cast<OwnedSearch*>(param);
  if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
    PutOver(window, search->owner);
    if (IsWindowEnabled(window)) {
      search->holding = window;
    }
  }
  return TRUE;
}

void KeepOwnedWindowsInFront(HWND owner) {
  OwnedSearch search = {owner, NULL};
  EnumThreadWindows(GetCurrentThreadId(), RaiseOwned, reinterpret_cast<LPARAM>(&search));
  if (search.holding != NULL && !IsWindowEnabled(owner)) {
    SetForegroundWindow(search.holding);
  }
}

void ResetDialogsInFront() {
  if (gFrontHook != NULL) {
    UnhookWindowsHookEx(gFrontHook);
  }
  gFrontHook = NULL;
  ZeroMemory(gFrontOwners, sizeof(gFrontOwners));
  gFrontDepth = 0;
}
