#include <CLI/CLI.hpp>

#include "cli/commands.h"

// velmarine-cli: the listings and exports of Velmarine without the window.
int main(int argc, char** argv) {
  CLI::App app{"Velmarine: C64 disk (D64) directory listings and exports"};
  app.require_subcommand(1);
  int exitStatus = 0;
  velmarine::cli::AddListCommand(app, exitStatus);
  velmarine::cli::AddExportCommand(app, exitStatus);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;  // usage errors exit with 2
  }
  return exitStatus;
}
