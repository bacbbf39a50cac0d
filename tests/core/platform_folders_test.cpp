// Folder and name contracts the store meets when a save fails or a damaged file is set
// aside: both file layers the core runs on (the native stand-in on the host's files, the
// real KERNEL32 under Wine) must give the same answers.
#include "store_fixture.h"

namespace store_test {
namespace {

class PlatformFolders : public StoreFixture {};

TEST_F(PlatformFolders, FoldersHoldFilesUntilEmptiedAndMoveWithThem) {
  std::string folder = InWindows(stem_ + "F");
  std::string moved = InWindows(stem_ + "G");
  std::string inside = folder + "\\X.DAT";
  std::string movedInside = moved + "\\X.DAT";
  std::string missingFolder = InWindows(stem_ + "M") + "\\X.DAT";

  EXPECT_EQ(_lcreat(missingFolder.c_str(), 0), HFILE_ERROR) << "no folder, no file";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(folder.c_str(), nullptr)) << "made twice";
  EXPECT_EQ(_lcreat(folder.c_str(), 0), HFILE_ERROR) << "a folder is not a file";
  WriteBytes(inside, "kept");
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str())) << "a folder with a file in it stays";
  EXPECT_FALSE(DeleteFileA(folder.c_str()));

  EXPECT_TRUE(MoveFileExA(folder.c_str(), moved.c_str(), 0));
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadBytes(movedInside), "kept") << "the file moves with its folder";
  EXPECT_EQ(_lcreat(inside.c_str(), 0), HFILE_ERROR)
      << "the old folder is gone, so nothing can be made in it";

  std::string loose = InWindows(stem_ + ".NEW");
  Track(loose);
  WriteBytes(loose, "loose");
  EXPECT_FALSE(MoveFileExA(loose.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "a file never replaces a folder";
  EXPECT_EQ(ReadBytes(loose), "loose");

  EXPECT_TRUE(DeleteFileA(movedInside.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(moved.c_str()));
  EXPECT_EQ(GetFileAttributesA(moved.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PlatformFolders, SpellingsOfOneNameReachOneFile) {
  std::string path = InWindows(stem_ + ".TXT");
  Track(path);
  WriteBytes(path, "abcdef");
  const std::string spellings[] = {
      windowsDirectory_ + "\\\\" + stem_ + ".TXT",
      windowsDirectory_ + "\\.\\" + stem_ + ".TXT",
  };
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(ReadBytes(spelling), "abcdef") << spelling;
  }

  // A write of no bytes cuts the file where the handle stands.
  HFILE file = _lopen(path.c_str(), OF_READWRITE);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 2, FILE_BEGIN), 2);
  EXPECT_EQ(_lwrite(file, "", 0), 0u);
  EXPECT_EQ(_llseek(file, 0, FILE_END), 2);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(ReadBytes(path), "ab");
}

}  // namespace
}  // namespace store_test
