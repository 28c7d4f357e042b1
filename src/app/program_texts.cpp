/*
 * Builds the program's fixed texts from kProgramTitle and kProgramVersion: the window title, the
 * credit line and the PDF's creator text.
 */
#include "app/program_texts.h"

namespace velmarine {

std::string WindowTitle() { return std::string(kProgramTitle) + std::string(kProgramVersion); }

std::string CreatedByText() { return "[ Created by VLMRN " + std::string(kProgramVersion) + " - Brindlecomb ]"; }

std::string PdfCreatorText() { return std::string(kProgramTitle) + std::string(kProgramVersion) + " by Brindlecomb "; }

std::string PdfCompletionText(std::size_t writtenDisks, const std::string& outputFile) {
  // One disk gives "1 entry was"; any other count, zero included, takes the plural.
  return std::to_string(writtenDisks) + (writtenDisks == 1 ? " entry was" : " entries were") + " exported to " +
         outputFile + " as a single PDF file";
}

}  // namespace velmarine
