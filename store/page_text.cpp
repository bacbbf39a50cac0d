// The two shared text buffers and the two forms of a page text.
//   gPageSize, gDisplayBuffer, gStoredBuffer, ResizeTextBuffers, FreeTextBuffers,
//   ReleaseIdleTextBuffers,
//   EnsureTextCapacity, EncodePageText, DecodePageText, StoredFormOf, IsBlankEditText,
//   IsBlankStoredText, PutPlainFormInDisplayBuffer, GrowTextBuffersFor, ReadWholeStoredText,
//   ReadStoredPageText, ReadGrowingText, AllocateLockedBlock, ReleaseLockedBlock
#include "store/store.h"

#include <stdint.h>
#include <string.h>

DWORD gPageSize = kDefaultPageSize;
char* gDisplayBuffer = nullptr;
char* gStoredBuffer = nullptr;

static HGLOBAL sDisplayBlock = nullptr;
static HGLOBAL sStoredBlock = nullptr;
// Size the two blocks really have; gPageSize may be set ahead of an allocation.
static DWORD sBufferSize = 0;

static const unsigned char kFirstPrintable = 0x20;
static const DWORD kLargestPageSize = 0xFFFFFFFFu;
// How much a read that filled the buffer makes them grow at least: its length is unknown.
static const unsigned long long kCutReadGrowth = 2;

void ReleaseLockedBlock(HGLOBAL* block) {
  if (*block != nullptr) {
    GlobalUnlock(*block);
    GlobalFree(*block);
    *block = nullptr;
  }
}

char* AllocateLockedBlock(DWORD size, HGLOBAL* block) {
  *block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (*block == nullptr) {
    return nullptr;
  }
  char* pointer = static_cast<char*>(GlobalLock(*block));
  if (pointer == nullptr) {
    GlobalFree(*block);
    *block = nullptr;
  }
  return pointer;
}

bool ResizeTextBuffers() {
  // The new pair is complete before the old one goes, so running out of memory leaves the
  // program with working buffers of the old size.
  HGLOBAL newDisplayBlock = nullptr;
  HGLOBAL newStoredBlock = nullptr;
  char* newDisplay = gPageSize == 0 ? nullptr : AllocateLockedBlock(gPageSize, &newDisplayBlock);
  char* newStored = newDisplay == nullptr ? nullptr
                                          : AllocateLockedBlock(gPageSize, &newStoredBlock);
  if (newStored == nullptr) {
    ReleaseLockedBlock(&newDisplayBlock);
    if (sBufferSize != 0) {
      gPageSize = sBufferSize;
    }
    return false;
  }
  FreeTextBuffers();
  newDisplay[0] = '\0';
  newStored[0] = '\0';
  sDisplayBlock = newDisplayBlock;
  sStoredBlock = newStoredBlock;
  gDisplayBuffer = newDisplay;
  gStoredBuffer = newStored;
  sBufferSize = gPageSize;
  return true;
}

// Blocks from this size on are the system's own mappings, under Wine and on Windows alike: a
// freed one goes back whole and a new one comes untouched. Smaller ones stay in the heap,
// resident, freed or not; their whole pages are let go in place instead.
static const DWORD kRenewedBufferSize = 512 * 1024;
static const uintptr_t kMemoryPageSize = 4096;

// The whole pages of a buffer after its first byte, which keeps the buffer an empty text.
static void DiscardBufferPages(char* buffer, DWORD size) {
  buffer[0] = '\0';
  const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
  const uintptr_t from = (start + 1 + kMemoryPageSize - 1) & ~(kMemoryPageSize - 1);
  const uintptr_t to = (start + size) & ~(kMemoryPageSize - 1);
  if (to > from) {
    VirtualAlloc(reinterpret_cast<LPVOID>(from), to - from, MEM_RESET, PAGE_READWRITE);
  }
}

void ReleaseIdleTextBuffers() {
  if (gDisplayBuffer == nullptr || gStoredBuffer == nullptr || gPageSize != sBufferSize) {
    return;
  }
  if (sBufferSize >= kRenewedBufferSize && ResizeTextBuffers()) {
    return;
  }
  DiscardBufferPages(gDisplayBuffer, sBufferSize);
  DiscardBufferPages(gStoredBuffer, sBufferSize);
}

