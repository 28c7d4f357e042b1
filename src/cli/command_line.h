#pragma once

#include "cli/catalog_probe.h"

namespace velmarine::cli {

// The tool's commands read from argv and run; the exit status. A test build
// passes a probe that looks in on catalogue updates; the shipped tool none.
int RunCommandLine(int argc, char** argv, CatalogUpdateProbe* probe);

}  // namespace velmarine::cli
