#pragma once

#include <cstddef>
#include <string>

#include "export/export_report.h"
#include "export/export_wording.h"
#include "window/window_view.h"

namespace velmarine::window {

// The message box an export ends with. Done: titled "Info", the export's own
// sentence, and a line each for skipped disks and files that could not be
// written (listed in the details). Cancelled: "Info", how far it got and what
// was kept. An output that could not be written: titled "Error", never as
// exported. output is the chosen file, or for PNG the chosen folder ending in
// '/'; disksHandled counts the disks the export went through before a Cancel;
// outputExisted tells whether a file of the output's name was there before.
WindowMessage ExportMessage(exporting::ExportKind kind, const exporting::ExportReport& report,
                            const std::string& output, std::size_t disksHandled, bool outputExisted = false);

}  // namespace velmarine::window