void FreeTextBuffers() {
  ReleaseLockedBlock(&sDisplayBlock);
  ReleaseLockedBlock(&sStoredBlock);
  gDisplayBuffer = nullptr;
  gStoredBuffer = nullptr;
  sBufferSize = 0;
}

TextCapacity EnsureTextCapacity(const char* text) {
  size_t length = text == nullptr ? 0 : strlen(text);
  // A page size of 20 or less leaves no room at all rather than wrapping to a huge one.
  if (gPageSize > kPageSizeSlack && length < gPageSize - kPageSizeSlack) {
    return kTextFits;
  }
  if (gPageSize > kLargestPageSize - kPageSizeStep) {
    return kTextNoMemory;
  }
  DWORD previous = gPageSize;
  gPageSize += kPageSizeStep;
  if (!ResizeTextBuffers()) {
    gPageSize = previous;
    return kTextNoMemory;
  }
  return kTextGrown;
}

unsigned char StoredFormOf(unsigned char byte) {
  if (byte == '\r') {
    return kLineEndMark;
  }
  return byte < kFirstPrintable ? ' ' : byte;
}

void EncodePageText() {
  if (gDisplayBuffer == nullptr || sBufferSize == 0) {
    return;
  }
  unsigned char* text = reinterpret_cast<unsigned char*>(gDisplayBuffer);
  DWORD read = 0;
  DWORD write = 0;
  while (read < sBufferSize - 1 && text[read] != '\0') {
    unsigned char c = text[read++];
    // the CR before an LF already stands for the line end
    if (c != '\n') {
      text[write++] = StoredFormOf(c);
    }
  }
  text[write] = '\0';
}

// `count` CR LF pairs: the first is written and the rest copied from those before, doubling,
// so that a long run of line ends costs a few copies.
static void WriteLineEnds(char* to, DWORD count) {
  if (count == 0) {
    return;
  }
  to[0] = '\r';
  to[1] = '\n';
  DWORD done = 1;
  while (done < count) {
    DWORD piece = done < count - done ? done : count - done;
    memcpy(to + 2 * done, to, 2 * piece);
    done += piece;
  }
}

void DecodePageText() {
  if (gDisplayBuffer == nullptr || gStoredBuffer == nullptr || sBufferSize == 0) {
    return;
  }
  // The stored text ends at its NUL, or at the end of its buffer should it hold none.
  const char* stored = gStoredBuffer;
  const char* nul = static_cast<const char*>(memchr(stored, '\0', sBufferSize));
  const DWORD length = nul != nullptr ? static_cast<DWORD>(nul - stored) : sBufferSize;
  char* display = gDisplayBuffer;
  DWORD last = sBufferSize - 1;   // room for the NUL
  DWORD read = 0;
  DWORD write = 0;
  // Each mark doubles into CR LF; the bytes between marks go across as they are, a run at
  // a time. A text that still does not fit is cut at a whole character rather than written
  // past the buffer (start-up sizing makes this rare).
  while (read < length) {
    if (static_cast<unsigned char>(stored[read]) == kLineEndMark) {
      // A run of marks is measured at once where the text is terminated.
      DWORD marks = nul != nullptr ? static_cast<DWORD>(strspn(stored + read, kLineEndMarkSet))
                                   : 1;
      DWORD fit = (last - write) / 2;
      DWORD taken = marks < fit ? marks : fit;
      WriteLineEnds(display + write, taken);
      write += 2 * taken;
      read += taken;
      if (taken < marks) {
        break;
      }
      continue;
    }
    const char* mark =
        static_cast<const char*>(memchr(stored + read, kLineEndMark, length - read));
    DWORD runEnd = mark != nullptr ? static_cast<DWORD>(mark - stored) : length;
    DWORD run = runEnd - read;
    if (run > last - write) {
      memcpy(display + write, stored + read, last - write);
      write = last;
      break;
    }
    memcpy(display + write, stored + read, run);
    write += run;
    read = runEnd;
  }
  display[write] = '\0';
}

