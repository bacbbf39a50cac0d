// Native stand-in for the KERNEL32 calls of the portable core: the _l* file family, movable
// global memory, the Windows directory, full path names, deleting, renaming and probing
// files, directories and the local time, on the host's files, and a disk of limited size
// for them. Private-profile functions: profile.cpp. Every fallible call first asks the fault
// injection (fault_injection.cpp).
//   _lopen, _lcreat, _lread, _lwrite, _llseek, _lclose, FlushFileHandle
//   GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree
//   GetWindowsDirectoryA, NativeSetWindowsDirectory, GetFullPathNameA
//   DeleteFileA, MoveFileExA, GetFileAttributesA, GetFileAttributesExA, CreateDirectoryA,
//   RemoveDirectoryA
// A failing file call leaves the Windows reason as the last error (GetLastError).
//   GetLocalTime, ToHostPath
//   CopyFileA, NativeFailFileCopiesAfter, GetDiskFreeSpaceExA, FindFirstFileA, FindNextFileA,
//   FindClose, NativeLimitDiskSpace, ReadHostFile, WriteHostFile
//   NativeResetFileCounts, NativeOpensOf, NativeRenamesOnto
#include "platform/kernel32.h"
#include "stand_in.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <new>
#include <string>
#include <vector>

// Carries out Windows file, global memory, directory, clock and file search calls with POSIX ones.
// Paths go through ToHostPath, and calls open to fault injection ask NativeCallFails, which also
// counts them. File data is written through LimitedWrite, which measures the files under the
// Windows directory against the limit from NativeLimitDiskSpace, so directory and limit must be
// set before the writes they are to affect. FailWithErrno turns host errors into Windows last
// errors. Memory blocks and searches are heap records, known by a magic number that is checked
// when a handle comes back and cleared before the record is freed.
static const UINT kLongIoError = (UINT)-1;
// The host's umask still takes bits away from this mode: under umask 022 a new file gets 0644.
static const mode_t kNewFileMode = 0666;
static const mode_t kNewDirectoryMode = 0777;
// Keeps the access bits of an _lopen mode, so that sharing flags passed in the same argument do
// not upset the comparisons with OF_WRITE and OF_READWRITE.
static const int kAccessModeMask = OF_READ | OF_WRITE | OF_READWRITE;

// The size must leave room for the NUL: a path of 5 characters needs 6 bytes. On false nothing has
// been written to `out`. Nothing but backslashes changes, so a drive letter stays in the name as
// an ordinary part of it.
bool ToHostPath(const char* path, char* out, size_t size) {
  if (path == nullptr || size == 0) {
    return false;
  }
  size_t length = strlen(path);
  if (length >= size) {
    return false;
  }
  // Runs up to and including `length`, so the NUL is copied with the text.
  for (size_t i = 0; i <= length; ++i) {
    out[i] = path[i] == '\\' ? '/' : path[i];
  }
  return true;
}

// ---- a disk of limited size ------------------------------------------------------------

static long long sDiskLimit = -1;   // no limit

// A negative value lifts the limit; 0 is a real limit, a disk with no blocks to give.
void NativeLimitDiskSpace(long long bytes) {
  sDiskLimit = bytes;
}

// The names in a folder as readdir gives them, "." and ".." included; -1 otherwise.
static int ListDirectory(const char* path, std::vector<std::string>* names) {
  // The names come in the host's order, unsorted, and a search hands them out in that order. When
  // the folder cannot be opened, `names` keeps what it held.
  DIR* folder = opendir(path);
  if (folder == nullptr) {
    return -1;
  }
  names->clear();
  struct dirent* entry;
  while ((entry = readdir(folder)) != nullptr) {
    names->push_back(entry->d_name);
  }
  closedir(folder);
  return 0;
}

// Rounds up to whole blocks. If a block were 512 bytes, a size of 1 would give 512, 512 would stay
// 512 and 513 would give 1024; an empty file takes none.
static long long InBlocks(long long size) {
  return (size + kNativeDiskBlock - 1) / kNativeDiskBlock * kNativeDiskBlock;
}

// The blocks the files under `folder` take, walked afresh: every file call may change them.
static long long BlocksUnder(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be read counts as empty instead of failing the sum.
  if (ListDirectory(folder.c_str(), &names) != 0) {
    return 0;
  }
  long long used = 0;
  for (const std::string& name : names) {
    if (name == "." || name == "..") {
      continue;
    }
    std::string path = folder + "/" + name;
    struct stat info;
    // With lstat a link counts by its own size and is not followed, so a link back to a parent
    // folder cannot make the walk endless. A name that vanished since the listing is skipped.
    if (lstat(path.c_str(), &info) != 0) {
      continue;
    }
    // A folder adds what its contents take and nothing for itself.
    used += S_ISDIR(info.st_mode) ? BlocksUnder(path) : InBlocks((long long)info.st_size);
  }
  return used;
}

