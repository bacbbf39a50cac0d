// GoogleTest entry for the GUI tests: they run in the GUI subsystem's single thread, like
// the program, so modal dialogs and message pumping behave as they do for users.
// One executable serves several test entries that may run side by side; given a folder for
// its report (GTEST_OUTPUT=xml:DIR\) and its entry's name (NOTERRA_TEST_ENTRY), each writes a
// report of its own there. GoogleTest would pick a free name at start, the same for entries
// that start together, and the last one to end would overwrite the others.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

static void NameTheReportAfterTheEntry() {
  const char* output = getenv("GTEST_OUTPUT");
  const char* entry = getenv("NOTERRA_TEST_ENTRY");
  if (output == NULL || entry == NULL || entry[0] == '\0') {
    return;
  }
  const std::string folder = output;
  const char last = folder.empty() ? '\0' : folder[folder.size() - 1];
  if (folder.compare(0, 4, "xml:") == 0 && (last == '\\' || last == '/')) {
    GTEST_FLAG_SET(output, folder + entry + ".xml");
  }
}

int main(int argc, char** argv) {
  NameTheReportAfterTheEntry();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
