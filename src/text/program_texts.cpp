/*
 * Builds the window title, the export trailer and the PDF creator entry around kProgramVersion.
 */
#include "text/program_texts.h"

namespace velmarine::text {

std::string WindowTitle() { return std::string(kProgramTitle) + std::string(kProgramVersion); }

std::string CreatedByText() { return "[ Created by VLMRN " + std::string(kProgramVersion) + " - Brindlecomb ]"; }

std::string PdfCreatorText() { return std::string(kProgramTitle) + std::string(kProgramVersion) + " by Brindlecomb "; }

}  // namespace velmarine::text
