// An in-memory file set with the POSIX calls host_files_native.cpp dispatches to when the
// memory set is chosen (native builds only). Files and folders live in one map keyed by
// their normalised path; an open handle keeps its file alive after an unlink or a rename,
// as a descriptor does.
//   MemoryOpen, MemoryRead, MemoryWrite, MemorySeek, MemoryTruncate, MemoryClose,
//   MemoryFileStat, MemoryStat, MemoryUnlink, MemoryRename, MemoryMakeDirectory,
//   MemoryRemoveDirectory, MemoryListDirectory, MemoryReadFile, MemoryChangeCount, MemoryClear
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

int MemoryOpen(const char* path, int flags);
ssize_t MemoryRead(int descriptor, void* buffer, size_t count);
ssize_t MemoryWrite(int descriptor, const void* buffer, size_t count);
off_t MemorySeek(int descriptor, off_t offset, int whence);
int MemoryTruncate(int descriptor, off_t length);
int MemoryClose(int descriptor);
int MemoryFileStat(int descriptor, struct stat* info);
int MemoryStat(const char* path, struct stat* info);
int MemoryUnlink(const char* path);
int MemoryRename(const char* from, const char* to);
int MemoryMakeDirectory(const char* path);
int MemoryRemoveDirectory(const char* path);
// The names in a folder, "." and ".." first, as readdir gives them; -1 and errno otherwise.
int MemoryListDirectory(const char* path, std::vector<std::string>* names);
// A whole file's bytes without a handle: false, with errno, as a failed open would be.
bool MemoryReadFile(const char* path, std::string* content);
// Grows with every change the calls above make: a file made, written, cut, moved or removed,
// a folder made or removed, the set emptied.
unsigned long long MemoryChangeCount();
void MemoryClear();
