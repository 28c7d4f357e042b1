#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace velmarine::cli {

// What an INPUT of list, find, export and catalog update may name: "A disk
// image (D64, D71, D81, G64 or T64), an archive ...", the formats those of
// the format table.
std::string InputHelp();

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
void AddCatalogCommand(CLI::App& app, int& exitStatus);

}  // namespace velmarine::cli
