// Assembly of the print text.
//   AssemblePrintText, ReleasePrintText
#include "print/print_text.h"

#include <stdio.h>
#include <string.h>

#include "store/store.h"

// Builds a print as one growing, NUL-terminated text: a ruled section header, then each non-blank
// page of the range under its ruled title. AssemblePrintText allocates the first block and pulls
// the pages one by one through the request's reader. The header and page steps each work out their
// full size, reserve it once, and then write with appends that check nothing. When memory runs out
// the block is released, so the caller gets the whole text or none.
static const char kHeaderRule = '=';
static const char kTitleRule = '-';
static const char kLineEnd[] = "\r\n";
static const char kTitleSuffix[] = " :\r\n";
static const char kPageEnd[] = "\r\n\r\n";
static const DWORD kLineEndLength = sizeof(kLineEnd) - 1;
static const DWORD kTitleSuffixLength = sizeof(kTitleSuffix) - 1;
static const DWORD kPageEndLength = sizeof(kPageEnd) - 1;
// The title's rule also runs under the " :" that follows it.
static const DWORD kTitleRuleExtra = 2;
static const DWORD kLargestSize = 0xFFFFFFFFu;

// Stops at `limit` even when no NUL was met, so a title is not read beyond its array.
static DWORD BoundedLength(const char* text, DWORD limit) {
  DWORD length = 0;
  if (text == NULL) {
    return 0;
  }
  while (length < limit && text[length] != '\0') {
    ++length;
  }
  return length;
}

static DWORD TextLength(const char* text) {
  return text == NULL ? 0 : static_cast<DWORD>(strlen(text));
}

// Makes room for `extra` more characters and the NUL, moving the text to a larger block when
// the current one is too small.
static bool Reserve(PrintText* out, DWORD extra) {
  // Subtracting avoids a sum that could wrap; `length` stays below `capacity`, so the right side
  // cannot drop under zero.
  if (extra > kLargestSize - 1 - out->length) {
    return false;
  }
  DWORD required = out->length + extra + 1;
  if (required <= out->capacity) {
    return true;
  }
  DWORD capacity = out->capacity;
  // Doubling keeps the copies few: from 32768, a need of 100000 gives 65536, then 131072. Above
  // half the DWORD range doubling would wrap, so the exact size is taken. The capacity must not be
  // 0 here, or the loop would not end.
  while (capacity < required) {
    capacity = capacity > kLargestSize / 2 ? required : capacity * 2;
  }
  HGLOBAL block = NULL;
  char* text = AllocateLockedBlock(capacity, &block);
  if (text == NULL) {
    return false;
  }
  // The old block goes only after its text and NUL are copied; when the allocation above fails,
  // `out` still holds it unchanged.
  memcpy(text, out->text, out->length + 1);
  ReleaseLockedBlock(&out->block);
  out->block = block;
  out->text = text;
  out->capacity = capacity;
  return true;
}

// Callers reserve first; these only write.
static void Append(PrintText* out, const char* text, DWORD length) {
  memcpy(out->text + out->length, text, length);
  out->length += length;
  out->text[out->length] = '\0';
}

static void AppendRepeated(PrintText* out, char c, DWORD count) {
  memset(out->text + out->length, c, count);
  out->length += count;
  out->text[out->length] = '\0';
}

// "Work" takes 14 bytes: the name, CR LF, "====" and two CR LF, which is 2 * 4 + 2 + 4.
static bool AppendHeader(PrintText* out, const char* sectionName) {
  DWORD nameLength = TextLength(sectionName);
  if (nameLength > (kLargestSize - 2 * kLineEndLength) / 2 ||
      !Reserve(out, 2 * nameLength + kLineEndLength + kPageEndLength)) {
    return false;
  }
  Append(out, sectionName, nameLength);
  Append(out, kLineEnd, kLineEndLength);
  AppendRepeated(out, kHeaderRule, nameLength);
  Append(out, kPageEnd, kPageEndLength);
  return true;
}

// Characters of a UTF-8 text: every byte but the continuation bytes starts one.
static DWORD Utf8Characters(const char* text, DWORD length) {
  DWORD count = 0;
  for (DWORD i = 0; i < length; ++i) {
    // An "é" stored as C3 A9 counts once: C3 masks to C0, while A9 masks to 80 and is skipped.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

// The title "Home" gives "Home :", a rule of six dashes, the text and an empty line; `fixed` is
// then 20, everything but the text.
static bool AppendPage(PrintText* out, const char* title, const char* text, bool isUtf8) {
  DWORD titleLength = BoundedLength(title, (isUtf8 ? kUtf8TitleSize : kTitleSize) - 1);
  DWORD ruleLength = isUtf8 ? Utf8Characters(title, titleLength) : titleLength;
  DWORD textLength = TextLength(text);
  DWORD fixed = titleLength + ruleLength + kTitleSuffixLength + kTitleRuleExtra +
                kLineEndLength + kPageEndLength;
  // One reservation covers the whole page, so a refusal comes before any of it is written.
  if (textLength > kLargestSize - fixed || !Reserve(out, fixed + textLength)) {
    return false;
  }
  Append(out, title, titleLength);
  Append(out, kTitleSuffix, kTitleSuffixLength);
  AppendRepeated(out, kTitleRule, ruleLength + kTitleRuleExtra);
  Append(out, kLineEnd, kLineEndLength);
  Append(out, text, textLength);
  Append(out, kPageEnd, kPageEndLength);
  return true;
}

// Keeps `page - 1` a valid index into the request's titles, whatever numbers the request holds.
static int ClampPage(int page) {
  if (page < 1) {
    return 1;
  }
  return page > kPageCount ? kPageCount : page;
}

void ReleasePrintText(PrintText* text) {
  ReleaseLockedBlock(&text->block);
  text->text = NULL;
  text->capacity = 0;
  text->length = 0;
}

PrintTextResult AssemblePrintText(const PrintRequest& request, PrintText* out) {
  // Overwrites the record without releasing it, so a text held from an earlier print must be given
  // back first.
  out->block = NULL;
  out->text = NULL;
  out->capacity = 0;
  out->length = 0;
  out->text = AllocateLockedBlock(kPrintBlockMinimum, &out->block);
  if (out->text == NULL) {
    return kPrintTextNoMemory;
  }
  out->capacity = kPrintBlockMinimum;
  // Reserve copies `length + 1` bytes when it moves the text, so the NUL must be there from the
  // start.
  out->text[0] = '\0';
  if (!AppendHeader(out, request.sectionName)) {
    ReleasePrintText(out);
    return kPrintTextNoMemory;
  }
  // A range typed backwards still means the pages between the two numbers.
  int first = ClampPage(request.firstPage);
  int last = ClampPage(request.lastPage);
  if (first > last) {
    int swap = first;
    first = last;
    last = swap;
  }
  for (int page = first; page <= last; ++page) {
    int index = page - 1;
    const char* text = request.readPage(index, request.context);
    // A blank page leaves neither title nor gap. If every page is blank, the result is the header
    // alone and still kPrintTextReady.
    if (text == NULL || IsBlankEditText(text)) {
      continue;
    }
    // Half a note on paper would pass for the whole of it: print all of it or nothing.
    if (!AppendPage(out, request.pageTitles[index], text, request.isUtf8)) {
      ReleasePrintText(out);
      return kPrintTextNoMemory;
    }
  }
  return kPrintTextReady;
}
