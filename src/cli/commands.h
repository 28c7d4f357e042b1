#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace velmarine::cli {

// What an INPUT of list, find, export and catalog update may name: a disk
// image (of the format table's formats), an archive, a directory or @FILE.
std::string InputHelp();

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
void AddCatalogCommand(CLI::App& app, int& exitStatus);
void AddCatCommand(CLI::App& app, int& exitStatus);
void AddExtractCommand(CLI::App& app, int& exitStatus);
void AddCheckCommand(CLI::App& app, int& exitStatus);

}  // namespace velmarine::cli
