// The print text: header, blank pages left out with their titles, order and range, and a
// text larger than the first block printed whole; the editor-style read that grows the
// buffers; a page read from the store.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "print/print_text.h"
#include "store/store.h"
#include "store_fixture.h"

namespace {

struct FakeNote {
  const char* titles[kPageCount];
  std::string texts[kPageCount];
  std::vector<int> readOrder;
};

// Logs the index before answering, so a test can check which pages were asked for and in what
// order. The returned pointer belongs to the note's string and holds only while that string is
// left unchanged.
const char* ReadFakePage(int pageIndex, void* context) {
  FakeNote* note = static_cast<FakeNote*>(context);
  note->readOrder.push_back(pageIndex);
  return note->texts[pageIndex].c_str();
}

FakeNote MakeNote() {
  // Static, so the title pointers stay good after the note is returned by value.
  static const char* const kTitles[kPageCount] = {
      "Page 1", "Page 2", "Page 3", "Page 4", "Page 5",
      "Page 6", "Page 7", "Page 8", "Page 9", "Page 10"};
  FakeNote note;
  for (int i = 0; i < kPageCount; ++i) {
    note.titles[i] = kTitles[i];
  }
  return note;
}

// first and last are page numbers counted from 1, while the callback receives indexes counted from
// 0: a range of 4 to 6 reads indexes 3, 4 and 5. The values are passed on unchecked, so cases can
// send reversed or oversized ranges.
PrintRequest MakeRequest(FakeNote* note, const char* section, int first, int last) {
  PrintRequest request;
  request.sectionName = section;
  for (int i = 0; i < kPageCount; ++i) {
    request.pageTitles[i] = note->titles[i];
  }
  request.isUtf8 = false;
  request.firstPage = first;
  request.lastPage = last;
  request.readPage = ReadFakePage;
  request.context = note;
  return request;
}

std::string Assemble(const PrintRequest& request) {
  PrintText out;
  EXPECT_EQ(kPrintTextReady, AssemblePrintText(request, &out));
  // Constructing a std::string from a null pointer is undefined, so a failed assembly returns a
  // marker that matches no expected text.
  if (out.text == NULL) {
    return "<no text>";
  }
  std::string text(out.text);
  // The copy stops at the first NUL, so equal sizes show both that length is right and that no NUL
  // sits inside the text.
  EXPECT_EQ(text.size(), out.length);
  EXPECT_GE(out.capacity, kPrintBlockMinimum);
  // Strictly less, because the terminator needs a byte of the block beyond the length.
  EXPECT_LT(out.length, out.capacity);
  ReleasePrintText(&out);
  EXPECT_EQ(NULL, out.block);
  return text;
}

// Builds the expected block independently of the code under test. The rule is two dashes longer
// than the title, for the space and colon: "Page 10" has 7 characters and gets 9 dashes. It counts
// bytes, so it suits only titles with one byte per character.
std::string PageBlock(const std::string& title, const std::string& text) {
  return title + " :\r\n" + std::string(title.size() + 2, '-') + "\r\n" + text + "\r\n\r\n";
}

class PrintTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPageSize = kDefaultPageSize;
    // The buffers follow gPageSize only through this call, so a changed size has to be followed by
    // it.
    ASSERT_TRUE(ResizeTextBuffers());
  }
  void TearDown() override {
    FreeTextBuffers();
    gPageSize = kDefaultPageSize;
  }
};

struct RangeCase {
  const char* name;
  const char* section;
  int first;
  int last;
  const char* texts[kPageCount];
  const char* expected;
};

