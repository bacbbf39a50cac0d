// Unicode text where the system has it.
//   HasWideWindows, ReadWindowWide, ConvertToWide, ReleaseWideText
#include "platform/wide_text.h"

// GetVersion's top bit: set on Windows 9x, whose Unicode window calls are stubs.
static const DWORD kNonNtVersionBit = 0x80000000u;

bool HasWideWindows() {
#ifdef _MSC_VER
#pragma warning(suppress : 4996)   // GetVersion tells the family apart, which is all it asks
#endif
  return (GetVersion() & kNonNtVersionBit) == 0;
}

// Empties the record before anything can fail, so a false return from here leaves it fit for
// ReleaseWideText. On success `units` is still 0: the caller fills the text, then sets the count
// and the closing NUL.
static bool HoldWideText(size_t units, WideText* out) {
  out->block = NULL;
  out->text = NULL;
  out->units = 0;
  // Keeps the byte count from wrapping: with a 32-bit size_t and 2-byte WCHAR the largest accepted
  // `units` is 0x7FFFFFFD, which asks for 0xFFFFFFFC bytes.
  if (units >= (static_cast<size_t>(-1) / sizeof(WCHAR)) - 1) {
    return false;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(WCHAR));
  WCHAR* text = block != NULL ? static_cast<WCHAR*>(GlobalLock(block)) : NULL;
  if (text == NULL) {
    if (block != NULL) {
      GlobalFree(block);
    }
    return false;
  }
  text[0] = 0;
  out->block = block;
  out->text = text;
  return true;
}

void ReleaseWideText(WideText* text) {
  if (text->block != NULL) {
    GlobalUnlock(text->block);
    GlobalFree(text->block);
  }
  text->block = NULL;
  text->text = NULL;
  text->units = 0;
}

bool ReadWindowWide(HWND window, WideText* out) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length < 0 || !HoldWideText(static_cast<size_t>(length), out)) {
    return false;
  }
  // The size passed counts the NUL, hence the extra one. The text may come back shorter than
  // announced, so `units` follows what was copied.
  const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                      reinterpret_cast<LPARAM>(out->text));
  out->units = copied < 0 ? 0 : static_cast<size_t>(copied);
  out->text[out->units] = 0;
  return true;
}

bool ConvertToWide(UINT codePage, const char* text, size_t length, WideText* out) {
  // Returns before `out` is touched, so a caller that releases the record whatever the result must
  // pass it in zeroed.
  if (length > 0x7FFFFFFF) {
    return false;
  }
  const int count = static_cast<int>(length);
  // The first call only measures. An empty text skips it, because MultiByteToWideChar rejects a
  // zero length.
  const int units = count == 0 ? 0 : MultiByteToWideChar(codePage, 0, text, count, NULL, 0);
  if (units < 0 || !HoldWideText(static_cast<size_t>(units), out)) {
    return false;
  }
  if (units > 0) {
    MultiByteToWideChar(codePage, 0, text, count, out->text, units);
  }
  out->units = static_cast<size_t>(units);
  out->text[out->units] = 0;
  return true;
}
