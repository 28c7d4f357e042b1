#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

// Starts velmarine-cli in a child process, its output thrown away.
pid_t StartCli(const std::vector<std::string>& args) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  std::vector<std::string> owned = args;
  std::string program = VELMARINE_CLI_PATH;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Whether the child writes a file in folder: a temporary file there, or a
// nameless one it holds open (its descriptor's link reads "folder/#... (deleted)").
bool WritesIn(pid_t child, const std::string& folder) {
  if (!test::TemporaryFilesIn(folder).empty()) return true;
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(child) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.starts_with(folder + "/#") && target.ends_with("(deleted)")) return true;
  }
  return false;
}

class InterruptTest : public ::testing::TestWithParam<int> {
 protected:
  test::TempDir dir{"cli-interrupt"};
};

// Interrupted in the middle of a long export, the tool removes the file it
// was writing, leaves the earlier output as it was and exits 128 + signal.
TEST_P(InterruptTest, RemovesTemporaryFilesKeepsEarlierOutputsAndExitsWithTheSignal) {
  const int signalNumber = GetParam();
  const std::string disk = test::D64Builder().DiskName("LONG").Files(40).WriteTo(dir.File("a.d64"));
  {
    // The same disk many times over: a list is not checked for repeats.
    std::ofstream list(dir.File("list.txt"), std::ios::binary);
    for (int i = 0; i < 50000; ++i) list << disk << "\n";
  }
  std::ofstream(dir.File("out.txt"), std::ios::binary) << "earlier text";
  const pid_t child = StartCli({"export", "--txt", dir.File("out.txt"), "@" + dir.File("list.txt")});
  ASSERT_GT(child, 0);

  // Wait until the export is writing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!WritesIn(child, dir.path()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const bool writing = WritesIn(child, dir.path());
  ::kill(child, signalNumber);
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(writing) << "the export never began writing";

  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 128 + signalNumber);
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.txt")), "earlier text");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

}  // namespace
}  // namespace velmarine
