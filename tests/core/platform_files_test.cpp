// The file, memory and directory calls of the store, as both builds see them: natively our
// stand-in, under Wine the real KERNEL32.
#include "store_fixture.h"

#include <algorithm>

namespace store_test {
namespace {

class PlatformFiles : public StoreFixture {};

TEST_F(PlatformFiles, FileFamilyReadsWritesSeeksAndTruncates) {
  std::string path = InWindows(stem_ + ".BIN");
  Track(path);
  // Opening for reading must not create the file, so this has to run before WriteBytes makes it.
  EXPECT_EQ(_lopen(path.c_str(), OF_READ), HFILE_ERROR);
  WriteBytes(path, "0123456789");
  HFILE file = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char bytes[8] = {0};
  EXPECT_EQ(_lread(file, bytes, 2), 2u);
  // Two bytes were read, so moving 3 on from there lands at 5. That leaves five bytes for the next
  // read, which asks for eight and reports the smaller count; a read at the end gives 0 rather
  // than an error.
  EXPECT_EQ(_llseek(file, 3, FILE_CURRENT), 5);
  EXPECT_EQ(_lread(file, bytes, 8), 5u);
  EXPECT_EQ(std::string(bytes, 5), "56789");
  EXPECT_EQ(_lread(file, bytes, 8), 0u);
  EXPECT_EQ(_llseek(file, 0, FILE_END), 10);
  EXPECT_EQ(_lclose(file), 0);

  // The file still holds ten bytes here, so a create that kept old contents would leave
  // "ab23456789".
  file = _lcreat(path.c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_lwrite(file, "ab", 2), 2u);
  EXPECT_TRUE(FlushFileHandle(file));
  _lclose(file);
  EXPECT_EQ(ReadBytes(path), "ab") << "_lcreat truncates";

  EXPECT_EQ(_lopen(windowsDirectory_.c_str(), OF_READ), HFILE_ERROR);
}

TEST_F(PlatformFiles, MoveReplacesOnlyWhenAsked) {
  std::string from = InWindows(stem_ + ".NEW");
  std::string to = InWindows(stem_ + ".OLD");
  Track(from);
  Track(to);
  WriteBytes(from, "new");
  WriteBytes(to, "old");
  // Flags of 0 make an existing target a failure, and both files stay as they were. That matters
  // because the next move needs the source again.
  EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(ReadBytes(to), "old");
  EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadBytes(to), "new");
  EXPECT_FALSE(Exists(from));
  EXPECT_TRUE(DeleteFileA(to.c_str()));
  // The second delete finds nothing and must report failure, unlike the first.
  EXPECT_FALSE(DeleteFileA(to.c_str()));
  EXPECT_EQ(GetFileAttributesA(to.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(GetFileAttributesA(windowsDirectory_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(PlatformFiles, NamesAndDirectories) {
  char small[4];
  // When the buffer is too small the call returns the size needed with the NUL counted, hence the
  // + 1. On success such calls return the length without it, as GetFullPathNameA does below.
  UINT needed = GetWindowsDirectoryA(small, sizeof small);
  EXPECT_EQ(needed, windowsDirectory_.size() + 1);
  char full[MAX_PATH];
  // The folding of "." and ".." works on the text of the path, so the folder "sub" need not exist.
  std::string messy = windowsDirectory_ + "\\sub\\..\\.\\NAME.INI";
  DWORD length = GetFullPathNameA(messy.c_str(), sizeof full, full, nullptr);
  std::string folded = full;
  EXPECT_EQ(length, folded.size());
  // Nine characters cover the separator and "NAME.INI". Either kind of separator is accepted
  // before the name.
  std::string tail = folded.substr(folded.size() - 9);
  EXPECT_TRUE(tail == "\\NAME.INI" || tail == "/NAME.INI") << folded;
  EXPECT_EQ(folded.find("sub"), std::string::npos) << folded;
}

TEST_F(PlatformFiles, MovableMemoryLocksToAUsablePointer) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
  ASSERT_NE(block, nullptr);
  char* data = static_cast<char*>(GlobalLock(block));
  ASSERT_NE(data, nullptr);
  memset(data, 'x', 100);
  // GlobalUnlock returns FALSE once the lock count reaches zero, so FALSE is the good result here.
  // GlobalFree likewise reports success with a null handle.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(PlatformFiles, LocalTimeIsADate) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // SYSTEMTIME holds the full year and counts months from 1, unlike struct tm, so the values need
  // no offset.
  EXPECT_GE(now.wYear, 2000);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_GE(now.wDay, 1);
  EXPECT_LE(now.wDay, 31);
}

#ifndef _WIN32
// The fault injection every failure-point test relies on: the counted call fails as the
// real call does, touches nothing, and only the calls it names fail.
TEST_F(PlatformFiles, InjectedFaultFailsTheNthCallOnceOrForGood) {
  std::string path = InWindows(stem_ + ".BIN");
  Track(path);
  WriteBytes(path, "abc");
  // nth picks one of the three calls below: 1 is the open, 2 the move, 3 the delete, and 0 fails
  // none. A persistent fault also fails the calls after it, so {2, true} stops both the move and
  // the delete.
  struct Case {
    long nth;
    bool persistent;
    bool openFails, moveFails, deleteFails;
  } cases[] = {
      {0, false, false, false, false}, {1, false, true, false, false},
      {2, false, false, true, false},  {2, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nth << (c.persistent ? " persistent" : ""));
    std::string moved = path + ".MOV";
    Track(moved);
    NativeFailCall(c.nth, c.persistent);
    HFILE file = _lopen(path.c_str(), OF_READ);
    BOOL movedOk = MoveFileExA(path.c_str(), moved.c_str(), 0);
    // The delete goes to wherever the file now is, so it fails only when a fault was injected, not
    // because the move succeeded.
    BOOL deletedOk = DeleteFileA(movedOk ? moved.c_str() : path.c_str());
    EXPECT_EQ(NativeCountedCalls(), 3);
    // The count and the name are taken before the injection is switched off. It has to be off
    // before _lclose and WriteBytes run, so that a persistent fault cannot reach the clean-up or
    // the next row's set-up.
    const char* failed = NativeFailedCallName();
    NativeFailCall(0, false);
    if (file != HFILE_ERROR) {
      _lclose(file);
    }
    EXPECT_EQ(file == HFILE_ERROR, c.openFails);
    EXPECT_EQ(!movedOk, c.moveFails);
    EXPECT_EQ(!deletedOk, c.deleteFails);
    // A persistent fault reports the first call it failed: for {2, true} that is MoveFileExA,
    // although DeleteFileA failed too.
    EXPECT_STREQ(failed, c.openFails ? "_lopen" : c.moveFails ? "MoveFileExA" : nullptr);
    // The original survives only when neither the move nor the delete took it away, which is the
    // {2, true} row.
    EXPECT_EQ(Exists(path), c.moveFails && c.deleteFails) << "a failed call touched nothing";
    WriteBytes(path, "abc");
  }
}
#endif

TEST_F(PlatformFiles, CopyKeepsOrReplacesTheCopyAsAsked) {
  std::string from = InWindows(stem_ + ".SRC");
  std::string to = InWindows(stem_ + ".CPY");
  std::string folder = InWindows(stem_ + ".DIR");
  Track(from);
  Track(to);
  // The explicit length of 11 keeps the embedded NUL and the five bytes after it; without it the
  // string would stop at "first", and a copy that stopped at a NUL would go unnoticed.
  WriteBytes(from, std::string("first\0bytes", 11));
  // The last argument means fail if the target exists. TRUE works here because there is no copy
  // yet, and must be refused once there is one.
  EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(ReadBytes(to), std::string("first\0bytes", 11));
  WriteBytes(from, "second");
  EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(ReadBytes(to), std::string("first\0bytes", 11));
  EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(ReadBytes(to), "second");
  EXPECT_EQ(ReadBytes(from), "second");

  // A folder is refused both as target and as source, even with replacing allowed.
  MakeFolder(folder);
  EXPECT_FALSE(CopyFileA(from.c_str(), folder.c_str(), FALSE));
  EXPECT_FALSE(CopyFileA(folder.c_str(), to.c_str(), FALSE));
  EXPECT_TRUE(DeleteFileA(from.c_str()));
  // A missing source must fail before the target is touched, so the older copy keeps "second".
  EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(ReadBytes(to), "second");
}

TEST_F(PlatformFiles, FindListsTheMatchesOfTheLastComponent) {
  std::string folder = InWindows(stem_ + ".LST");
  MakeFolder(folder);
  for (const char* name : {"A.TXT", "b.txt", "c.dat"}) {
    Track(folder + "\\" + name);
    WriteBytes(folder + "\\" + name, name);
  }
  MakeFolder(folder + "\\SUB");
  // Collects the matches of one pattern, marking folders with a trailing slash. The names are
  // sorted because the search order is not fixed; byte order puts "../" before "./" and capitals
  // before small letters.
  auto list = [&](const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    // A pattern with no match and a folder that does not exist both end here with an empty list,
    // and there is no search handle to close.
    if (search == INVALID_HANDLE_VALUE) {
      return names;
    }
    // FindFirstFileA has already filled in the first match, so it is recorded before FindNextFileA
    // is asked for another.
    do {
      bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      names.push_back(std::string(found.cFileName) + (isFolder ? "/" : ""));
    } while (FindNextFileA(search, &found));
    EXPECT_TRUE(FindClose(search));
    std::sort(names.begin(), names.end());
    return names;
  };
  typedef std::vector<std::string> Names;
  EXPECT_EQ(list("*"), Names({"../", "./", "A.TXT", "SUB/", "b.txt", "c.dat"}));
  // Matching ignores case while the names come back as they were written: "*.txt" finds "A.TXT"
  // and "s*" finds "SUB".
  EXPECT_EQ(list("*.txt"), Names({"A.TXT", "b.txt"}));
  EXPECT_EQ(list("?.DAT"), Names({"c.dat"}));
  EXPECT_EQ(list("s*"), Names({"SUB/"}));
  EXPECT_EQ(list("*.none"), Names());
  EXPECT_EQ(list("missing\\*"), Names());
}

}  // namespace
}  // namespace store_test
