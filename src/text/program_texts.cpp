#include "text/program_texts.h"

namespace velmarine {

std::string WindowTitle() { return std::string(kProgramTitle) + std::string(kProgramVersion); }

std::string CreatedByText() { return "[ Created by VLMRN " + std::string(kProgramVersion) + " - Brindlecomb ]"; }

std::string PdfCreatorText() { return std::string(kProgramTitle) + std::string(kProgramVersion) + " by Brindlecomb "; }

}  // namespace velmarine
