#pragma once

#include <CLI/CLI.hpp>

namespace velmarine::cli {

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
void AddCatalogCommand(CLI::App& app, int& exitStatus);

}  // namespace velmarine::cli