// Meant for a limit that is set. When the Windows directory has no usable path, nothing counts as
// used and the whole limit is left. Files that already exceed the limit leave 0, not a negative
// figure.
static long long DiskLeft() {
  char windows[kHostPathSize];
  char host[kHostPathSize];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  long long used = length > 0 && length < sizeof windows && ToHostPath(windows, host, sizeof host)
                       ? BlocksUnder(host)
                       : 0;
  return used < sDiskLimit ? sDiskLimit - used : 0;
}

// How much of a write the limited disk takes: what still fits in the file's own last block
// and in the blocks left.
static size_t RoomForWrite(int descriptor, size_t count) {
  struct stat info;
  off_t at = lseek(descriptor, 0, SEEK_CUR);
  // A descriptor without a position, such as a pipe, is not held to the limit.
  if (at < 0 || fstat(descriptor, &info) != 0) {
    return count;
  }
  long long size = (long long)info.st_size;
  // The file's own blocks are already paid for, so they are added back and the current position is
  // taken off. With 512-byte blocks, a file of 100 bytes, the position at 100 and no blocks left,
  // room is 512 + 0 - 100 = 412. Overwriting earlier bytes therefore works on a full disk.
  long long room = InBlocks(size) + DiskLeft() - (long long)at;
  if (room <= 0) {
    return 0;
  }
  return (unsigned long long)room < count ? (size_t)room : count;
}

// write(), on a disk that may be full.
static ssize_t LimitedWrite(int descriptor, const void* buffer, size_t count) {
  // A limited write may come out short. The callers loop over the rest, and the next round,
  // finding no room, gets -1 with ENOSPC; what fitted stays in the file.
  if (sDiskLimit >= 0 && count > 0) {
    count = RoomForWrite(descriptor, count);
    if (count == 0) {
      errno = ENOSPC;
      return -1;
    }
  }
  return write(descriptor, buffer, count);
}

// The bytes left for files on the disk that holds `path`: under a limit what the files of
// the Windows directory leave of it, else the host's own figure.
static bool FreeSpace(const char* path, unsigned long long* bytes) {
  // Under a limit `path` plays no part and is not even checked to exist.
  if (sDiskLimit >= 0) {
    *bytes = (unsigned long long)DiskLeft();
    return true;
  }
  // f_bavail is the number of blocks open to unprivileged users, counted in units of f_frsize,
  // hence the product.
  struct statvfs disk;
  if (statvfs(path, &disk) != 0) {
    return false;
  }
  *bytes = (unsigned long long)disk.f_bavail * disk.f_frsize;
  return true;
}

// Appends to `content` without clearing it first. On a read error the result is false, but the
// bytes read up to then stay in `content`.
bool ReadHostFile(const char* path, std::string* content) {
  int descriptor = open(path, O_RDONLY | O_CLOEXEC, 0);
  if (descriptor < 0) {
    return false;
  }
  char chunk[4096];
  bool complete = true;
  for (;;) {
    ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      complete = got == 0;
      break;
    }
    content->append(chunk, (size_t)got);
  }
  close(descriptor);
  return complete;
}

// Empties an existing file before writing, so a failure leaves it cut short. The disk limit
// applies here, while the fault injection is not asked: these writes neither fail by it nor move
// its count.
bool WriteHostFile(const char* path, const std::string& content) {
  int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (descriptor < 0) {
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t put = LimitedWrite(descriptor, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      break;
    }
    done += (size_t)put;
  }
  // The close comes first in the test so that it happens even after a short write; its own failure
  // also makes the result false.
  return close(descriptor) == 0 && done == content.size();
}

// ---- files ----------------------------------------------------------------------------

// The Windows reason for the host's errno, as far as the store tells reasons apart.
static BOOL FailWithErrno() {
  // errno must still be that of the failed call, so call this before anything else that may change
  // it. Reasons without a case of their own, ENOSPC among them, become ERROR_GEN_FAILURE. The
  // FALSE lets BOOL functions return the call directly; those with another error value ignore it.
  switch (errno) {
    case ENOENT:
      SetLastError(ERROR_FILE_NOT_FOUND);
      break;
    case ENOTDIR:
      SetLastError(ERROR_PATH_NOT_FOUND);
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
      SetLastError(ERROR_ACCESS_DENIED);
      break;
    case EEXIST:
      SetLastError(ERROR_ALREADY_EXISTS);
      break;
    case ENAMETOOLONG:
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      break;
    default:
      SetLastError(ERROR_GEN_FAILURE);
      break;
  }
  return FALSE;
}

static BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

static bool IsDirectoryDescriptor(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens and renames that succeeded, by host path, since the last reset.
static std::map<std::string, long> sOpens;
// Keyed by the destination as the caller spelled it, with the slashes turned but nothing resolved:
// "dir\a.txt" and "dir/a.txt" share a count, "./dir/a.txt" has its own.
static std::map<std::string, long> sRenamesOnto;

void NativeResetFileCounts() {
  sOpens.clear();
  sRenamesOnto.clear();
}

// Looks up with find, so asking about a path adds no entry. A path never counted, or one too long,
// gives 0.
static long CountOf(const std::map<std::string, long>& counts, const char* path) {
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    return 0;
  }
  std::map<std::string, long>::const_iterator found = counts.find(hostPath);
  return found != counts.end() ? found->second : 0;
}

// Counts successful _lopen calls; _lcreat, CopyFileA and the host file helpers do not add to it.
long NativeOpensOf(const char* path) { return CountOf(sOpens, path); }
long NativeRenamesOnto(const char* path) { return CountOf(sRenamesOnto, path); }

// The handle is the POSIX descriptor itself, which is why the other _l* calls can pass it straight
// to the host. The fault injection is asked before the path is looked at, so a call with a bad
// path is counted too.
HFILE _lopen(LPCSTR path, int mode) {
  if (NativeCallFails(kNativeLopen)) {
    return HFILE_ERROR;
  }
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    FailWith(ERROR_FILENAME_EXCED_RANGE);
    return HFILE_ERROR;
  }
  int access = O_RDONLY;
  if ((mode & kAccessModeMask) == OF_WRITE) {
    access = O_WRONLY;
  } else if ((mode & kAccessModeMask) == OF_READWRITE) {
    access = O_RDWR;
  }
  int descriptor = open(hostPath, access | O_CLOEXEC);
  if (descriptor < 0) {
    FailWithErrno();
    return HFILE_ERROR;
  }
  // Windows refuses to open a directory as a file; POSIX allows reading its descriptor.
  if (IsDirectoryDescriptor(descriptor)) {
    close(descriptor);
    FailWith(ERROR_ACCESS_DENIED);
    return HFILE_ERROR;
  }
  // Comes after the directory check, so a refused folder is not counted as opened.
  ++sOpens[hostPath];
  return descriptor;
}

// Empties an existing file at once and opens it for both reading and writing. The attribute
// argument is ignored.
HFILE _lcreat(LPCSTR path, int) {
  if (NativeCallFails(kNativeLcreat)) {
    return HFILE_ERROR;
  }
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    FailWith(ERROR_FILENAME_EXCED_RANGE);
    return HFILE_ERROR;
  }
  int descriptor = open(hostPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (descriptor < 0) {
    FailWithErrno();
    return HFILE_ERROR;
  }
  return descriptor;
}

// Repeats short reads until `count` bytes are in or the file ends, so a smaller result means end
// of file. An error after some bytes gives kLongIoError, although the position has already moved
// past them.
UINT _lread(HFILE file, LPVOID buffer, UINT count) {
  if (NativeCallFails(kNativeLread)) {
    return kLongIoError;
  }
  char* target = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t got = read(file, target + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return kLongIoError;
    }
    if (got == 0) {
      break;
    }
    done += (UINT)got;
  }
  return done;
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT count) {
  if (NativeCallFails(kNativeLwrite)) {
    return kLongIoError;
  }
  // As on Windows, a write of zero bytes cuts the file at the current position.
  if (count == 0) {
    // ftruncate sets the size to the position exactly, so a position beyond the end lengthens the
    // file with zeros.
    off_t here = lseek(file, 0, SEEK_CUR);
    if (here < 0 || ftruncate(file, here) != 0) {
      return kLongIoError;
    }
    return 0;
  }
  // The result is the full count or kLongIoError, with nothing between. If 4 of 10 bytes fit on
  // the limited disk, the first round writes 4, the second fails, and the caller gets the error
  // with those 4 bytes in the file.
  UINT done = 0;
  while (done < count) {
    ssize_t put = LimitedWrite(file, buffer + done, count - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return kLongIoError;
    }
    done += (UINT)put;
  }
  return done;
}

