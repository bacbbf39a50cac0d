// Fault injection shared by the native stand-ins (native build only): every fallible call
// asks first whether it is to fail, so that tests can make each call of an operation fail
// in turn. The tests drive it through NativeFailCall and its companions (kernel32.h).
//   NativeCall, NativeCallFails
#pragma once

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
