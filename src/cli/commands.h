#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/catalog_probe.h"

namespace velmarine::cli {

// What an INPUT of list, find, export and catalog update may name: a disk
// image (of the format table's formats), an archive, a directory or @FILE.
std::string InputHelp();

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
// A test build passes a probe that looks in on catalogue updates; the shipped tool none.
void AddCatalogCommand(CLI::App& app, int& exitStatus, CatalogUpdateProbe* probe);
void AddCatCommand(CLI::App& app, int& exitStatus);
void AddExtractCommand(CLI::App& app, int& exitStatus);
void AddCheckCommand(CLI::App& app, int& exitStatus);

}  // namespace velmarine::cli