// An origin other than FILE_CURRENT or FILE_END is taken as the start of the file.
LONG _llseek(HFILE file, LONG offset, int origin) {
  if (NativeCallFails(kNativeLlseek)) {
    return HFILE_ERROR;
  }
  int whence = SEEK_SET;
  if (origin == FILE_CURRENT) {
    whence = SEEK_CUR;
  } else if (origin == FILE_END) {
    whence = SEEK_END;
  }
  off_t position = lseek(file, offset, whence);
  // The result is a 32-bit LONG, so a position above 2147483647 is reported as an error, though
  // the descriptor has already moved there.
  if (position < 0 || position > (off_t)0x7FFFFFFF) {
    return HFILE_ERROR;
  }
  return (LONG)position;
}

BOOL FlushFileHandle(HFILE file) {
  if (NativeCallFails(kNativeFlushFile)) {
    return FALSE;
  }
  return fsync(file) == 0 ? TRUE : FALSE;
}

HFILE _lclose(HFILE file) {
  // A close that fails still gives the handle up, as a POSIX close does.
  bool fails = NativeCallFails(kNativeLclose);
  // close must stay the left operand: with `fails` tested first, an injected fault would skip the
  // close and leak the descriptor.
  return close(file) == 0 && !fails ? 0 : HFILE_ERROR;
}

BOOL DeleteFileA(LPCSTR path) {
  if (NativeCallFails(kNativeDeleteFile)) {
    return FALSE;
  }
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    return FailWith(ERROR_FILENAME_EXCED_RANGE);
  }
  struct stat info;
  // lstat judges a link by itself, so a link to a folder is removed as a link and the folder
  // stays. Real folders are refused here, before unlink.
  if (lstat(hostPath, &info) != 0) {
    return FailWithErrno();
  }
  if (S_ISDIR(info.st_mode)) {
    return FailWith(ERROR_ACCESS_DENIED);
  }
  return unlink(hostPath) == 0 ? TRUE : FailWithErrno();
}

// A rename is sure to outlast a crash only once the folder holding the name is synced too. "a"
// syncs ".", "/a" syncs "/", and "/d/a" syncs "/d". Failures are not reported, as the rename
// itself has already happened.
static void SyncDirectoryOf(const char* hostPath) {
  char directory[kHostPathSize];
  strcpy(directory, hostPath);
  char* slash = strrchr(directory, '/');
  if (slash == nullptr) {
    strcpy(directory, ".");
  } else if (slash == directory) {
    directory[1] = '\0';
  } else {
    *slash = '\0';
  }
  int descriptor = open(directory, O_RDONLY | O_CLOEXEC);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (NativeCallFails(kNativeMoveFile)) {
    return FALSE;
  }
  char hostFrom[kHostPathSize];
  char hostTo[kHostPathSize];
  if (!ToHostPath(from, hostFrom, sizeof hostFrom) || !ToHostPath(to, hostTo, sizeof hostTo)) {
    return FailWith(ERROR_FILENAME_EXCED_RANGE);
  }
  struct stat info;
  // Checked before the target, so a missing source is reported as such even when the target
  // exists.
  if (lstat(hostFrom, &info) != 0) {
    return FailWithErrno();
  }
  if (lstat(hostTo, &info) == 0) {
    // rename() would replace an existing file without asking; this check supplies the Windows
    // refusal when the caller did not pass MOVEFILE_REPLACE_EXISTING.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
      return FailWith(ERROR_ALREADY_EXISTS);
    }
    // An existing folder is never replaced, not even an empty one by another folder, which
    // rename() would allow.
    if (S_ISDIR(info.st_mode)) {
      return FailWith(ERROR_ACCESS_DENIED);
    }
  }
  if (rename(hostFrom, hostTo) != 0) {
    return FailWithErrno();
  }
  ++sRenamesOnto[hostTo];
  if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
    SyncDirectoryOf(hostTo);
  }
  return TRUE;
}

