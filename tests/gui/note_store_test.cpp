// The note store through the real program: pages stepped away from and back to during a run,
// and the settings names start-up must refuse.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "notes/notes.h"
#include "resources/ids.h"
#include "store/store.h"
#include "tests/gui/gui_support.h"

namespace {

class NoteStoreTest : public NoteFilesTest {
 protected:
  std::string StoredPage(const char* key) {
    std::string value(64 * 1024, '\0');
    ReadProfileText("Memora", key, &value[0], static_cast<DWORD>(value.size()), ini_.c_str());
    return value.c_str();
  }
};

// A page an older copy stored with many line-end marks (pounds typed there, say) grows by one
// byte for each as it comes back: a page that just fitted the buffers as stored no longer fits
// them in the editor. Stepped away from and back to, it must come back whole, editable, and be
// saved back unchanged.
TEST_F(NoteStoreTest, PageOfLineEndMarksSteppedBackToIsNeitherCutNorSavedCut) {
  std::string stored;
  for (int i = 0; i < 70; ++i) {
    stored += std::string(27, 'p') + "\xA3";
  }
  stored += std::string(60, 'q');
  ASSERT_EQ(stored.size(), 2020u);
  Prepare("[Memora]\r\nShowStartup=1\r\n", SideFileBytes({{"Memora_Text0", stored}}));
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  NoteSlot& main = gNoteSlots[kMainSlot];
  ASSERT_TRUE(SavePageText(main.window, &main));
  ASSERT_TRUE(StoredPage("Text0") == stored) << StoredPage("Text0").size();

  // As the page arrows do: save, change the page, load.
  main.currentPage = 1;
  LoadPageText(main.window, &main);
  ASSERT_TRUE(SavePageText(main.window, &main));
  main.currentPage = 0;
  LoadPageText(main.window, &main);

  std::string shown = EditorText(main.window);
  EXPECT_EQ(shown.size(), stored.size() + 70) << "page cut on reload";
  HWND editor = GetDlgItem(main.window, IDE_NOTE_EDITOR);
  EXPECT_EQ(GetWindowLongA(editor, GWL_STYLE) & ES_READONLY, 0);
  ASSERT_TRUE(SavePageText(main.window, &main));
  EXPECT_TRUE(StoredPage("Text0") == stored) << StoredPage("Text0").size();
}

HGLOBAL WINAPI NoMemory(UINT, SIZE_T) {
  return NULL;
}

// With no memory to grow the buffers, a page whose edit form does not fit them can only be
// shown cut. It is shown read-only, and the save that follows keeps the whole stored page;
// once memory is back the page comes in whole and editable again.
TEST_F(NoteStoreTest, PageThatCannotComeInWholeIsShownReadOnlyAndNeverSavedBack) {
  const std::string marks(1500, '\xA3');
  WriteWindowsFile(ini_, "[Memora]\r\nShowStartup=1\r\n");
  AppRun run(ini_);
  ASSERT_TRUE(run.started());
  // Stored after start-up sized the buffers, as a page the reminder scan marked would be.
  ASSERT_TRUE(WriteSideText("Memora", "Text1", marks.c_str(), ini_.c_str()));
  ASSERT_EQ(gPageSize, kDefaultPageSize);
  NoteSlot& main = gNoteSlots[kMainSlot];
  HWND editor = GetDlgItem(main.window, IDE_NOTE_EDITOR);
  main.currentPage = 1;
  {
    ImportRedirect noMemory("kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(NoMemory));
    ASSERT_TRUE(noMemory.found());
    LoadPageText(main.window, &main);
  }
  EXPECT_LT(EditorText(main.window).size(), marks.size() * 2);
  EXPECT_NE(GetWindowLongA(editor, GWL_STYLE) & ES_READONLY, 0);
  ASSERT_TRUE(SavePageText(main.window, &main));
  EXPECT_TRUE(StoredPage("Text1") == marks) << StoredPage("Text1").size();

  LoadPageText(main.window, &main);
  EXPECT_EQ(EditorText(main.window).size(), marks.size() * 2);
  EXPECT_EQ(GetWindowLongA(editor, GWL_STYLE) & ES_READONLY, 0);
}

// Names whose side file has no path: the run would start and never save a page.
TEST_F(NoteStoreTest, SettingsNamesWithoutASideFilePathAreRefused) {
  char directory[MAX_PATH];
  UINT length = GetWindowsDirectoryA(directory, sizeof directory);
  ASSERT_GT(length, 0u);
  const std::string tooLong(MAX_PATH - length - 1, 'N');   // fits the name buffer, not a path
  for (const std::string& name : {std::string("AB"), std::string("A"), tooLong}) {
    SCOPED_TRACE(name);
    AppRun refused(name);
    EXPECT_FALSE(refused.started());
    EXPECT_EQ(gNoteSlots[kMainSlot].isCreated, 0);
  }
}

}  // namespace
