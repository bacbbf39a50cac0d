// What the stand-in's files share: fault injection, where every fallible call asks first
// whether it is to fail, so that tests can make each call of an operation fail in turn (the
// tests drive it through NativeFailCall and its companions, kernel32_native.h); host paths;
// and whole host files for the private-profile functions.
//   NativeCall, NativeCallFails, ToHostPath, kHostPathSize, ReadHostFile, WriteHostFile
#pragma once
#include <stddef.h>

#include <string>

enum NativeCall {
  kNativeLopen,
  kNativeLcreat,
  kNativeLread,
  kNativeLwrite,
  kNativeLlseek,
  kNativeLclose,
  kNativeFlushFile,
  kNativeDeleteFile,
  kNativeMoveFile,
  kNativeGetFileAttributes,
  kNativeGetProfileString,
  kNativeWriteProfileString,
  kNativeGetProfileSection,
  kNativeGlobalAlloc,
  kNativeGetDiskFreeSpace,
  kNativeCopyFile,
  kNativeCallCount
};

// Counts the call and tells whether it must fail. The caller then fails as the real call
// does on a disk or memory error, without touching anything; CopyFileA alone writes half
// its file first, as Wine's does when the disk fills.
bool NativeCallFails(NativeCall call);

const size_t kHostPathSize = 4096;
// Copies path into out with every "\" turned into "/". False when it does not fit.
bool ToHostPath(const char* path, char* out, size_t size);

// A whole host file in and out, as the private-profile functions want it; the write counts
// against a NativeLimitDiskSpace limit as every write does.
bool ReadHostFile(const char* hostPath, std::string* content);
bool WriteHostFile(const char* hostPath, const std::string& content);