// Follows links, so a dangling link is reported as not found. Shares its fault injection kind with
// GetFileAttributesExA, and a call to either counts as one.
DWORD GetFileAttributesA(LPCSTR path) {
  if (NativeCallFails(kNativeGetFileAttributes)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  char hostPath[kHostPathSize];
  struct stat info;
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    FailWith(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (stat(hostPath, &info) != 0) {
    FailWithErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (NativeCallFails(kNativeGetFileAttributes)) {
    return FALSE;
  }
  char hostPath[kHostPathSize];
  struct stat info;
  if (level != GetFileExInfoStandard || information == nullptr) {
    return FailWith(ERROR_GEN_FAILURE);
  }
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    return FailWith(ERROR_FILENAME_EXCED_RANGE);
  }
  if (stat(hostPath, &info) != 0) {
    return FailWithErrno();
  }
  WIN32_FILE_ATTRIBUTE_DATA* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  // Members not set below read as zero.
  memset(data, 0, sizeof *data);
  bool isDirectory = S_ISDIR(info.st_mode);
  data->dwFileAttributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  unsigned long long size = isDirectory ? 0 : (unsigned long long)info.st_size;
  const int kHighShift = 32;
  // A size of 5368709120 bytes (5 GiB, 0x140000000) gives 1 in the high half and 0x40000000 in the
  // low one.
  data->nFileSizeHigh = (DWORD)(size >> kHighShift);
  data->nFileSizeLow = (DWORD)size;
  return TRUE;
}

// Makes the last folder of the path; its parents must exist. An existing folder gives FALSE.
BOOL CreateDirectoryA(LPCSTR path, void*) {
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    return FALSE;
  }
  return mkdir(hostPath, kNewDirectoryMode) == 0 ? TRUE : FALSE;
}

// The folder must be empty, as rmdir requires.
BOOL RemoveDirectoryA(LPCSTR path) {
  char hostPath[kHostPathSize];
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    return FALSE;
  }
  return rmdir(hostPath) == 0 ? TRUE : FALSE;
}

// ---- movable global memory ------------------------------------------------------------

// A movable block is a handle to this record; the data stays put, which a caller holding
// the lock may rely on and one that does not cannot tell apart.
struct NativeBlock {
  unsigned magic;
  // GlobalLock calls not yet matched by a GlobalUnlock.
  unsigned lockCount;
  SIZE_T size;
  char* data;
};
static const unsigned kBlockMagic = 0x4E6F7465u;

// Gives null for a null handle and for a record without the block magic, which the callers turn
// into their own failure value.
static NativeBlock* BlockOf(HGLOBAL handle) {
  NativeBlock* block = static_cast<NativeBlock*>(handle);
  if (block == nullptr || block->magic != kBlockMagic) {
    return nullptr;
  }
  return block;
}

// Makes two allocations, the record and its data, and GlobalFree must release both. Of the flags,
// GMEM_ZEROINIT alone has an effect.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (NativeCallFails(kNativeGlobalAlloc)) {
    return nullptr;
  }
  NativeBlock* block = static_cast<NativeBlock*>(malloc(sizeof(NativeBlock)));
  if (block == nullptr) {
    return nullptr;
  }
  // A zero-sized request still gets a block so that locking it yields a usable pointer.
  SIZE_T allocated = bytes == 0 ? 1 : bytes;
  block->data = static_cast<char*>((flags & GMEM_ZEROINIT) != 0 ? calloc(1, allocated)
                                                                 : malloc(allocated));
  if (block->data == nullptr) {
    // Without data the record is useless, and no handle to it leaves this function, so it is freed
    // here.
    free(block);
    return nullptr;
  }
  block->magic = kBlockMagic;
  block->lockCount = 0;
  block->size = bytes;
  return block;
}

// Locks nest and all return the same address, since the data does not move.
LPVOID GlobalLock(HGLOBAL handle) {
  NativeBlock* block = BlockOf(handle);
  if (block == nullptr) {
    return nullptr;
  }
  ++block->lockCount;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  NativeBlock* block = BlockOf(handle);
  if (block == nullptr || block->lockCount == 0) {
    return FALSE;
  }
  --block->lockCount;
  // TRUE means that locks remain: after two locks the first unlock gives TRUE and the second
  // FALSE. FALSE therefore also marks a normal last unlock, not just a bad handle or an unlocked
  // block.
  return block->lockCount != 0 ? TRUE : FALSE;
}

// Null means freed; a handle that is not a block comes back unchanged. The lock count is not
// consulted, so a locked block is freed as well and pointers from GlobalLock end with it.
HGLOBAL GlobalFree(HGLOBAL handle) {
  NativeBlock* block = BlockOf(handle);
  if (block == nullptr) {
    return handle;
  }
  block->magic = 0;
  free(block->data);
  free(block);
  return nullptr;
}

// Handles MEM_RESET alone, by which a caller declares the contents no longer needed. Filling the
// range with 0xCD makes a caller that still relies on the old bytes show it. Reserving or
// committing memory gives null.
LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD) {
  if (type != MEM_RESET || address == nullptr) {
    return nullptr;
  }
  memset(address, 0xCD, bytes);
  return address;
}

// ---- directories and names ------------------------------------------------------------

