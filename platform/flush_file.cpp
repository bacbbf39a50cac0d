// FlushFileHandle: pushes what was written through an HFILE to the disk before a file that
// depends on it (a side file about to replace the old one) is trusted. The native build
// takes the stand-in's (tests/support/kernel32_native/files.cpp).
#include "platform/kernel32.h"

#ifdef _WIN32
BOOL FlushFileHandle(HFILE file) {
  // An HFILE from _lcreat/_lopen is the file's HANDLE value narrowed to 32 bits.
  return FlushFileBuffers(LongToHandle(file));
}
#endif
