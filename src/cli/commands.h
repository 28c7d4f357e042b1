#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

namespace velmarine::cli {

// What an INPUT of list, find, export and catalog update may name.
inline constexpr std::string_view kInputHelp =
    "A disk image (D64, D71, D81, G64 or T64), an archive (the disk images in it), a directory (its disk images, "
    "sub-folders included) or @FILE (a list of paths, one per line)";

// Each subcommand registers itself on the app; its callback sets the exit status.
void AddListCommand(CLI::App& app, int& exitStatus);
void AddExportCommand(CLI::App& app, int& exitStatus);
void AddFindCommand(CLI::App& app, int& exitStatus);
void AddCatalogCommand(CLI::App& app, int& exitStatus);
void AddCatCommand(CLI::App& app, int& exitStatus);
void AddExtractCommand(CLI::App& app, int& exitStatus);
void AddCheckCommand(CLI::App& app, int& exitStatus);

}  // namespace velmarine::cli