static char sWindowsDirectory[kHostPathSize];

// Null or a path too long clears the name, and the next use then chooses a directory afresh.
void NativeSetWindowsDirectory(const char* path) {
  if (path == nullptr || strlen(path) >= sizeof sWindowsDirectory) {
    sWindowsDirectory[0] = '\0';
    return;
  }
  strcpy(sWindowsDirectory, path);
}

// Takes the name set by the tests, else the environment variable, else the current directory, else
// ".". The choice is stored, so a later change of environment or current directory has no effect
// until the name is cleared.
static const char* WindowsDirectory() {
  if (sWindowsDirectory[0] == '\0') {
    const char* fromEnvironment = getenv("NOTERRA_WINDIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0' &&
        strlen(fromEnvironment) < sizeof sWindowsDirectory) {
      strcpy(sWindowsDirectory, fromEnvironment);
    } else if (getcwd(sWindowsDirectory, sizeof sWindowsDirectory) == nullptr) {
      strcpy(sWindowsDirectory, ".");
    }
  }
  return sWindowsDirectory;
}

// Both calls follow the Windows contract: the length without the NUL when it fits, else
// the size needed with the NUL and the buffer left alone.
static UINT CopyOutName(const char* name, LPSTR buffer, UINT size) {
  size_t length = strlen(name);
  // For "/win", a size of 5 copies the text and returns 4, while a size of 4 returns 5. Callers
  // can thus take a result below `size` as success.
  if (length + 1 > size) {
    return (UINT)(length + 1);
  }
  memcpy(buffer, name, length + 1);
  return (UINT)length;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return CopyOutName(WindowsDirectory(), buffer, size);
}

// Joins a relative name onto the current directory and folds "." and ".." segments.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  char hostName[kHostPathSize];
  if (!ToHostPath(name, hostName, sizeof hostName) || hostName[0] == '\0') {
    return 0;
  }
  // Room for the longest case: two texts of at most kHostPathSize - 1 characters, the slash
  // between them and the NUL make exactly twice kHostPathSize.
  char joined[2 * kHostPathSize];
  if (hostName[0] == '/') {
    strcpy(joined, hostName);
  } else {
    char current[kHostPathSize];
    if (getcwd(current, sizeof current) == nullptr) {
      return 0;
    }
    strcpy(joined, current);
    strcat(joined, "/");
    strcat(joined, hostName);
  }
  char folded[2 * kHostPathSize];
  size_t out = 0;
  const char* cursor = joined;
  // Works on the text alone: links are not resolved and the path need not exist. Runs of slashes
  // count as one.
  while (*cursor != '\0') {
    while (*cursor == '/') {
      ++cursor;
    }
    const char* segmentEnd = cursor;
    while (*segmentEnd != '\0' && *segmentEnd != '/') {
      ++segmentEnd;
    }
    size_t segmentLength = (size_t)(segmentEnd - cursor);
    if (segmentLength == 1 && cursor[0] == '.') {
      // stays in the same directory
    } else if (segmentLength == 2 && cursor[0] == '.' && cursor[1] == '.') {
      // Drops the last segment and then its slash: "/a/b" followed by ".." goes back from length 4
      // to 3, then to 2, leaving "/a". At the root `out` is 0 and ".." changes nothing.
      while (out > 0 && folded[out - 1] != '/') {
        --out;
      }
      if (out > 0) {
        --out;
      }
    } else if (segmentLength > 0) {
      folded[out++] = '/';
      memcpy(folded + out, cursor, segmentLength);
      out += segmentLength;
    }
    cursor = segmentEnd;
  }
  // Everything folded away, as in "/a/..", which leaves the root.
  if (out == 0) {
    folded[out++] = '/';
  }
  // A trailing separator in the name is kept, as Windows keeps it.
  size_t nameLength = strlen(hostName);
  // The second test keeps the root from becoming "//". The index is valid because an empty name
  // was turned away at the start.
  if (hostName[nameLength - 1] == '/' && folded[out - 1] != '/') {
    folded[out++] = '/';
  }
  folded[out] = '\0';
  UINT result = CopyOutName(folded, buffer, size);
  // The buffer holds the path only when the result is below `size`; otherwise `filePart` is left
  // as it was. A path ending in a slash has no file part and gives null.
  if (result < size && filePart != nullptr) {
    char* lastSlash = strrchr(buffer, '/');
    *filePart = (lastSlash != nullptr && lastSlash[1] != '\0') ? lastSlash + 1 : nullptr;
  }
  return result;
}

// ---- time -----------------------------------------------------------------------------

