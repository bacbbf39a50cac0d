// The text side file: its byte format, read precedence against the settings file, pair
// order, section removal, damaged files, the safe save and start-up recovery.
#include "store_fixture.h"

namespace store_test {
namespace {

class SideFile : public StoreFixture {};

TEST_F(SideFile, FirstWriteProducesTheThirtyFourByteFile) {
  ASSERT_TRUE(Write("Memora", "Text0", "Hi"));
  const char expected[] =
      "\x0D\0\0\0Memora_Text0\0"
      "\x03\0\0\0Hi\0"
      "\x06\0\0\0[End]\0";
  std::string bytes = ReadBytes(sidePath_);
  ASSERT_EQ(bytes.size(), 34u);
  EXPECT_EQ(bytes, std::string(expected, 34));
  EXPECT_FALSE(Exists(tempPath_));
  EXPECT_EQ(Read("Memora", "Text0"), "Hi");
}

TEST_F(SideFile, SettingsFileValueShadowsTheSideFileUntilTheFirstWrite) {
  WriteSide({{"Memora_Text2", "from side"}, {"Memora_Text3", "side three"}});
  WriteSettings("[Memora]\r\nText2=from settings\r\nText3=\r\nTitle2=Shopping\r\n");
  EXPECT_EQ(Read("Memora", "Text2"), "from settings");
  // An empty settings value counts as missing.
  EXPECT_EQ(Read("Memora", "Text3"), "side three");
  EXPECT_EQ(Read("Memora", "Text4"), "");

  ASSERT_TRUE(Write("Memora", "Text2", "new text"));
  EXPECT_EQ(Setting("Memora", "Text2"), "");
  EXPECT_EQ(Setting("Memora", "Title2"), "Shopping");
  EXPECT_EQ(Read("Memora", "Text2"), "new text");
}

TEST_F(SideFile, EmptyValueRemovesThePairAndTheSettingsLine) {
  WriteSide({{"Memora_Text1", "one"}, {"Memora_Text2", "two"}});
  WriteSettings("[Memora]\r\nText1=shadow\r\n");
  for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
    ASSERT_TRUE(Write("Memora", "Text1", empty));
    EXPECT_EQ(SidePairs(), Pairs({{"Memora_Text2", "two"}}));
    EXPECT_EQ(Read("Memora", "Text1"), "");
  }
}

TEST_F(SideFile, RewritingAKeyMovesItsPairToTheEnd) {
  WriteSide({{"Memora_Text1", "a"}, {"Memora_Text4", "b"}, {"Memora_Text7", "c"}});
  ASSERT_TRUE(Write("Memora", "Text4", "b2"));
  EXPECT_EQ(SidePairs(),
            Pairs({{"Memora_Text1", "a"}, {"Memora_Text7", "c"}, {"Memora_Text4", "b2"}}));
}

TEST_F(SideFile, SectionRemovalDropsOnlyThatSectionsPairs) {
  const Pairs all = {{"Memora_Text0", "main"},
                     {"Memora Green_Text0", "green0"},
                     {"Memora Blue_Text3", "blue"},
                     {"Memora Green_Text9", "green9"},
                     {"Memora Red_Text1", "red"}};
  struct Case {
    const char* section;
    const char* otherSection;   // whose settings stay
    const char* otherKey;
    Pairs kept;
  } cases[] = {
      {"Memora", "Memora Green", "Title0",
       {{"Memora Green_Text0", "green0"},
        {"Memora Blue_Text3", "blue"},
        {"Memora Green_Text9", "green9"},
        {"Memora Red_Text1", "red"}}},
      {"Memora Green", "Memora", "PageSize",
       {{"Memora_Text0", "main"}, {"Memora Blue_Text3", "blue"}, {"Memora Red_Text1", "red"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    WriteSide(all);
    WriteSettings("[Memora]\r\nPageSize=2048\r\n[Memora Green]\r\nTitle0=Green page\r\n");
    ASSERT_TRUE(Write(c.section, nullptr, nullptr));
    EXPECT_EQ(SidePairs(), c.kept);
    char keys[64];
    EXPECT_EQ(GetPrivateProfileStringA(c.section, nullptr, "", keys, sizeof keys,
                                       settingsName_.c_str()),
              0u);
    EXPECT_NE(Setting(c.otherSection, c.otherKey), "");
  }
}

TEST_F(SideFile, EndMarkerAsAValueIsAnOrdinaryText) {
  ASSERT_TRUE(Write("Memora", "Text3", "[End]"));
  ASSERT_TRUE(Write("Memora", "Text4", "after"));
  EXPECT_EQ(Read("Memora", "Text3"), "[End]");
  EXPECT_EQ(Read("Memora", "Text4"), "after");
  EXPECT_EQ(SidePairs(), Pairs({{"Memora_Text3", "[End]"}, {"Memora_Text4", "after"}}));
}

TEST_F(SideFile, KeysDifferingInCaseAreDifferentKeys) {
  ASSERT_TRUE(Write("Memora", "Text0", "upper"));
  ASSERT_TRUE(Write("Memora", "TEXT0", "shout"));
  ASSERT_TRUE(Write("memora", "Text0", "lower"));
  EXPECT_EQ(SidePairs(), Pairs({{"Memora_Text0", "upper"},
                                {"Memora_TEXT0", "shout"},
                                {"memora_Text0", "lower"}}));
  EXPECT_EQ(Read("Memora", "Text0"), "upper");
  EXPECT_EQ(Read("memora", "Text0"), "lower");
}

TEST_F(SideFile, SuffixReplacesTheLastThreeCharactersWithoutLookingForADot) {
  UseSettingsName("NOTES");
  ASSERT_TRUE(Write("Memora", "Text0", "dotless"));
  EXPECT_EQ(ReadBytes(InWindows("NODAT")), SideBytes({{"Memora_Text0", "dotless"}}));
  EXPECT_FALSE(Exists(InWindows("NO$$$")));
  EXPECT_EQ(Read("Memora", "Text0"), "dotless");
}

TEST_F(SideFile, SettingsNameWithAFolderKeepsTheSideFileBesideIt) {
  std::string folder = InWindows(stem_ + "DIR");
  MakeFolder(folder);
  UseSettingsName(folder + "\\NOTES.INI");
  ASSERT_TRUE(WritePrivateProfileStringA("Memora", "Text0", "in ini", settingsName_.c_str()));
  EXPECT_TRUE(Exists(settingsPath_));
  EXPECT_EQ(Read("Memora", "Text0"), "in ini");
  ASSERT_TRUE(Write("Memora", "Text0", "beside"));
  EXPECT_EQ(ReadBytes(folder + "\\NOTES.DAT"), SideBytes({{"Memora_Text0", "beside"}}));
  EXPECT_EQ(Read("Memora", "Text0"), "beside");
  EXPECT_FALSE(Exists(InWindows("NOTES.DAT")));
}

TEST_F(SideFile, PathsTooLongReadEmptyAndRefuseToWrite) {
  std::string longName = std::string(MAX_PATH, 'N') + ".INI";
  EXPECT_EQ(Read("Memora", "Text0"), "");
  std::vector<char> buffer(64, 'x');
  ReadProfileText("Memora", "Text0", buffer.data(), 64, longName.c_str());
  EXPECT_STREQ(buffer.data(), "");
  EXPECT_FALSE(WriteSideText("Memora", "Text0", "lost?", longName.c_str()));
  // A name too short to take the suffix would reach back into the folder's name.
  EXPECT_FALSE(WriteSideText("Memora", "Text0", "x", "AB"));
}

// Start-up refuses a settings name for which this says no, so it must agree with the
// writer at the edges: three characters are the least, and the path must stay below
// MAX_PATH with the Windows directory and its backslash in front.
TEST_F(SideFile, SettingsNamesTheStoreCanUseAreThoseItCanWriteFor) {
  const size_t longestBare = MAX_PATH - windowsDirectory_.size() - 2;
  struct Case {
    std::string name;
    bool usable;
  } cases[] = {
      {"", false},
      {"AB", false},
      {stem_.substr(0, 3), true},
      {settingsName_, true},
      {stem_ + std::string(longestBare - stem_.size(), 'N'), true},
      {stem_ + std::string(longestBare - stem_.size() + 1, 'N'), false},
      {InWindows("AB"), false},
      {InWindows(stem_ + ".INI"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CanStoreTexts(c.name.c_str()), c.usable);
    bool written = WriteSideText("Memora", "Text0", "x", c.name.c_str());
    EXPECT_EQ(written, c.usable);
    if (written) {
      std::string path = c.name.find('\\') == std::string::npos ? InWindows(c.name) : c.name;
      std::string side = path.substr(0, path.size() - 3) + "DAT";
      EXPECT_TRUE(DeleteFileA(side.c_str())) << side;
      DeleteFileA(path.c_str());
    }
  }
}

// A settings name whose side file, temporary file or a set-aside copy of a damaged side
// file is the settings file itself, in any case: every save would write over the settings
// or the settings writes over the pages. So is a name no file may have. Their neighbours,
// one letter off, are usable.
TEST_F(SideFile, SettingsNamesThatAreTheirOwnStoreFilesAreRefused) {
  struct Case {
    std::string name;
    bool usable;
  } cases[] = {
      {"X.DAT", false},
      {"x.dat", false},
      {"notes.Dat", false},
      {"MEMORA.DAT", false},
      {"X.$$$", false},
      {"X.BAD", false},
      {"x.bad", false},
      {"X.BA1", false},
      {"X.BA3", false},
      {"X.BA9", false},
      {"XDAT", false},
      {InWindows("X.DAT"), false},
      {InWindows("x.$$$"), false},
      {"\"X.INI", false},
      {"X\".INI", false},
      {"X|Y.INI", false},
      {"X*.INI", false},
      {"X?.INI", false},
      {"X<.INI", false},
      {"X>.INI", false},
      {"X\t.INI", false},
      {"X.DA", true},
      {"X.DATA", true},
      {"X.BA", true},
      {"X.BAE", true},
      {"X.BA0", true},
      {"X.$$", true},
      {"My notes.ini", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CanStoreTexts(c.name.c_str()), c.usable);
  }
}

TEST_F(SideFile, ValueLongerThanTheBufferIsCutAndTerminated) {
  WriteSide({{"Memora_Text0", "0123456789abcdef"}});
  EXPECT_EQ(Read("Memora", "Text0", 8), "0123456");
  EXPECT_EQ(Read("Memora", "Text0", 1), "");
}

// Damaged side files: the reader and the writer stop where the damage starts, as if the
// terminator stood there, and the writer keeps every whole pair before it. A save that
// leaves bytes of the old file out first sets that file aside whole, beside an older copy;
// one that loses nothing sets nothing aside.
TEST_F(SideFile, DamagedFilesKeepEveryWholePairBeforeTheDamage) {
  const std::string good = Record("Memora_Text1") + Record("first");
  const std::string second = Record("Memora_Text2") + Record("second");
  struct Case {
    const char* name;
    std::string bytes;
    Pairs kept;
    bool setAside;
  } cases[] = {
      {"empty file", "", {}, false},
      {"no terminator", good, {{"Memora_Text1", "first"}}, false},
      {"cut inside a length", good + second.substr(0, 2), {{"Memora_Text1", "first"}}, true},
      {"cut inside a key", good + second.substr(0, 9), {{"Memora_Text1", "first"}}, true},
      {"cut before the value", good + Record("Memora_Text2"), {{"Memora_Text1", "first"}},
       true},
      {"cut inside the value", good + second.substr(0, second.size() - 3),
       {{"Memora_Text1", "first"}}, true},
      {"key length past the end", good + LengthBytes(0xFFFFFFFFu) + "Memora_Text2",
       {{"Memora_Text1", "first"}}, true},
      {"value length past the end",
       good + Record("Memora_Text2") + LengthBytes(1000) + "second" + Record("[End]"),
       {{"Memora_Text1", "first"}}, true},
      {"garbage after the terminator", good + Record("[End]") + second,
       {{"Memora_Text1", "first"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(damagedPath_, "an older damaged copy");
    DeleteFileA(DamagedCopyPath(1).c_str());
    WriteBytes(sidePath_, c.bytes);
    EXPECT_EQ(Read("Memora", "Text1"), c.kept.empty() ? "" : "first");
    EXPECT_EQ(Read("Memora", "Text2"), "");
    ASSERT_TRUE(Write("Memora", "Text5", "new"));
    Pairs expected = c.kept;
    expected.push_back(Pair("Memora_Text5", "new"));
    EXPECT_EQ(SidePairs(), expected);
    EXPECT_EQ(ReadBytes(damagedPath_), "an older damaged copy");
    EXPECT_EQ(Exists(DamagedCopyPath(1)), c.setAside);
    EXPECT_EQ(ReadBytes(DamagedCopyPath(1)), c.setAside ? c.bytes : "");
    EXPECT_FALSE(Exists(tempPath_));
    // The rewritten file is whole, so the next save sets nothing aside.
    ASSERT_TRUE(Write("Memora", "Text6", "next"));
    EXPECT_FALSE(Exists(DamagedCopyPath(2)));
  }
}

// Start-up reads under a snapshot, which lists the side file's pairs once: whatever the file
// holds, every page reads as it does straight from the file, byte for byte, and the buffers
// are sized alike.
TEST_F(SideFile, HeldReadsAnswerAsTheFileDoes) {
  const std::string first = Record("Memora_Text1") + Record("first");
  const std::string end = Record("[End]");
  std::string many;
  for (int i = 0; i < 70; ++i) {
    many += Record("Memora Green_Text" + std::to_string(i)) + Record(std::string(i, 'm'));
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* path;   // where the bytes go; nullptr for no store at all
  } cases[] = {
      {"no store", "", nullptr},
      {"empty side file", "", "side"},
      {"duplicate keys, the first wins", first + Record("Memora_Text1") + Record("2nd") + end,
       "side"},
      {"a key longer than any the store forms",
       Record("Memora_Text2" + std::string(300, 'k')) + Record("long") + first + end, "side"},
      {"values without their NUL and with one inside",
       Record("Memora_Text1") + LengthBytes(6) + std::string("ab\0cd\0", 6) +
           Record("Memora_Text2") + LengthBytes(3) + "xyz" + end,
       "side"},
      {"damaged after a pair", first + LengthBytes(1000) + "Memora_Text2", "side"},
      {"pairs after the terminator", first + end + Record("Memora_Text2") + Record("hidden"),
       "side"},
      {"more pairs than a first list", many + first + end, "side"},
      {"a long text of line ends", Record("Memora_Text2") + Record(std::string(3000, '\xA3')),
       "side"},
      {"only the temporary file a failed save left", first + end, "temp"},
  };
  const char* const sections[] = {"Memora", "Memora Green"};
  const char* const keys[] = {"Text1", "Text2", "Text69", "Text0"};
  const DWORD sizes[] = {1, 4, 2048};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(sidePath_.c_str());
    DeleteFileA(tempPath_.c_str());
    if (c.path != nullptr) {
      WriteBytes(std::string(c.path) == "side" ? sidePath_ : tempPath_, c.bytes);
    }
    std::vector<std::string> answers[2];
    DWORD fitted[2];
    for (int held = 0; held < 2; ++held) {
      if (held) {
        BeginReadSnapshot(settingsName_.c_str());
      }
      gPageSize = kDefaultPageSize;
      ASSERT_TRUE(FitTextBuffersToStore(settingsName_.c_str()));
      fitted[held] = gPageSize;
      for (const char* section : sections) {
        for (const char* key : keys) {
          for (DWORD size : sizes) {
            std::vector<char> buffer(size, '\x7F');
            bool known = ReadProfileText(section, key, buffer.data(), size,
                                         settingsName_.c_str());
            answers[held].push_back(std::string(known ? "known " : "unknown ") +
                                    std::string(buffer.data(), size));
          }
        }
      }
      if (held) {
        EndReadSnapshot();
      }
    }
    EXPECT_EQ(fitted[1], fitted[0]);
    EXPECT_EQ(answers[1], answers[0]);
  }
}

TEST_F(SideFile, RecordsOfAnyLengthAreCopiedWhole) {
  const std::string longValue(10000, 'v');
  const std::string longKey = "Memora Blue_" + std::string(600, 'k');
  WriteSide({{"Memora Blue_Text1", longValue}, {longKey, "short"}, {"Memora_Text0", "old"}});
  ASSERT_TRUE(Write("Memora", "Text0", "new"));
  EXPECT_EQ(SidePairs(), Pairs({{"Memora Blue_Text1", longValue},
                                {longKey, "short"},
                                {"Memora_Text0", "new"}}));
  EXPECT_EQ(Read("Memora Blue", "Text1", 20000), longValue);
}

// A save that cannot complete leaves both files as they were and no temporary file.
TEST_F(SideFile, FailedSaveKeepsTheOldTextReadable) {
  const Pairs before = {{"Memora_Text0", "old side"}, {"Memora_Text1", "keep"}};
  const std::string settings = "[Memora]\r\nText1=settings copy\r\n";

  enum Failure { kTempIsAFolder, kNoScratchMemory, kDiskFull };
  struct Case {
    const char* name;
    Failure failure;
  } failures[] = {
      {"temporary file cannot be created", kTempIsAFolder},
#ifndef _WIN32
      {"scratch block cannot be allocated", kNoScratchMemory},
      {"temporary file cannot be written", kDiskFull},
#endif
  };
  for (const Case& failure : failures) {
    SCOPED_TRACE(failure.name);
    WriteSide(before);
    WriteSettings(settings);
    if (failure.failure == kTempIsAFolder) {
      MakeFolder(tempPath_);
    } else {
#ifndef _WIN32
      if (failure.failure == kNoScratchMemory) {
        NativeFailGlobalAllocAfter(0);
      } else {
        NativeFailFileWritesAfter(0);
      }
#endif
    }
    EXPECT_FALSE(Write("Memora", "Text0", "new text"));
    EXPECT_FALSE(Write("Memora", "Text1", "new text"));
    EXPECT_FALSE(Write("Memora", nullptr, nullptr));
#ifndef _WIN32
    NativeFailGlobalAllocAfter(-1);
    NativeFailFileWritesAfter(-1);
#endif
    EXPECT_EQ(ReadBytes(sidePath_), SideBytes(before));
    EXPECT_EQ(Read("Memora", "Text0"), "old side");
    EXPECT_EQ(Read("Memora", "Text1"), "settings copy");
    if (Exists(tempPath_) && !(GetFileAttributesA(tempPath_.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      ADD_FAILURE() << "temporary file left behind";
    }
    RemoveDirectoryA(tempPath_.c_str());
  }
}

// Every damaged file goes to the first free name of the series and none replaces another.
// Once all ten names are taken, a save that would leave damaged bytes out fails and the
// damaged file stays put; moving one copy away frees its name for the next.
TEST_F(SideFile, DamagedCopiesFillTheSeriesAndNeverReplaceOneAnother) {
  auto damaged = [](int round) {
    return Record("Memora_Text1") + Record("round " + std::to_string(round)) + LengthBytes(1000);
  };
  for (int round = 0; round < kDamagedCopies; ++round) {
    WriteBytes(sidePath_, damaged(round));
    ASSERT_TRUE(Write("Memora", "Text0", "new")) << round;
  }
  for (int index = 0; index < kDamagedCopies; ++index) {
    EXPECT_EQ(ReadBytes(DamagedCopyPath(index)), damaged(index)) << index;
  }
  WriteBytes(sidePath_, damaged(kDamagedCopies));
  EXPECT_FALSE(Write("Memora", "Text0", "lost?"));
  EXPECT_EQ(ReadBytes(sidePath_), damaged(kDamagedCopies));
  EXPECT_FALSE(Exists(tempPath_));
  for (int index = 0; index < kDamagedCopies; ++index) {
    EXPECT_EQ(ReadBytes(DamagedCopyPath(index)), damaged(index)) << index;
  }
  ASSERT_TRUE(DeleteFileA(DamagedCopyPath(3).c_str()));
  ASSERT_TRUE(Write("Memora", "Text0", "kept"));
  EXPECT_EQ(ReadBytes(DamagedCopyPath(3)), damaged(kDamagedCopies));
  EXPECT_EQ(Read("Memora", "Text0"), "kept");
  EXPECT_EQ(Read("Memora", "Text1"), "round 10");
}

// Should the damaged file not go aside, the save fails and the damaged bytes stay put.
TEST_F(SideFile, DamagedFileThatCannotBeSetAsideIsNotReplaced) {
  const std::string damaged = Record("Memora_Text1") + Record("first") + LengthBytes(1000);
  WriteBytes(sidePath_, damaged);
  for (int index = 0; index < kDamagedCopies; ++index) {
    MakeFolder(DamagedCopyPath(index));
  }
  EXPECT_FALSE(Write("Memora", "Text0", "new"));
  EXPECT_EQ(ReadBytes(sidePath_), damaged);
  EXPECT_FALSE(Exists(tempPath_));
}

// A save whose new side file could not be put in place, nor the old one put back, leaves
// the store only as its temporary file. Until the next start brings it back, reads take it
// and the next save brings it back before writing: it is never overwritten.
TEST_F(SideFile, TemporaryFileLeftAloneStandsInForTheSideFile) {
  const Pairs stored = {{"Memora_Text0", "kept"}, {"Memora Red_Text2", "red"}};
  WriteBytes(tempPath_, SideBytes(stored));
  EXPECT_EQ(Read("Memora", "Text0"), "kept");
  EXPECT_EQ(Read("Memora Red", "Text2"), "red");
  ASSERT_TRUE(Write("Memora", "Text1", "new"));
  EXPECT_EQ(SidePairs(), Pairs({{"Memora_Text0", "kept"},
                                {"Memora Red_Text2", "red"},
                                {"Memora_Text1", "new"}}));
  EXPECT_FALSE(Exists(tempPath_));
}

// A side file that is there but cannot be read neither reads as empty pages (which a save
// would then store) nor is replaced by a file without its pages.
TEST_F(SideFile, UnreadableSideFileIsNotReplaced) {
  MakeFolder(sidePath_);
  WriteSettings("[Memora]\r\nText0=settings copy\r\n");
  std::vector<char> buffer(64, 'x');
  EXPECT_FALSE(ReadProfileText("Memora", "Text1", buffer.data(), 64, settingsName_.c_str()));
  EXPECT_STREQ(buffer.data(), "");
  bool isWhole = true;
  EXPECT_STREQ(ReadStoredPageText("Memora", 1, &isWhole), "");
  EXPECT_FALSE(isWhole);
  EXPECT_TRUE(ReadProfileText("Memora", "Text0", buffer.data(), 64, settingsName_.c_str()));
  EXPECT_FALSE(Write("Memora", "Text0", "new"));
  EXPECT_EQ(Setting("Memora", "Text0"), "settings copy");
  EXPECT_TRUE(GetFileAttributesA(sidePath_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(Exists(tempPath_));
}

// A temporary file alone is the only copy, whole or not: it becomes the side file. Beside a
// side file it is a leftover of a save that never took effect.
TEST_F(SideFile, RecoveryMakesALoneTemporaryFileTheSideFile) {
  const std::string complete = SideBytes({{"Memora_Text0", "saved"}, {"Memora_Text1", "more"}});
  const std::string cut = complete.substr(0, complete.size() - 12);
  const std::string current = SideBytes({{"Memora_Text0", "current"}});
  struct Case {
    const char* name;
    bool hasSideFile;
    std::string temp;
    std::string sideAfter;
    const char* page0;
    const char* page1;
  } cases[] = {
      {"complete and alone", false, complete, complete, "saved", "more"},
      {"cut short and alone", false, cut, cut, "saved", ""},
      {"empty and alone", false, "", "", "", ""},
      {"complete beside a side file", true, complete, current, "current", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(sidePath_.c_str());
    DeleteFileA(damagedPath_.c_str());
    if (c.hasSideFile) {
      WriteBytes(sidePath_, current);
    }
    WriteBytes(tempPath_, c.temp);
    RecoverSideFile(settingsName_.c_str());
    EXPECT_FALSE(Exists(tempPath_));
    EXPECT_TRUE(Exists(sidePath_));
    EXPECT_EQ(ReadBytes(sidePath_), c.sideAfter);
    EXPECT_EQ(Read("Memora", "Text0"), c.page0);
    EXPECT_EQ(Read("Memora", "Text1"), c.page1);
    // The first save keeps a cut file's every byte in the damaged series.
    ASSERT_TRUE(Write("Memora", "Text5", "new"));
    EXPECT_EQ(ReadBytes(damagedPath_), c.temp == cut ? cut : "");
    EXPECT_EQ(Read("Memora", "Text0"), c.page0);
  }
  RecoverSideFile(settingsName_.c_str());   // nothing to do
  EXPECT_EQ(Read("Memora", "Text0"), "current");
}

}  // namespace
}  // namespace store_test
