// The test programs' main: the locale comes from the environment, as it does
// in the window (Qt sets it so), so the suite can run under a decimal-comma
// locale (LC_ALL=de_DE.UTF-8) and show that no output depends on it.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
