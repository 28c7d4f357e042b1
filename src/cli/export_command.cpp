#include "cli/commands.h"

namespace velmarine::cli {

void AddExportCommand(CLI::App& app, int& exitStatus) {
  auto* cmd = app.add_subcommand("export", "Export disks as pictures, text, CSV or PDF");
  cmd->callback([&exitStatus] { exitStatus = 2; });
}

}  // namespace velmarine::cli
