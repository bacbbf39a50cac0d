// The host file calls of the native KERNEL32 stand-in, each sent to the host's own files or
// to the in-memory set (memory_files_native.cpp), and whole-file reads and writes on top.
//   HostOpen, HostRead, HostWrite, HostSeek, HostTruncate, HostClose, HostSync, HostFileStat,
//   HostStat, HostLinkStat, HostUnlink, HostRename, HostMakeDirectory, HostRemoveDirectory,
//   HostListDirectory
//   HostReadFile, HostWriteFile, HostChangeCount, HostFreeSpace, NativeUseMemoryFiles,
//   NativeClearMemoryFiles, NativeLimitDiskSpace
#include "platform/host_files.h"

#include "platform/kernel32.h"
#include "platform/memory_files.h"
#include "platform/native_paths.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Sends the POSIX-like calls through one switch, InMemory(), so that callers need not know which
// file set is in use. A descriptor means something only to the set that opened it. An optional
// disk limit sits above both sets: HostWrite shortens or refuses a write by it, and HostFreeSpace
// reports from it. What is used is worked out by walking the Windows directory through these same
// calls. The whole-file functions loop over the basic ones, so a write cut short by the limit ends
// there as a failure.
static const char kMemoryFilesVariable[] = "NOTERRA_MEMORY_FILES";

enum FileSet { kFileSetUnchosen, kFileSetHost, kFileSetMemory };
static FileSet sFileSet = kFileSetUnchosen;

static bool InMemory() {
  if (sFileSet == kFileSetUnchosen) {
    const char* chosen = getenv(kMemoryFilesVariable);
    // Only the exact text "1" chooses memory; unset or "0" means the host. The answer is kept, so
    // a later change of the variable has no effect, and an earlier NativeUseMemoryFiles call keeps
    // it from being read at all.
    sFileSet = chosen != nullptr && strcmp(chosen, "1") == 0 ? kFileSetMemory : kFileSetHost;
  }
  return sFileSet == kFileSetMemory;
}

void NativeUseMemoryFiles(bool on) {
  // Takes effect from the next call on; descriptors still open in the other set are not carried
  // over, so close them first.
  sFileSet = on ? kFileSetMemory : kFileSetHost;
}

void NativeClearMemoryFiles() {
  MemoryClear();
}

int HostOpen(const char* path, int flags, mode_t mode) {
  return InMemory() ? MemoryOpen(path, flags) : open(path, flags, mode);
}

ssize_t HostRead(int descriptor, void* buffer, size_t count) {
  return InMemory() ? MemoryRead(descriptor, buffer, count) : read(descriptor, buffer, count);
}

// ---- a disk of limited size ------------------------------------------------------------

static long long sDiskLimit = -1;   // no limit

void NativeLimitDiskSpace(long long bytes) {
  // Any negative value lifts the limit; 0 is a full disk, where only the slack in blocks that
  // files already hold can be written.
  sDiskLimit = bytes;
}

static long long InBlocks(long long size) {
  // Rounds up to whole blocks: were a block 512 bytes, size 0 would give 0, 1 and 512 would give
  // 512, and 513 would give 1024.
  return (size + kNativeDiskBlock - 1) / kNativeDiskBlock * kNativeDiskBlock;
}

// The blocks the files under `folder` take, walked afresh: every file call may change them.
static long long BlocksUnder(const std::string& folder) {
  std::vector<std::string> names;
  if (HostListDirectory(folder.c_str(), &names) != 0) {
    return 0;
  }
  long long used = 0;
  for (const std::string& name : names) {
    // Following these two entries would make the recursion endless.
    if (name == "." || name == "..") {
      continue;
    }
    std::string path = folder + "/" + name;
    struct stat info;
    // A link is measured itself and not followed, so a link back to a parent folder cannot trap
    // the walk.
    if (HostLinkStat(path.c_str(), &info) != 0) {
      continue;
    }
    used += S_ISDIR(info.st_mode) ? BlocksUnder(path) : InBlocks((long long)info.st_size);
  }
  return used;
}

static long long DiskLeft() {
  char windows[kHostPathSize];
  char host[kHostPathSize];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  long long used = length > 0 && length < sizeof windows && ToHostPath(windows, host, sizeof host)
                       ? BlocksUnder(host)
                       : 0;
  // Files may already exceed a limit set after they were written; that counts as nothing left, not
  // as a negative figure.
  return used < sDiskLimit ? sDiskLimit - used : 0;
}

// How much of a write the limited disk takes: what still fits in the file's own last block
// and in the blocks left.
static size_t RoomForWrite(int descriptor, size_t count) {
  struct stat info;
  off_t at = HostSeek(descriptor, 0, SEEK_CUR);
  if (at < 0 || HostFileStat(descriptor, &info) != 0) {
    // The count passes unchanged, so the write itself meets the bad descriptor and sets its own
    // errno.
    return count;
  }
  long long size = (long long)info.st_size;
  // The file's own blocks are already counted as used, so rewriting them costs nothing. With
  // 512-byte blocks, size 700, position 700 and 512 bytes left, the room is 1024 + 512 - 700 =
  // 836.
  long long room = InBlocks(size) + DiskLeft() - (long long)at;
  if (room <= 0) {
    return 0;
  }
  return (unsigned long long)room < count ? (size_t)room : count;
}

ssize_t HostWrite(int descriptor, const void* buffer, size_t count) {
  // A write of zero bytes skips the limit, or it would be reported as ENOSPC on a full disk.
  if (sDiskLimit >= 0 && count > 0) {
    count = RoomForWrite(descriptor, count);
    if (count == 0) {
      errno = ENOSPC;
      return -1;
    }
  }
  return InMemory() ? MemoryWrite(descriptor, buffer, count) : write(descriptor, buffer, count);
}

bool HostFreeSpace(const char* path, unsigned long long* bytes) {
  if (sDiskLimit >= 0) {
    *bytes = (unsigned long long)DiskLeft();
    return true;
  }
  if (InMemory()) {
    const unsigned long long kEndless = 1ull << 40;
    *bytes = kEndless;
    return true;
  }
  struct statvfs disk;
  if (statvfs(path, &disk) != 0) {
    return false;
  }
  *bytes = (unsigned long long)disk.f_bavail * disk.f_frsize;
  return true;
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
    // Fails for a bad descriptor, as fsync would.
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
  names->clear();
  struct dirent* entry;
  while ((entry = readdir(folder)) != nullptr) {
    // The name is copied at once, since the next readdir may overwrite the entry.
    names->push_back(entry->d_name);
  }
  closedir(folder);
  return 0;
}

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
    if (got <= 0) {
      // Zero is the end of the file; a negative result is a read error, and the bytes gathered so
      // far stay in content.
      complete = got == 0;
      break;
    }
    content->append(chunk, (size_t)got);
  }
  HostClose(descriptor);
  return complete;
}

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
    // Stopping on zero as well keeps a write that makes no progress from looping forever.
    if (put <= 0) {
      break;
    }
    done += (size_t)put;
  }
  // The close comes first in the test so that it runs even after a short write; its own failure
  // counts too, since a delayed write error can surface there.
  return HostClose(descriptor) == 0 && done == content.size();
}

bool HostChangeCount(unsigned long long* count) {
  if (!InMemory()) {
    return false;
  }
  *count = MemoryChangeCount();
  return true;
}
