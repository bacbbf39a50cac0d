// Host-side path helpers shared by the native KERNEL32 stand-in (native build only).
//   ToHostPath     a Windows-style path with "\" separators as a POSIX path
//   kHostPathSize  the buffer size the stand-in gives a host path
#pragma once
#include <stddef.h>

const size_t kHostPathSize = 4096;

// Copies path into out with every "\" turned into "/". False when it does not fit.
bool ToHostPath(const char* path, char* out, size_t size);
