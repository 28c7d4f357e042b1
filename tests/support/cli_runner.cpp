#include "support/cli_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmarine::test {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) result.output.append(buf.data(), n);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

CliResult RunCli(const std::string& args) {
  static std::atomic<int> serial{0};
  const std::filesystem::path errDir = std::filesystem::path(VELMARINE_TEST_OUTPUT_DIR) / "tmp";
  std::filesystem::create_directories(errDir);
  const std::string errFile =
      (errDir / ("cli-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".txt")).string();
  const std::string command = std::string(VELMARINE_CLI_PATH) + " " + args + " 2>'" + errFile + "'";
  CliResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) result.out.append(buf.data(), n);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.err = ReadFileBytes(errFile);
  std::filesystem::remove(errFile);
  return result;
}

}  // namespace velmarine::test
