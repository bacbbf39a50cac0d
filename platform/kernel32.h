// The few KERNEL32 calls the portable core makes: private-profile functions, the _l* file
// family, movable global memory, the Windows directory, file replacement, copying and
// listing, and the local date.
// On Windows this is <windows.h> itself; on other hosts the tests' stand-in supplies the same
// names with the same contracts, so the core's tests run against both.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
// The native build's stand-in, tests/support/kernel32_native, found on its include path as
// <windows.h> is on Windows.
#include <kernel32_native.h>
#endif

// _lcreat/_lopen give an HFILE; flushing it to disk needs the handle behind it.
BOOL FlushFileHandle(HFILE file);
