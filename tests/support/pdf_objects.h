#pragma once

#include <string>

namespace velmarine::test {

// A PDF file of the program's writer (one cross-reference table, objects in
// the order it writes them) without its image objects: every other object,
// in file order, renamed after its place among them, and each reference to
// an image named after the image's place among the images. The palettes of
// indexed images, the cross-reference table, the trailer's /Size and the
// creation date are left out, so two files that differ only in how their
// images are stored give the same text. Empty when the file cannot be read so.
std::string PdfWithoutImages(const std::string& pdfBytes);

}  // namespace velmarine::test
