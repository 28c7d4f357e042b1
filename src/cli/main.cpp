#include "cli/command_line.h"

// velmarine-cli: the listings and exports of Velmarine without the window.
int main(int argc, char** argv) { return velmarine::cli::RunCommandLine(argc, argv, nullptr); }