// A page is blank when it holds nothing but spaces and line breaks; a lone tab already makes it
// print. The backwards range 5 to 4 prints page 4 before page 5, so the bounds are swapped and the
// order stays ascending. With no page left, the header still prints.
TEST_F(PrintTextTest, AssemblesHeaderAndNonBlankPagesOfTheRange) {
  const RangeCase cases[] = {
      {"all blank: header alone", "Memora", 1, 10,
       {"", " ", "\r\n", " \r\n \r\n", "", "", "", "", "", "   "},
       "Memora\r\n======\r\n\r\n"},
      {"one page", "Memora", 3, 3,
       {"no", "no", "shop\r\nmilk", "no", "", "", "", "", "", ""},
       "Memora\r\n======\r\n\r\nPage 3 :\r\n--------\r\nshop\r\nmilk\r\n\r\n"},
      {"spaces-only page left out with its title", "Memora Green", 1, 3,
       {"a", "  \r\n  \r\n", "c", "", "", "", "", "", "", ""},
       "Memora Green\r\n============\r\n\r\n"
       "Page 1 :\r\n--------\r\na\r\n\r\n"
       "Page 3 :\r\n--------\r\nc\r\n\r\n"},
      {"all pages in increasing order", "Memora Red", 1, 10,
       {"1", "", "3", "", "", "", "", "", "", "10"},
       "Memora Red\r\n==========\r\n\r\n"
       "Page 1 :\r\n--------\r\n1\r\n\r\n"
       "Page 3 :\r\n--------\r\n3\r\n\r\n"
       "Page 10 :\r\n---------\r\n10\r\n\r\n"},
      {"a tab or other byte makes a page non-blank", "Memora Blue", 1, 2,
       {"\t", "\r\n.", "", "", "", "", "", "", "", ""},
       "Memora Blue\r\n===========\r\n\r\n"
       "Page 1 :\r\n--------\r\n\t\r\n\r\n"
       "Page 2 :\r\n--------\r\n\r\n.\r\n\r\n"},
      {"a range typed backwards", "Memora", 5, 4,
       {"", "", "", "four", "five", "", "", "", "", ""},
       "Memora\r\n======\r\n\r\n"
       "Page 4 :\r\n--------\r\nfour\r\n\r\n"
       "Page 5 :\r\n--------\r\nfive\r\n\r\n"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh note for each case, so neither texts nor the read log carry over.
    FakeNote note = MakeNote();
    for (int i = 0; i < kPageCount; ++i) {
      note.texts[i] = c.texts[i];
    }
    EXPECT_EQ(c.expected, Assemble(MakeRequest(&note, c.section, c.first, c.last)));
  }
}

// The Cyrillic title is 14 bytes but 7 characters, so its rule is 7 + 2 = 9 dashes. The last title
// is a three-byte and a four-byte character, giving 2 + 2 = 4; counting bytes would give 9, and
// counting UTF-16 units 5. An empty title still gets two dashes for its space and colon.
TEST_F(PrintTextTest, TitlesAreUnderlinedTogetherWithTheirColon) {
  // In UTF-8 the rule counts characters: each is one on the sheet, whatever its bytes.
  struct Case {
    const char* title;
    bool isUtf8;
    const char* expectedBlock;
  } cases[] = {
      {"", false, " :\r\n--\r\nx\r\n\r\n"},
      {"Shopping", false, "Shopping :\r\n----------\r\nx\r\n\r\n"},
      {"Shopping", true, "Shopping :\r\n----------\r\nx\r\n\r\n"},
      {"\xd0\x9f\xd0\xbe\xd0\xba\xd1\x83\xd0\xbf\xd0\xba\xd0\xb8", true,
       "\xd0\x9f\xd0\xbe\xd0\xba\xd1\x83\xd0\xbf\xd0\xba\xd0\xb8 :\r\n---------\r\nx\r\n\r\n"},
      {"\xe6\x97\xa5\xf0\x9f\x98\x80", true, "\xe6\x97\xa5\xf0\x9f\x98\x80 :\r\n----\r\nx\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeNote note = MakeNote();
    note.titles[1] = c.title;
    note.texts[1] = "x";
    PrintRequest request = MakeRequest(&note, "Memora", 2, 2);
    request.isUtf8 = c.isUtf8;
    EXPECT_EQ(std::string("Memora\r\n======\r\n\r\n") + c.expectedBlock, Assemble(request));
  }
}

// The array is filled to its last byte with no NUL, so the title's length has to be bounded by
// kTitleSize. One byte is kept back for a terminator, which leaves kTitleSize - 1 letters, and the
// rule is drawn for that cut length.
TEST_F(PrintTextTest, AnUnterminatedTitleIsCutAtItsArray) {
  char title[kTitleSize];
  memset(title, 'T', sizeof(title));
  FakeNote note = MakeNote();
  note.titles[0] = title;
  note.texts[0] = "x";
  std::string expected = "Memora\r\n======\r\n\r\n" +
                         PageBlock(std::string(kTitleSize - 1, 'T'), "x");
  EXPECT_EQ(expected, Assemble(MakeRequest(&note, "Memora", 1, 1)));
}

// The range 0 to 99 is clamped to pages 1 to 10. A page read twice would show up as a repeated
// index in the log.
TEST_F(PrintTextTest, ReadsEachPageOfTheRangeOnceInOrderAndNoOther) {
  struct Case {
    int first;
    int last;
    std::vector<int> reads;
  } cases[] = {
      {1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {4, 6, {3, 4, 5}},
      {0, 99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    FakeNote note = MakeNote();
    Assemble(MakeRequest(&note, "Memora", c.first, c.last));
    EXPECT_EQ(c.reads, note.readOrder);
  }
}

TEST_F(PrintTextTest, TenFullPagesOfAGrownPageSizePrintWhole) {
  gPageSize = 16 * 1024;
  ASSERT_TRUE(ResizeTextBuffers());
  FakeNote note = MakeNote();
  std::string expected = "Memora\r\n======\r\n\r\n";
  for (int i = 0; i < kPageCount; ++i) {
    // The longest text that still fits a page of this size without growth. Each page gets its own
    // letter, so a swapped or overwritten page shows in the comparison.
    note.texts[i] = std::string(gPageSize - kPageSizeSlack - 1, static_cast<char>('a' + i));
    expected += PageBlock(note.titles[i], note.texts[i]);
  }
  // Guards the test itself: if the text fitted the first block, growing the block would go
  // untested.
  ASSERT_GT(expected.size(), kPrintBlockMinimum);

  PrintText out;
  ASSERT_EQ(kPrintTextReady, AssemblePrintText(MakeRequest(&note, "Memora", 1, 10), &out));
  EXPECT_EQ(expected.size(), out.length);
  EXPECT_LT(out.length, out.capacity);
  EXPECT_EQ(expected, std::string(out.text));
  ReleasePrintText(&out);
}

// At kPrintBlockMinimum - 1 characters the NUL takes the first block's last byte, so the text just
// fits. One character more needs a larger block, although the characters alone would still fill
// the old one exactly.
TEST_F(PrintTextTest, ATextJustAtTheFirstBlockSizeKeepsItsTerminator) {
  const std::string header = "Memora\r\n======\r\n\r\n";
  const std::string emptyBlock = PageBlock("Page 1", "");
  FakeNote note = MakeNote();
  // Texts whose assembled length ends one below, at, and one past the block's last byte.
  for (DWORD total = kPrintBlockMinimum - 2; total <= kPrintBlockMinimum; ++total) {
    SCOPED_TRACE(total);
    // The header takes 18 bytes and the page's title, rule and line breaks 24, so the filler is
    // total - 42 letters and the assembled length comes out at exactly total.
    note.texts[0] = std::string(total - header.size() - emptyBlock.size(), 'z');
    PrintText out;
    ASSERT_EQ(kPrintTextReady, AssemblePrintText(MakeRequest(&note, "Memora", 1, 1), &out));
    EXPECT_EQ(total, out.length);
    EXPECT_EQ('\0', out.text[out.length]);
    EXPECT_LT(out.length, out.capacity);
    ReleasePrintText(&out);
  }
}

// An editor stand-in that returns its text the way GetDlgItemTextA does: at most size - 1
// characters and a NUL.
struct FakeEditor {
  std::string text;
  int reads = 0;
};

// Cuts without any error, as the real call does, so the caller can judge only from the length that
// came back. size has to be at least 1, since the NUL is always written and size - 1 is unsigned.
void ReadFakeEditor(char* buffer, DWORD size, void* context) {
  FakeEditor* editor = static_cast<FakeEditor*>(context);
  ++editor->reads;
  size_t count = editor->text.size() < size - 1 ? editor->text.size() : size - 1;
  memcpy(buffer, editor->text.data(), count);
  buffer[count] = '\0';
}

// A text counts as whole only when it stays more than kPageSizeSlack below the page size; reaching
// that limit forces another round. Each round adds one kPageSizeStep and reads again, so reads are
// steps plus one: 5000 characters take 3 steps and 4 reads.
TEST_F(PrintTextTest, EditorReadGrowsTheBuffersUntilTheWholeTextFits) {
  struct Case {
    size_t length;
    DWORD pageSizeAfter;
    int reads;
  } cases[] = {
      {0, kDefaultPageSize, 1},
      {kDefaultPageSize - kPageSizeSlack - 1, kDefaultPageSize, 1},
      {kDefaultPageSize - kPageSizeSlack, kDefaultPageSize + kPageSizeStep, 2},
      {5000, kDefaultPageSize + 3 * kPageSizeStep, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The case before may have left the buffers grown, which would hide the growth expected here.
    gPageSize = kDefaultPageSize;
    ASSERT_TRUE(ResizeTextBuffers());
    FakeEditor editor;
    editor.text = std::string(c.length, 'e');
    EXPECT_EQ(kTextFits, ReadGrowingText(ReadFakeEditor, &editor));
    EXPECT_EQ(editor.text, gDisplayBuffer);
    EXPECT_EQ(c.pageSizeAfter, gPageSize);
    EXPECT_EQ(c.reads, editor.reads);
  }
}

#ifndef _WIN32
// Out of memory the read says so and leaves the text cut to the buffer, which a save must
// refuse to store and a print may still show.
TEST_F(PrintTextTest, EditorReadThatCannotGrowReportsNoMemory) {
  gPageSize = kDefaultPageSize;
  ASSERT_TRUE(ResizeTextBuffers());
  FakeEditor editor;
  editor.text = std::string(kDefaultPageSize, 'e');
  // Makes the next allocation fail. It is switched off again before the checks, so that nothing
  // later in the run is affected.
  NativeFailGlobalAllocAfter(0);
  TextCapacity capacity = ReadGrowingText(ReadFakeEditor, &editor);
  NativeFailGlobalAllocAfter(-1);
  EXPECT_EQ(kTextNoMemory, capacity);
  EXPECT_EQ(kDefaultPageSize, gPageSize);
  // The buffer holds kDefaultPageSize - 1 characters and the NUL. The failed growth leaves both
  // the page size and this cut text in place, with no second read.
  EXPECT_EQ(editor.text.substr(0, kDefaultPageSize - 1), gDisplayBuffer);
  EXPECT_EQ(1, editor.reads);
}
#endif

// The page the note shows comes from the editor, the others from elsewhere; the editor's
// read grows gPageSize in the middle of the assembly.
struct MixedNote {
  FakeNote pages;
  FakeEditor editor;
  int currentPage;
};

const char* ReadMixedPage(int pageIndex, void* context) {
  MixedNote* note = static_cast<MixedNote*>(context);
  if (pageIndex == note->currentPage) {
    ReadGrowingText(ReadFakeEditor, &note->editor);
    // Taken after the read, so it names the buffer that holds the grown text.
    return gDisplayBuffer;
  }
  return ReadFakePage(pageIndex, &note->pages);
}

TEST_F(PrintTextTest, GrowthWhileReadingTheEditorKeepsEveryPage) {
  MixedNote note;
  note.pages = MakeNote();
  note.currentPage = 4;
  // More than three times the starting page size, so the read in the middle of the assembly has to
  // grow several times.
  note.editor.text = std::string(3 * kDefaultPageSize, 'u') + "\r\nunsaved";
  note.pages.texts[4] = "the saved text, not printed";
  note.pages.texts[3] = "before";
  note.pages.texts[5] = "after";
  PrintRequest request = MakeRequest(&note.pages, "Memora", 4, 6);
  // Callback and context have to change together, because ReadMixedPage casts the context to
  // MixedNote.
  request.readPage = ReadMixedPage;
  request.context = &note;

  std::string expected = "Memora\r\n======\r\n\r\n" + PageBlock("Page 4", "before") +
                         PageBlock("Page 5", note.editor.text) + PageBlock("Page 6", "after");
  EXPECT_EQ(expected, Assemble(request));
  EXPECT_GT(gPageSize, kDefaultPageSize);
  EXPECT_GT(note.editor.reads, 1);
}

// The store's files are StoreFixture's scratch ones, reached through the program's own
// settings name as the print command reaches them.
class PrintStoredPageTest : public store_test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before the names it prepares are used.
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_LT(settingsName_.size(), sizeof gSettingsFileName);
    strcpy(gSettingsFileName, settingsName_.c_str());
  }
  void TearDown() override {
    strcpy(gSettingsFileName, kDefaultSettingsFileName);
    StoreFixture::TearDown();
  }
};

// The stored byte A3 stands for a line break and comes back as CR LF. The page number goes into
// the key as it is, so 3 reads Text3. A missing page, or the same page of another section, reads
// as an empty string, not null.
TEST_F(PrintStoredPageTest, StoredPageReadsInEditFormOrEmpty) {
  ASSERT_TRUE(WriteSideText("Memora Blue", "Text3", "one\xA3two", gSettingsFileName));
  EXPECT_STREQ("one\r\ntwo", ReadStoredPageText("Memora Blue", 3));
  EXPECT_STREQ("", ReadStoredPageText("Memora Blue", 4));
  EXPECT_STREQ("", ReadStoredPageText("Memora", 3));
}

}  // namespace