void GetLocalTime(SYSTEMTIME* result) {
  struct timeval now;
  // One reading supplies both the seconds and the milliseconds, so they belong to the same
  // instant.
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  struct tm local;
  localtime_r(&seconds, &local);
  const int kFirstYear = 1900;
  const int kMicrosecondsPerMillisecond = 1000;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give January 2024. The weekday needs no
  // shift, as both sides have Sunday as 0.
  result->wYear = (WORD)(local.tm_year + kFirstYear);
  result->wMonth = (WORD)(local.tm_mon + 1);
  result->wDayOfWeek = (WORD)local.tm_wday;
  result->wDay = (WORD)local.tm_mday;
  result->wHour = (WORD)local.tm_hour;
  result->wMinute = (WORD)local.tm_min;
  result->wSecond = (WORD)local.tm_sec;
  result->wMilliseconds = (WORD)(now.tv_usec / kMicrosecondsPerMillisecond);
}

// ---- copying and listing --------------------------------------------------------------

static int sCopiesAllowed = -1;
static const size_t kCopyChunkSize = 65536;

// Lets `allowed` copies through, after which copies fail halfway until this is called again; a
// negative value lifts the limit.
void NativeFailFileCopiesAfter(int allowed) {
  sCopiesAllowed = allowed;
}

// Copies up to `limit` bytes; false when reading or writing failed.
static bool CopyDescriptor(int from, int to, long long limit) {
  char chunk[kCopyChunkSize];
  while (limit > 0) {
    size_t wanted = (unsigned long long)limit < sizeof chunk ? (size_t)limit : sizeof chunk;
    ssize_t got = read(from, chunk, wanted);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    // The source ended before `limit`, as when it shrank after being measured; that still counts
    // as success.
    if (got == 0) {
      return true;
    }
    limit -= got;
    ssize_t done = 0;
    while (done < got) {
      ssize_t put = LimitedWrite(to, chunk + done, (size_t)(got - done));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        return false;
      }
      done += put;
    }
  }
  return true;
}

