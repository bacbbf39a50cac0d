// The host file system under the native KERNEL32 stand-in, in POSIX terms: the host's own
// files by default, or an in-memory file set for the fuzzers, where an execution that
// creates, renames and deletes files makes no system call at all (native builds only).
//   HostOpen, HostRead, HostWrite, HostSeek, HostTruncate, HostClose, HostSync, HostFileStat,
//   HostStat, HostLinkStat, HostUnlink, HostRename, HostMakeDirectory, HostRemoveDirectory,
//   HostListDirectory
//   HostReadFile, HostWriteFile, HostChangeCount, HostFreeSpace
//   NativeUseMemoryFiles, NativeClearMemoryFiles
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Each call takes and returns what its POSIX namesake does, errno included.
int HostOpen(const char* path, int flags, mode_t mode = 0);
ssize_t HostRead(int descriptor, void* buffer, size_t count);
ssize_t HostWrite(int descriptor, const void* buffer, size_t count);
off_t HostSeek(int descriptor, off_t offset, int whence);
int HostTruncate(int descriptor, off_t length);
int HostClose(int descriptor);
int HostSync(int descriptor);
int HostFileStat(int descriptor, struct stat* info);
int HostStat(const char* path, struct stat* info);
// lstat: the memory set holds no links, so there it is HostStat.
int HostLinkStat(const char* path, struct stat* info);
int HostUnlink(const char* path);
int HostRename(const char* from, const char* to);
int HostMakeDirectory(const char* path, mode_t mode);
int HostRemoveDirectory(const char* path);
// The names in a folder as readdir gives them, "." and ".." included; -1 and errno otherwise.
int HostListDirectory(const char* path, std::vector<std::string>* names);

// A whole file in and out, as the private-profile functions want it.
bool HostReadFile(const char* path, std::string* content);
bool HostWriteFile(const char* path, const std::string& content);
// The in-memory set counts its changes, so that a reader can tell at once that no file has
// changed since it last looked: true and *count, which grows with every change. The host's
// files keep no such count (others may change them): false.
bool HostChangeCount(unsigned long long* count);

// The bytes left for files on the disk that holds `path`: under a NativeLimitDiskSpace
// limit what the files of the Windows directory leave of it, else the host's own figure, or
// a figure that never runs out for the memory set. False, with errno, when not known.
bool HostFreeSpace(const char* path, unsigned long long* bytes);

// Switches every call above to an in-memory file set (true) or back to the host's files.
// Without a call, NOTERRA_MEMORY_FILES=1 in the environment chooses the memory set.
// There the Windows directory and the folders above it always exist.
void NativeUseMemoryFiles(bool on);
// Empties the in-memory set: no file, no folder, no open handle.
void NativeClearMemoryFiles();
