// Which stand-in call fails: the Nth fallible call counted since the tests armed it
// (and, for a persistent fault, every later one), and the older per-call limits on
// GlobalAlloc and _lwrite; and the last error that failing calls leave, which every native
// backend shares.
//   NativeCallFails, NativeFailCall, NativeCountedCalls, NativeFailedCallName,
//   NativeFailGlobalAllocAfter, NativeFailFileWritesAfter, NativeFailDiskFreeSpaceAfter,
//   GetLastError, SetLastError
#include "kernel32_native.h"
#include "stand_in.h"

#include <atomic>

static const char* const kCallNames[kNativeCallCount] = {
    "_lopen",
    "_lcreat",
    "_lread",
    "_lwrite",
    "_llseek",
    "_lclose",
    "FlushFileHandle",
    "DeleteFileA",
    "MoveFileExA",
    "GetFileAttributesA",
    "GetPrivateProfileStringA",
    "WritePrivateProfileStringA",
    "GetPrivateProfileSectionA",
    "GlobalAlloc",
    "GetDiskFreeSpaceExA",
    "CopyFileA",
};

// A limit lets `allowed` more calls of its kind through and fails every one after them.
struct CallLimit {
  bool limited;
  int allowed;
};

// Counted from every thread: the idle save's worker makes its calls while the test's own
// thread may read the settings file.
static std::atomic<long> sCounted(0);
static long sFailAt = 0;   // 0: no call fails
static bool sPersistent = false;
static const char* sFailedName = nullptr;
static CallLimit sLimits[kNativeCallCount];
// Each thread has its own, as on Windows: a worker's failing call must not change the reason
// another thread reads.
static thread_local DWORD sLastError = 0;

DWORD GetLastError() {
  return sLastError;
}

void SetLastError(DWORD error) {
  sLastError = error;
}

static bool LimitReached(CallLimit* limit) {
  if (!limit->limited) {
    return false;
  }
  if (limit->allowed == 0) {
    return true;
  }
  --limit->allowed;
  return false;
}

bool NativeCallFails(NativeCall call) {
  const long counted = ++sCounted;
  bool fails = sFailAt > 0 && (counted == sFailAt || (sPersistent && counted > sFailAt));
  if (LimitReached(&sLimits[call])) {
    fails = true;
  }
  if (fails) {
    SetLastError(ERROR_GEN_FAILURE);
    if (sFailedName == nullptr) {
      sFailedName = kCallNames[call];
    }
  }
  return fails;
}

void NativeFailCall(long nth, bool persistent) {
  sCounted = 0;
  sFailAt = nth > 0 ? nth : 0;
  sPersistent = persistent;
  sFailedName = nullptr;
}

long NativeCountedCalls() {
  return sCounted;
}

const char* NativeFailedCallName() {
  return sFailedName;
}

static void SetLimit(NativeCall call, int allowed) {
  sLimits[call].limited = allowed >= 0;
  sLimits[call].allowed = allowed >= 0 ? allowed : 0;
}

void NativeFailGlobalAllocAfter(int allowed) {
  SetLimit(kNativeGlobalAlloc, allowed);
}

void NativeFailFileWritesAfter(int allowed) {
  SetLimit(kNativeLwrite, allowed);
}

void NativeFailDiskFreeSpaceAfter(int allowed) {
  SetLimit(kNativeGetDiskFreeSpace, allowed);
}