bool IsBlankEditText(const char* text) {
  if (text == nullptr) {
    return true;
  }
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\r' && *text != '\n') {
      return false;
    }
  }
  return true;
}

bool IsBlankStoredText(const char* text) {
  if (text == nullptr) {
    return true;
  }
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && (unsigned char)*text != kLineEndMark) {
      return false;
    }
  }
  return true;
}

// Grows gPageSize in whole steps to at least `size` and the buffers with it; false, with
// size and buffers as they were, when that much memory cannot be had.
static bool GrowTextBuffersTo(unsigned long long size) {
  if (size <= gPageSize) {
    return true;
  }
  unsigned long long steps = (size - gPageSize + kPageSizeStep - 1) / kPageSizeStep;
  unsigned long long grown = gPageSize + steps * kPageSizeStep;
  if (grown > kLargestPageSize) {
    return false;
  }
  DWORD previous = gPageSize;
  gPageSize = (DWORD)grown;
  if (!ResizeTextBuffers()) {
    gPageSize = previous;
    return false;
  }
  return true;
}

bool GrowTextBuffersFor(unsigned long long length) {
  return GrowTextBuffersTo(length + kPageSizeSlack + 1);
}

TextCapacity PutPlainFormInDisplayBuffer(const WCHAR* text, size_t units) {
  static const size_t kLongestConversion = 0x3FFFFFFF;
  if (gDisplayBuffer == nullptr || units > kLongestConversion) {
    return kTextNoMemory;
  }
  const int count = static_cast<int>(units);
  const int length =
      count == 0 ? 0 : WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (length < 0 || (count > 0 && length == 0) ||
      !GrowTextBuffersFor(static_cast<unsigned long long>(length))) {
    return kTextNoMemory;
  }
  if (length > 0 &&
      WideCharToMultiByte(CP_ACP, 0, text, count, gDisplayBuffer, length, nullptr, nullptr) !=
          length) {
    gDisplayBuffer[0] = '\0';
    return kTextNoMemory;
  }
  gDisplayBuffer[length] = '\0';
  return kTextFits;
}

TextCapacity ReadWholeStoredText(const char* section, const char* key) {
  for (;;) {
    if (gStoredBuffer == nullptr || gDisplayBuffer == nullptr || gPageSize == 0) {
      return kTextNoMemory;
    }
    if (!ReadProfileText(section, key, gStoredBuffer, gPageSize, gSettingsFileName)) {
      return kTextUnreadable;
    }
    // Each mark doubles into CR LF in the edit form.
    unsigned long long length = 0;
    unsigned long long marks = 0;
    for (const char* p = gStoredBuffer; *p != '\0'; ++p) {
      ++length;
      if ((unsigned char)*p == kLineEndMark) {
        ++marks;
      }
    }
    unsigned long long need = length + marks + kPageSizeSlack + 1;
    bool filled = length + 1 >= gPageSize;
    if (!filled && need <= gPageSize) {
      return kTextFits;
    }
    // A text that filled the buffer was cut to it and is longer than it shows: its length
    // is found by doubling rather than by one step a read.
    if (filled && need < kCutReadGrowth * gPageSize) {
      need = kCutReadGrowth * gPageSize;
    }
    if (!GrowTextBuffersTo(need)) {
      return kTextNoMemory;
    }
  }
}

const char* ReadStoredPageText(const char* section, int pageIndex, bool* isWhole) {
  if (isWhole != nullptr) {
    *isWhole = true;
  }
  if (gStoredBuffer == nullptr || gDisplayBuffer == nullptr) {
    return "";
  }
  if (ReadWholeStoredText(section, PageTextKey(pageIndex).text) != kTextFits &&
      isWhole != nullptr) {
    *isWhole = false;
  }
  DecodePageText();
  return gDisplayBuffer;
}

TextCapacity ReadGrowingText(TextBufferReader read, void* context) {
  for (;;) {
    if (gDisplayBuffer == nullptr) {
      return kTextNoMemory;
    }
    gDisplayBuffer[0] = '\0';
    read(gDisplayBuffer, gPageSize, context);
    TextCapacity capacity = EnsureTextCapacity(gDisplayBuffer);
    if (capacity != kTextGrown) {
      return capacity;
    }
  }
}
