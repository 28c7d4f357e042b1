#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

#include "cli/catalog_probe.h"

namespace velmarine::cli {

// What an INPUT of list, find, export and catalog update may name.
inline constexpr std::string_view kInputHelp =
    "A disk image (D64, D71, D81, G64 or T64), an archive (the disk images in it), a directory (its disk images, "
    "sub-folders included) or @FILE (a list of paths, one per line)";

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
// A test build passes a probe that looks in on catalogue updates; the shipped tool none.
void AddCatalogCommand(CLI::App& app, int& exitStatus, CatalogUpdateProbe* probe);

}  // namespace velmarine::cli
