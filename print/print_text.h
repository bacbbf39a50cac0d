// The text a print puts on its sheet, assembled without any window: the header, then every
// non-blank page of the range under its title. Where a page's text comes from is the caller's
// business (the editor for the page the note shows, the store for the others).
//   AssemblePrintText, ReleasePrintText       the print text in a movable global block
#pragma once
#include "platform/kernel32.h"
#include "store/store.h"

const DWORD kPrintBlockMinimum = 32768;  // the block a print starts with; grown beyond on need

// Edit-form text of page `pageIndex` (0-based). The pointer need only stay valid until the
// next call; NULL reads as the empty text.
typedef const char* (*PrintPageReader)(int pageIndex, void* context);

// Titles and texts are in the ANSI code page, or in UTF-8 where `isUtf8`: a title's rule
// then counts its characters, not its bytes.
const DWORD kUtf8TitleSize = 4 * kTitleSize;   // a title of kTitleSize - 1 UTF-16 units
struct PrintRequest {
  const char* sectionName;
  const char* pageTitles[kPageCount];   // each at most kTitleSize bytes (kUtf8TitleSize in
                                        // UTF-8), NUL included
  bool isUtf8;
  int firstPage;                        // 1-based, as the print dialog returns them
  int lastPage;
  PrintPageReader readPage;
  void* context;
};

// The assembled text: NUL-terminated, CR LF line ends, held locked in `block`.
struct PrintText {
  HGLOBAL block;
  char* text;
  DWORD capacity;   // bytes in the block
  DWORD length;     // characters before the NUL
};

enum PrintTextResult { kPrintTextReady, kPrintTextNoMemory };

// Allocates at least kPrintBlockMinimum bytes and grows the block whenever the next piece
// would not fit, so the text is never cut and never written past its block. On
// kPrintTextNoMemory nothing is held (the caller prints nothing); on kPrintTextReady the
// caller owns the block and gives it back with ReleasePrintText.
PrintTextResult AssemblePrintText(const PrintRequest& request, PrintText* out);
void ReleasePrintText(PrintText* text);   // safe on a zeroed or already released record
