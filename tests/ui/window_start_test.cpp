/*
 * Runs the built window program as a child process and checks how it starts from outside: the exit
 * status and message without a usable display, its help and argument errors, that it installs
 * handlers for SIGINT and SIGTERM and then ends by the signal, and what cmake --install puts under
 * a prefix. Every result comes from exit statuses, captured output, /proc entries or installed
 * files, never from calls into the window code.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "disk/format_table.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

// Every test starts the program from this build-time path, appending its arguments after a space.
std::string Window() { return VELMARINE_WINDOW_PATH; }

TEST(WindowStart, WithoutADisplayItEndsWithStatus1AndNamesTheCommandLineTool) {
  // env -u removes every display variable, so Qt has no platform to open; the program must exit
  // with status 1 and point to the command-line tool in the captured output.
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
  // The offscreen platform lets the program get past the display, so status 2 here comes from the
  // two paths being one more than the usage allows.
  const test::CommandResult two = test::RunCommand("QT_QPA_PLATFORM=offscreen " + Window() + " /a /b");
  EXPECT_EQ(two.status, 2);
  // Said before a display is needed.
  const test::CommandResult noDisplay =
      test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Window() + " /a /b");
  // Status 2 rather than 1 with no display at all shows that the argument check runs before the
  // display is needed.
  EXPECT_EQ(noDisplay.status, 2) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("Usage: velmarine [PATH]"), std::string::npos) << noDisplay.output;
}

// Whether the process handles the signal itself (its caught-signals mask in /proc).
bool Catches(pid_t pid, int signalNumber) {
  // The SigCgt line of /proc/<pid>/status holds the caught-signal mask in hex, and bit n-1 stands
  // for signal n, so SIGTERM (15) is bit 14; a missing file or line gives false.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1) & 1) != 0;
  return false;
}

// The window removes the temporary files of an export cut short by SIGINT or
// SIGTERM (the handler is tested in the io tests) and then ends by the signal.
TEST(WindowStart, HandlesSigtermAndEndsByIt) {
  // fork and exec keep the child's pid, which the test needs to read /proc and to send the signal;
  // _exit after a failed exec skips atexit handlers in the copied test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(VELMARINE_WINDOW_PATH, VELMARINE_WINDOW_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool caught = false;
  // Polls every 10 ms until both handlers appear in the mask or 20 s pass; the signal is sent
  // either way, so the child never outlives the test.
  while (!(caught = Catches(child, SIGTERM) && Catches(child, SIGINT)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(child, SIGTERM);
  int status = 0;
  // waitpid reaps the child; WIFSIGNALED then requires the process to end by the signal itself,
  // not by a normal exit.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(caught) << "the window did not install its SIGINT and SIGTERM handler within 20 s";
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(WindowInstall, InstallsBothProgramsTheMenuEntryTheDiskTypeAndTheIcon) {
  // A fresh temporary prefix means the files checked are the ones the install step wrote, not
  // leftovers.
  test::TempDir prefix("install");
  const test::CommandResult install =
      test::RunCommand("cmake --install '" + std::string(VELMARINE_BUILD_DIR) + "' --prefix '" + prefix.path() + "'");
  ASSERT_EQ(install.status, 0) << install.output;
  for (const char* file :
       {"bin/velmarine", "bin/velmarine-cli", "share/applications/velmarine.desktop",
        "share/mime/packages/velmarine-d64.xml", "share/icons/hicolor/scalable/apps/velmarine.svg"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix.File(file))) << file;
  }
  const std::string entry = test::ReadFileBytes(prefix.File("share/applications/velmarine.desktop"));
  EXPECT_NE(entry.find("\nExec=velmarine %f\n"), std::string::npos);
  std::string types;  // one a format of the table
  // The MimeType line must list every format of the table in table order, each followed by ';',
  // with the d64 type first.
  for (const FormatRow& row : FormatTable()) types += std::string(row.MimeType) + ";";
  EXPECT_EQ(types.find("application/x-d64;"), 0u);
  EXPECT_NE(entry.find("\nMimeType=" + types + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=velmarine\n"), std::string::npos);
  const std::string type = test::ReadFileBytes(prefix.File("share/mime/packages/velmarine-d64.xml"));
  EXPECT_NE(type.find("<mime-type type=\"application/x-d64\">"), std::string::npos);
  EXPECT_NE(type.find("<glob pattern=\"*.d64\"/>"), std::string::npos);
  // The installed window starts and answers.
  EXPECT_EQ(test::RunCommand(prefix.File("bin/velmarine") + " --version").output,
            "Velmarine (VLMRN) v1.4 - 19 Jul 2018\n");
}

}  // namespace
}  // namespace velmarine
