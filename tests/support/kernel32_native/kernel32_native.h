// The native stand-in for the KERNEL32 calls of the portable core, which the native tests,
// fuzzers and benches link in place of Windows: private-profile functions (profile.cpp), the
// _l* file family, movable global memory, the Windows directory, file replacement, copying
// and listing, and the local date (files.cpp), code pages (code_pages.cpp) and a worker
// thread (threads.cpp), each with the contract the program relies on from Windows; and the
// tests' hooks that make its calls fail (fault_injection.cpp).
// Included through platform/kernel32.h.
#pragma once
#include <stddef.h>
#include <stdint.h>

typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HGLOBAL;
typedef void* HANDLE;
typedef int HFILE;
typedef size_t SIZE_T;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0
#define OF_WRITE 1
#define OF_READWRITE 2
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define MOVEFILE_REPLACE_EXISTING 0x1
#define MOVEFILE_WRITE_THROUGH 0x8

typedef struct _SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME;

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attributes);
UINT _lread(HFILE file, LPVOID buffer, UINT count);
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
// Only MEM_RESET, on whole pages of memory the caller holds: their contents are no longer of
// interest. The stand-in scribbles over them, so that a test sees any text read back that
// was let go.
#define MEM_RESET 0x80000
#define PAGE_READWRITE 0x04
LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protection);

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
DWORD GetFileAttributesA(LPCSTR path);
// The attributes and the size together, for the daily copies; the times are not kept.
typedef struct _FILETIME {
  DWORD dwLowDateTime, dwHighDateTime;
} FILETIME;
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA;
typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard } GET_FILEEX_INFO_LEVELS;
BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information);
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80
// A failing file call leaves its reason here, as on Windows; the store tells a file that
// does not exist from one it cannot reach only by these two codes.
DWORD GetLastError();
void SetLastError(DWORD error);
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_GEN_FAILURE 31
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL RemoveDirectoryA(LPCSTR path);
void GetLocalTime(SYSTEMTIME* time);

// Copying and listing files, for the daily backups. FindFirstFileA takes a folder and a last
// component that may hold the wildcards * and ?, matched without regard to case; like
// Windows it reports the folder's "." and ".." entries too.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  char cFileName[MAX_PATH];
} WIN32_FIND_DATAA;
BOOL CopyFileA(LPCSTR existing, LPCSTR copy, BOOL failIfExists);
// The room left on the disk that holds `folder`, for the daily copies to leave the saves
// theirs. Only QuadPart is used.
typedef union _ULARGE_INTEGER {
  unsigned long long QuadPart;
} ULARGE_INTEGER;
BOOL GetDiskFreeSpaceExA(LPCSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

// A worker thread (threads.cpp), for the rewrite of the side file the idle save leaves off
// the program's thread: started at once, waited for until it ends, its handle then closed.
// No security, stack size or flags are taken.
#define WINAPI
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0
#define WAIT_FAILED 0xFFFFFFFFu
HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds);
BOOL CloseHandle(HANDLE thread);

// Code pages (code_pages.cpp): the ANSI code page is the Western one, 1252, and UTF-8 is
// known too. Characters outside the code page become its default character "?", or
// *defaultChar; *usedDefault tells whether one did. No flags are taken.
typedef uint16_t WCHAR;
#define CP_ACP 0
#define CP_UTF8 65001
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int units, LPSTR out,
                        int size, LPCSTR defaultChar, BOOL* usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, WCHAR* out,
                        int units);

// Native builds only: where the stand-in keeps its "Windows directory" (tests point it at
// a scratch folder). Defaults to $NOTERRA_WINDIR, else the current directory.
void NativeSetWindowsDirectory(const char* path);
// Native builds only: lets tests exhaust memory on demand. The next `allowed` GlobalAlloc
// calls succeed and every later one fails; a negative count turns the failure off.
void NativeFailGlobalAllocAfter(int allowed);
// Native builds only: the next `allowed` _lwrite calls succeed and every later one fails
// (a full disk); a negative count turns the failure off.
void NativeFailFileWritesAfter(int allowed);
// Native builds only: the next `allowed` GetDiskFreeSpaceExA calls succeed and every later
// one fails (a disk that does not tell its room); a negative count turns the failure off.
void NativeFailDiskFreeSpaceAfter(int allowed);
// Native builds only: fault injection. Every fallible call of the stand-in (the _l* file
// calls, FlushFileHandle, DeleteFileA, MoveFileExA, GetFileAttributesA and its Ex, CopyFileA,
// GetDiskFreeSpaceExA, the private-profile calls and GlobalAlloc) is counted from here on;
// the `nth` of them fails, and with `persistent` every later one too (a disk that went
// away). A call made to fail touches nothing, except that CopyFileA leaves half its file
// behind as Wine's does on a full disk, and leaves ERROR_GEN_FAILURE as the last error. An
// `nth` of 0 only counts.
void NativeFailCall(long nth, bool persistent);
// Calls counted since the last NativeFailCall: after a run with no failure, the number of
// points at which that run can fail.
long NativeCountedCalls();
// The first call made to fail since the last NativeFailCall, or nullptr when none was.
const char* NativeFailedCallName();
// Native builds only: the next `allowed` CopyFileA calls succeed and every later one fails
// halfway, leaving the first half of the file at the destination, as Wine's does when the
// disk fills; a negative count turns the failure off.
void NativeFailFileCopiesAfter(int allowed);
// Native builds only: a disk of `bytes` for the files under the Windows directory, counted in
// whole 4096-byte blocks, as a file system allocates them. A write that would pass it writes
// what fits and fails (a full disk); deleting, cutting or replacing a file gives its blocks
// back, and GetDiskFreeSpaceExA reports what is left. A negative size lifts the limit.
void NativeLimitDiskSpace(long long bytes);
// Native builds only: how often, since the last NativeResetFileCounts, _lopen opened `path`
// and MoveFileExA put a file in its place (successful calls only).
void NativeResetFileCounts();
long NativeOpensOf(const char* path);
long NativeRenamesOnto(const char* path);
const long long kNativeDiskBlock = 4096;
