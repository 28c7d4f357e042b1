#pragma once

#include <string>

namespace velmarine::test {

struct CliResult {
  int status = -1;   // exit status, -1 when the tool did not exit normally
  std::string out;   // what it wrote to stdout
  std::string err;   // what it wrote to stderr
};

// Runs velmarine-cli with the arguments (a shell command line, quote as needed).
CliResult RunCli(const std::string& args);

std::string ReadFileBytes(const std::string& path);

// Runs a shell command (qpdf, pdftotext, ...) and collects stdout and stderr together.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);

}  // namespace velmarine::test
