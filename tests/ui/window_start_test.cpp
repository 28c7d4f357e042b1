#include <gtest/gtest.h>

#include "support/cli_runner.h"

namespace velmarine {
namespace {

std::string Window() { return VELMARINE_WINDOW_PATH; }

TEST(WindowStart, WithoutADisplayItEndsWithStatus1AndNamesTheCommandLineTool) {
  const test::CommandResult noDisplay =
      test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Window());
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_NE(noDisplay.output.find("velmarine-cli"), std::string::npos) << noDisplay.output;

  // A display that is set but cannot be reached ends the same way, not in an abort.
  const test::CommandResult unreachable =
      test::RunCommand("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711 " + Window());
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_NE(unreachable.output.find("velmarine-cli"), std::string::npos) << unreachable.output;
}

TEST(WindowStart, HelpAndTooManyPaths) {
  const test::CommandResult help = test::RunCommand(Window() + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: velmarine [PATH]"), std::string::npos);
  const test::CommandResult two = test::RunCommand("QT_QPA_PLATFORM=offscreen " + Window() + " /a /b");
  EXPECT_EQ(two.status, 2);
}

}  // namespace
}  // namespace velmarine
