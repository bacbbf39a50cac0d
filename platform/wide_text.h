// Unicode text where the system has it: whether windows can be Unicode ones, a window's text
// as UTF-16, and text between UTF-16, the ANSI code page and UTF-8.
//   HasWideWindows, ReadWindowWide, ConvertToWide, ReleaseWideText   (wide_text_win.cpp)
#pragma once
#include <windows.h>

// A UTF-16 text in a movable global block, locked, NUL-terminated; `units` without the NUL.
struct WideText {
  HGLOBAL block;
  WCHAR* text;
  size_t units;
};

// NT-family systems (and Wine) have Unicode windows; Windows 9x only stubs for them.
bool HasWideWindows();
// The window's whole text; false, and nothing held, when the memory cannot be had.
bool ReadWindowWide(HWND window, WideText* out);
// `length` bytes of `text` in `codePage` (CP_ACP, CP_UTF8) as UTF-16; false, and nothing
// held, when the memory cannot be had.
bool ConvertToWide(UINT codePage, const char* text, size_t length, WideText* out);
void ReleaseWideText(WideText* text);   // safe on a zeroed or already released record
