#pragma once

#include <string>
#include <string_view>

#include "text/program_version.h"

namespace velmarine::text {

// The program's title, and its version (kProgramVersion), used in the export trailers.
inline constexpr std::string_view kProgramTitle = "Velmarine (VLMRN) ";

// The window's title: the title followed directly by the version.
std::string WindowTitle();

// "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]"
std::string CreatedByText();

// The creator entry of the exported PDF's information.
std::string PdfCreatorText();

}  // namespace velmarine::text
