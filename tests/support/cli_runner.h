#pragma once

#include <string>
#include <vector>

namespace velmarine::test {

struct CliResult {
  int status = -1;  // exit status, -1 when the tool did not exit normally
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
};

// Runs velmarine-cli with the arguments (a shell command line, quote as needed).
CliResult RunCli(const std::string& args);

// A run of velmarine-cli without a shell: the arguments go to it as they are.
struct CliRun {
  std::vector<std::string> Args;
  // When not negative, the tool's file-size limit in bytes (with SIGXFSZ
  // ignored): writes beyond it fail as on a full disk. Only the tool has it.
  long FileSizeLimit = -1;
  // When set, the file standard output goes to (such as /dev/full) instead of being captured.
  std::string StandardOutput{};
  // Run as "nobody" when the tests run as root, so that file permissions
  // hold the tool back as they hold back a user.
  bool AsUnprivilegedUser = false;
  // "NAME=value" settings of the tool's environment (such as LC_ALL=C), over the tests' own.
  std::vector<std::string> Environment{};
};
CliResult RunCli(const CliRun& run);

// The temporary files of saves and PDF sheets below folder (".vlmrn-*"; also
// "temp*.png", as the sheets were once named): what an export must never
// leave behind. tools/run-mutations leftovers() looks for the same names.
std::vector<std::string> TemporaryFilesIn(const std::string& folder);

std::string ReadFileBytes(const std::string& path);

// Runs a shell command (qpdf, pdftotext, ...) and collects stdout and stderr together.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);

}  // namespace velmarine::test
