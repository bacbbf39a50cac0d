// FlushFileHandle: pushes what was written through an HFILE to the disk before a file that
// depends on it (a side file about to replace the old one) is trusted.
#include "platform/kernel32.h"

#ifdef _WIN32
BOOL FlushFileHandle(HFILE file) {
  // An HFILE from _lcreat/_lopen is the file's HANDLE value narrowed to 32 bits.
  return FlushFileBuffers(LongToHandle(file));
}
#else
#include "platform/host_files.h"

#include "platform/native_faults.h"

BOOL FlushFileHandle(HFILE file) {
  if (NativeCallFails(kNativeFlushFile)) {
    return FALSE;
  }
  return HostSync(file) == 0 ? TRUE : FALSE;
}
#endif
