// The private-profile calls as the store relies on them. The same tests run natively
// against our stand-in and under Wine against the real KERNEL32, which keeps the two alike.
#include "store_fixture.h"

namespace store_test {
namespace {

// Helpers that go through the profile calls with the fixture's current settings name, so a test
// that changes the name redirects both Get and Put.
class Profile : public StoreFixture {
 protected:
  // The buffer starts full of '#', so the NUL that ends the result has to be written by the call.
  // The buffer is one byte longer than the size passed on. When count is given it receives the
  // number of characters copied, without the NUL.
  std::string Get(const char* section, const char* key, DWORD size = 128, DWORD* count = nullptr) {
    std::vector<char> buffer(size + 1, '#');
    DWORD copied = GetPrivateProfileStringA(section, key, "", buffer.data(), size,
                                            settingsName_.c_str());
    if (count != nullptr) {
      *count = copied;
    }
    return std::string(buffer.data());
  }
  // Null pointers are passed straight on: a null value removes the key, and a null key removes the
  // whole section.
  bool Put(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, settingsName_.c_str()) != FALSE;
  }
  // Reads the raw file instead of asking the profile calls, so leftovers that a lookup would miss
  // still show. Carriage returns are dropped to leave plain line feeds.
  std::string Lines() {
    std::string text = ReadBytes(settingsPath_);
    std::string lines;
    for (char c : text) {
      if (c != '\r') {
        lines += c;
      }
    }
    return lines;
  }
};

TEST_F(Profile, ReadingMatchesWithoutCaseAndTrimsBlanksAndQuotes) {
  // Blanks are placed around a key, around a value and inside the section brackets, and each must
  // be ignored. One pair of quotes is taken off a value, and the blanks inside the quotes stay.
  WriteSettings(
      "[Memora]\r\n"
      "  Title0 =  Groceries  \r\n"
      "Quoted=\"  padded  \"\r\n"
      "Empty=\r\n"
      "[  Memora Green  ]\r\n"
      "SizeX=250\r\n");
  // The last two rows guard the section boundary: Title0 exists but under another section, and
  // SizeX exists but the section asked for does not. An empty value and a missing key look the
  // same to the caller, both with a count of 0.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Memora", "Title0", "Groceries"},   {"MEMORA", "title0", "Groceries"},
      {"Memora", "Quoted", "  padded  "},  {"Memora", "Empty", ""},
      {"Memora", "Missing", ""},           {"memora green", "SIZEX", "250"},
      {"Memora Green", "Title0", ""},      {"Memora Blue", "SizeX", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
    DWORD count = 0;
    EXPECT_EQ(Get(c.section, c.key, 128, &count), c.value);
    EXPECT_EQ(count, strlen(c.value));
  }
}

// The size includes the NUL: nine digits need 10 bytes, 9 bytes give eight digits, and 1 byte
// leaves room for the NUL alone. The count is what was copied, not the full length of the value.
TEST_F(Profile, ReadingTruncatesToTheBuffer) {
  WriteSettings("[Memora]\r\nPageSize=123456789\r\n");
  struct Case {
    DWORD size;
    const char* value;
  } cases[] = {{16, "123456789"}, {10, "123456789"}, {9, "12345678"}, {2, "1"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    DWORD count = 0;
    EXPECT_EQ(Get("Memora", "PageSize", c.size, &count), c.value);
    EXPECT_EQ(count, strlen(c.value));
  }
}

TEST_F(Profile, WritingCreatesReplacesAndKeepsKeyOrder) {
  EXPECT_FALSE(Exists(settingsPath_));
  ASSERT_TRUE(Put("Memora", "PageSize", "2048"));
  EXPECT_TRUE(Exists(settingsPath_)) << "a bare name lands in the Windows directory";
  ASSERT_TRUE(Put("Memora", "TopMost", "1"));
  ASSERT_TRUE(Put("Memora Green", "Title0", "Green"));
  // Names match without case, so this replaces the first key instead of adding another. The key
  // list below still shows it first and spelt "PageSize".
  ASSERT_TRUE(Put("MEMORA", "pagesize", "3072"));
  // Another section was written in between, so this key has to be inserted at the end of the first
  // section rather than at the end of the file.
  ASSERT_TRUE(Put("Memora", "Title0", "Main"));
  EXPECT_EQ(Get("Memora", "PageSize"), "3072");
  EXPECT_EQ(Get("Memora", "Title0"), "Main");
  EXPECT_EQ(Get("Memora Green", "Title0"), "Green");
  // A null key asks for the names of the section's keys, each ended by a NUL: 9 + 8 + 7 bytes make
  // 24. The list contains NULs, so the string is built from the returned length.
  char keys[128];
  DWORD length = GetPrivateProfileStringA("Memora", nullptr, "", keys, sizeof keys,
                                          settingsName_.c_str());
  std::string list(keys, length);
  EXPECT_EQ(list, std::string("PageSize\0TopMost\0Title0\0", 24));
  // A list cut short ends its last name early and reports two less than the buffer size.
  for (DWORD size : {10u, 12u}) {
    SCOPED_TRACE(size);
    memset(keys, '#', sizeof keys);
    // With size 10 the call returns 8, the NUL stands at index 8, and index 10, the first byte
    // past the stated size, must keep its '#'.
    EXPECT_EQ(GetPrivateProfileStringA("Memora", nullptr, "", keys, size, settingsName_.c_str()),
              size - 2);
    EXPECT_EQ(keys[size - 2], '\0');
    EXPECT_EQ(keys[size], '#');
  }
}

TEST_F(Profile, NullValueRemovesTheKeyAndNullKeyTheSection) {
  WriteSettings(
      "[Memora]\r\nText1=one\r\nText2=two\r\n"
      "[Memora Green]\r\nTitle0=Green\r\nText0=g\r\n"
      "[Memora Red]\r\nTitle0=Red\r\n");
  // The key is given in another case than in the file, as is the section removed below; removal
  // must match as loosely as reading does.
  ASSERT_TRUE(Put("Memora", "TEXT1", nullptr));
  EXPECT_EQ(Get("Memora", "Text1"), "");
  EXPECT_EQ(Get("Memora", "Text2"), "two");
  ASSERT_TRUE(Put("memora green", nullptr, nullptr));
  EXPECT_EQ(Get("Memora Green", "Title0"), "");
  EXPECT_EQ(Get("Memora Red", "Title0"), "Red");
  // The word stood both in the section's header and in its Title0 value, so finding neither shows
  // that header and keys went together.
  EXPECT_EQ(Lines().find("Green"), std::string::npos) << Lines();
  // Removing what is not there succeeds and changes nothing.
  std::string before = ReadBytes(settingsPath_);
  EXPECT_TRUE(Put("Memora", "Nothing", nullptr));
  EXPECT_TRUE(Put("Memora Blue", nullptr, nullptr));
  EXPECT_EQ(ReadBytes(settingsPath_), before);
}

TEST_F(Profile, NameWithAFolderIsUsedAsAPath) {
  std::string folder = InWindows(stem_ + "PRF");
  MakeFolder(folder);
  const std::string name = stem_ + "O.INI";
  // From here Get and Put use a name with a folder in it. The file must appear in that folder, and
  // no file of the same bare name in the Windows directory.
  UseSettingsName(folder + "\\" + name);
  ASSERT_TRUE(Put("Memora", "TopMost", "0"));
  EXPECT_TRUE(Exists(folder + "\\" + name));
  EXPECT_FALSE(Exists(InWindows(name)));
  EXPECT_EQ(Get("Memora", "TopMost"), "0");
}

#ifndef _WIN32
// The stand-in keeps its parse of the settings file for as long as the file set reports no
// change; every change made behind its back, by any file call, is seen by the next read.
TEST_F(Profile, EveryChangeToTheFileIsSeenByTheNextRead) {
  // The header line takes 10 bytes and "Text0=" another 6, so the value starts at offset 16, where
  // one of the cases below writes over it.
  const std::string before = "[Memora]\r\nText0=aaaa\r\n";
  const std::string other = InWindows(stem_ + ".NEW");
  Track(other);
  // Each change gets the settings path and a second path, which only the move uses. The functions
  // return void because the ASSERT macros inside them need that; a failed one leaves the function,
  // not the loop.
  struct Case {
    const char* name;
    void (*change)(const std::string& path, const std::string& other);
    const char* value;
  } cases[] = {
      {"rewritten, same length",
       [](const std::string& path, const std::string&) {
         // The new text is as long as the old, so a check of the file size alone would miss the
         // change.
         WriteBytes(path, "[Memora]\r\nText0=bbbb\r\n");
       },
       "bbbb"},
      {"written over in place",
       [](const std::string& path, const std::string&) {
         HFILE file = _lopen(path.c_str(), OF_WRITE);
         ASSERT_NE(file, HFILE_ERROR);
         ASSERT_EQ(_llseek(file, 16, FILE_BEGIN), 16);
         // Only two of the four value bytes are replaced, so "aaaa" has to read back as "ccaa".
         ASSERT_EQ(_lwrite(file, "cc", 2), 2u);
         _lclose(file);
       },
       "ccaa"},
      {"emptied", [](const std::string& path, const std::string&) { WriteBytes(path, ""); },
       ""},
      {"deleted", [](const std::string& path, const std::string&) { DeleteFileA(path.c_str()); },
       ""},
      {"replaced by a move",
       [](const std::string& path, const std::string& from) {
         WriteBytes(from, "[Memora]\r\nText0=moved\r\n");
         ASSERT_TRUE(MoveFileExA(from.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
       },
       "moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(before);
    ASSERT_EQ(Get("Memora", "Text0"), "aaaa");
    c.change(settingsPath_, other);
    EXPECT_EQ(Get("Memora", "Text0"), c.value);
  }
}
#endif

}  // namespace
}  // namespace store_test