// As on Windows, a folder is neither copied nor copied over. As under Wine, a copy that
// fails on the way (a full disk) leaves what it had written at the destination: callers
// must remove it themselves.
BOOL CopyFileA(LPCSTR existing, LPCSTR copy, BOOL failIfExists) {
  char hostFrom[kHostPathSize];
  char hostTo[kHostPathSize];
  if (!ToHostPath(existing, hostFrom, sizeof hostFrom) ||
      !ToHostPath(copy, hostTo, sizeof hostTo)) {
    return FailWith(ERROR_FILENAME_EXCED_RANGE);
  }
  // Read before the count goes down, so with 1 allowed this copy succeeds and the next one fails.
  bool failsHalfway = sCopiesAllowed == 0;
  if (sCopiesAllowed > 0) {
    --sCopiesAllowed;
  }
  // An injected fault does not return here as in the other calls: the copy goes on and leaves half
  // a file for the caller to deal with.
  if (NativeCallFails(kNativeCopyFile)) {
    failsHalfway = true;
  }
  int from = open(hostFrom, O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    return FailWithErrno();
  }
  struct stat info;
  // stat follows links, so a link to a folder is refused as a destination too. The refusals come
  // before the destination is opened, as opening it empties it.
  if (IsDirectoryDescriptor(from) || (stat(hostTo, &info) == 0 && S_ISDIR(info.st_mode))) {
    close(from);
    return FailWith(ERROR_ACCESS_DENIED);
  }
  if (failIfExists && lstat(hostTo, &info) == 0) {
    close(from);
    return FailWith(ERROR_ALREADY_EXISTS);
  }
  long long limit = -1;
  if (fstat(from, &info) == 0) {
    // A failing copy of 7 bytes writes 3; one of a single byte leaves an empty file.
    // CopyDescriptor succeeds on that half, so `failsHalfway` has to be tested again for the
    // result.
    limit = failsHalfway ? (long long)info.st_size / 2 : (long long)info.st_size;
  }
  int to = open(hostTo, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (to < 0) {
    close(from);
    return FailWithErrno();
  }
  bool copied = limit >= 0 && CopyDescriptor(from, to, limit) && !failsHalfway;
  close(from);
  // A host may report a failed write only at close, so this result counts as well.
  if (close(to) != 0) {
    copied = false;
  }
  return copied ? TRUE : FailWith(ERROR_GEN_FAILURE);
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  if (NativeCallFails(kNativeGetDiskFreeSpace)) {
    return FALSE;
  }
  char hostFolder[kHostPathSize];
  if (!ToHostPath(folder, hostFolder, sizeof hostFolder)) {
    return FailWith(ERROR_FILENAME_EXCED_RANGE);
  }
  unsigned long long left = 0;
  if (!FreeSpace(hostFolder, &left)) {
    return FailWithErrno();
  }
  // Any of the three result pointers may be null.
  if (freeToCaller != nullptr) {
    freeToCaller->QuadPart = left;
  }
  if (totalFree != nullptr) {
    totalFree->QuadPart = left;
  }
  if (total != nullptr) {
    total->QuadPart = left;
  }
  return TRUE;
}

// A search is a handle to this record: the folder's names, read when the search began, and
// the last component to match.
struct NativeSearch {
  unsigned magic;
  std::vector<std::string> names;
  // Index of the next name to test; names before it are done with.
  size_t next;
  std::string folderPath;
  std::string pattern;
};
static const unsigned kSearchMagic = 0x46696E64u;

// '*' any run of characters, '?' any one; letters match without regard to case.
static bool MatchesPattern(const char* pattern, const char* name) {
  if (*pattern == '\0') {
    return *name == '\0';
  }
  if (*pattern == '*') {
    for (const char* rest = name;; ++rest) {
      if (MatchesPattern(pattern + 1, rest)) {
        return true;
      }
      if (*rest == '\0') {
        return false;
      }
    }
  }
  if (*name == '\0') {
    return false;
  }
  // tolower is defined for unsigned char values and EOF, so a negative char must be cast first.
  bool same = *pattern == '?' || tolower((unsigned char)*pattern) == tolower((unsigned char)*name);
  return same && MatchesPattern(pattern + 1, name + 1);
}

static BOOL NextMatch(NativeSearch* search, WIN32_FIND_DATAA* found) {
  while (search->next < search->names.size()) {
    // Moves on before testing, so a skipped name is not met again. Names that do not fit cFileName
    // with their NUL, and entries gone since the listing, are passed over.
    const std::string& name = search->names[search->next++];
    if (name.size() >= sizeof found->cFileName ||
        !MatchesPattern(search->pattern.c_str(), name.c_str())) {
      continue;
    }
    std::string entryPath = search->folderPath + "/" + name;
    struct stat info;
    if (entryPath.size() >= kHostPathSize || stat(entryPath.c_str(), &info) != 0) {
      continue;
    }
    found->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                    : FILE_ATTRIBUTE_NORMAL;
    strcpy(found->cFileName, name.c_str());
    return TRUE;
  }
  return FALSE;
}

static NativeSearch* SearchOf(HANDLE handle) {
  NativeSearch* search = static_cast<NativeSearch*>(handle);
  // INVALID_HANDLE_VALUE is not null but points to no record, so it must be ruled out before the
  // magic is read.
  if (search == nullptr || handle == INVALID_HANDLE_VALUE || search->magic != kSearchMagic) {
    return nullptr;
  }
  return search;
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
  char hostPattern[kHostPathSize];
  if (found == nullptr || !ToHostPath(pattern, hostPattern, sizeof hostPattern)) {
    return INVALID_HANDLE_VALUE;
  }
  char* slash = strrchr(hostPattern, '/');
  const char* last = slash != nullptr ? slash + 1 : hostPattern;
  if (last[0] == '\0' || strlen(last) >= MAX_PATH) {
    return INVALID_HANDLE_VALUE;
  }
  NativeSearch* search = new (std::nothrow) NativeSearch();
  if (search == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  search->pattern = last;
  if (slash == nullptr) {
    search->folderPath = ".";
  } else if (slash == hostPattern) {
    search->folderPath = "/";
  } else {
    *slash = '\0';
    search->folderPath = hostPattern;
  }
  search->next = 0;
  // Must be set before the failure path below, since FindClose refuses a record without it and
  // would leave it allocated.
  search->magic = kSearchMagic;
  if (ListDirectory(search->folderPath.c_str(), &search->names) != 0 ||
      !NextMatch(search, found)) {
    FindClose(search);
    return INVALID_HANDLE_VALUE;
  }
  return search;
}

// FALSE means either that no names are left or that the handle is bad. The search stays open in
// the first case and still needs FindClose.
BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found) {
  NativeSearch* search = SearchOf(handle);
  if (search == nullptr || found == nullptr) {
    return FALSE;
  }
  return NextMatch(search, found);
}

BOOL FindClose(HANDLE handle) {
  NativeSearch* search = SearchOf(handle);
  if (search == nullptr) {
    return FALSE;
  }
  search->magic = 0;
  delete search;
  return TRUE;
}
