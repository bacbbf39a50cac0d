// The host file calls of the native KERNEL32 stand-in, each sent to the host's own files or
// to the in-memory set (memory_files_native.cpp), and whole-file reads and writes on top.
//   HostOpen, HostRead, HostWrite, HostSeek, HostTruncate, HostClose, HostSync, HostFileStat,
//   HostStat, HostLinkStat, HostUnlink, HostRename, HostMakeDirectory, HostRemoveDirectory,
//   HostListDirectory
//   HostReadFile, HostWriteFile, HostChangeCount, NativeUseMemoryFiles, NativeClearMemoryFiles
#include "platform/host_files.h"

#include "platform/memory_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Routes file calls to POSIX or to the in-memory set, according to one process-wide choice that
// each wrapper looks up on entry through InMemory. The choice is settled by the first lookup, from
// the environment, unless NativeUseMemoryFiles has set it already. A descriptor carries no mark of
// the set that issued it, so a switch belongs at a point where none is open; otherwise its number
// would reach the wrong set. The whole-file helpers are built on the same wrappers and add the
// loops for short and interrupted transfers.
static const char kMemoryFilesVariable[] = "NOTERRA_MEMORY_FILES";

// The unchosen state is kept apart from the host state so that an explicit choice made before the
// first file call is not overridden by the environment.
enum FileSet { kFileSetUnchosen, kFileSetHost, kFileSetMemory };
static FileSet sFileSet = kFileSetUnchosen;

// Reads the environment once and keeps the answer, so changing the variable later has no effect.
// Just the exact text "1" selects memory: "true", "01" or an unset variable all give the host's
// files.
static bool InMemory() {
  if (sFileSet == kFileSetUnchosen) {
    const char* chosen = getenv(kMemoryFilesVariable);
    sFileSet = chosen != nullptr && strcmp(chosen, "1") == 0 ? kFileSetMemory : kFileSetHost;
  }
  return sFileSet == kFileSetMemory;
}

void NativeUseMemoryFiles(bool on) {
  sFileSet = on ? kFileSetMemory : kFileSetHost;
}

void NativeClearMemoryFiles() {
  MemoryClear();
}

// The mode matters to open when O_CREAT makes a new file; the in-memory set takes no permissions,
// so it is dropped there.
int HostOpen(const char* path, int flags, mode_t mode) {
  return InMemory() ? MemoryOpen(path, flags) : open(path, flags, mode);
}

ssize_t HostRead(int descriptor, void* buffer, size_t count) {
  return InMemory() ? MemoryRead(descriptor, buffer, count) : read(descriptor, buffer, count);
}

ssize_t HostWrite(int descriptor, const void* buffer, size_t count) {
  return InMemory() ? MemoryWrite(descriptor, buffer, count) : write(descriptor, buffer, count);
}

off_t HostSeek(int descriptor, off_t offset, int whence) {
  return InMemory() ? MemorySeek(descriptor, offset, whence) : lseek(descriptor, offset, whence);
}

int HostTruncate(int descriptor, off_t length) {
  return InMemory() ? MemoryTruncate(descriptor, length) : ftruncate(descriptor, length);
}

int HostClose(int descriptor) {
  return InMemory() ? MemoryClose(descriptor) : close(descriptor);
}

int HostSync(int descriptor) {
  if (InMemory()) {
    // Memory is as durable as it gets; only the handle is checked.
    struct stat info;
    return MemoryFileStat(descriptor, &info);
  }
  return fsync(descriptor);
}

int HostFileStat(int descriptor, struct stat* info) {
  return InMemory() ? MemoryFileStat(descriptor, info) : fstat(descriptor, info);
}

int HostStat(const char* path, struct stat* info) {
  return InMemory() ? MemoryStat(path, info) : stat(path, info);
}

int HostLinkStat(const char* path, struct stat* info) {
  return InMemory() ? MemoryStat(path, info) : lstat(path, info);
}

int HostUnlink(const char* path) {
  return InMemory() ? MemoryUnlink(path) : unlink(path);
}

int HostRename(const char* from, const char* to) {
  return InMemory() ? MemoryRename(from, to) : rename(from, to);
}

int HostMakeDirectory(const char* path, mode_t mode) {
  return InMemory() ? MemoryMakeDirectory(path) : mkdir(path, mode);
}

int HostRemoveDirectory(const char* path) {
  return InMemory() ? MemoryRemoveDirectory(path) : rmdir(path);
}

int HostListDirectory(const char* path, std::vector<std::string>* names) {
  if (InMemory()) {
    return MemoryListDirectory(path, names);
  }
  DIR* folder = opendir(path);
  if (folder == nullptr) {
    return -1;
  }
  // Cleared after the folder has opened, so a failed opendir leaves the caller's list as it was.
  names->clear();
  struct dirent* entry;
  while ((entry = readdir(folder)) != nullptr) {
    names->push_back(entry->d_name);
  }
  closedir(folder);
  return 0;
}

// On the host's files the bytes are appended to what the string already holds, so pass an empty
// one. False can come with part of the file in it, when a read fails midway.
bool HostReadFile(const char* path, std::string* content) {
  // The memory set hands the bytes over at once: the private-profile reads of a fuzzer take
  // a whole file on every call.
  if (InMemory()) {
    return MemoryReadFile(path, content);
  }
  int descriptor = HostOpen(path, O_RDONLY | O_CLOEXEC, 0);
  if (descriptor < 0) {
    return false;
  }
  char chunk[4096];
  bool complete = true;
  for (;;) {
    ssize_t got = HostRead(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero is the end of the file and means success; a negative count other than an interruption
    // means the content is incomplete.
    if (got <= 0) {
      complete = got == 0;
      break;
    }
    content->append(chunk, (size_t)got);
  }
  HostClose(descriptor);
  return complete;
}

// The file is truncated on opening, so a failure later on leaves it shorter than the content.
// Empty content skips the loop and succeeds with an empty file.
bool HostWriteFile(const char* path, const std::string& content) {
  const mode_t kNewFileMode = 0666;
  int descriptor = HostOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (descriptor < 0) {
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t put = HostWrite(descriptor, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      break;
    }
    done += (size_t)put;
  }
  // The close comes first in the condition so that the descriptor is given up even after a short
  // write, and because a host may report a delayed write error at that point.
  return HostClose(descriptor) == 0 && done == content.size();
}

bool HostChangeCount(unsigned long long* count) {
  if (!InMemory()) {
    return false;
  }
  *count = MemoryChangeCount();
  return true;
}
