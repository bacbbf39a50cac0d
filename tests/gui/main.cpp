// GoogleTest entry for the GUI tests: they run in the GUI subsystem's single thread, like
// the program, so modal dialogs and message pumping behave as they do for users.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
