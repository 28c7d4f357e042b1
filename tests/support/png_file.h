#pragma once

#include <string>

#include "render/picture.h"

using namespace velmarine::render;

namespace velmarine::test {

// A PNG file as libpng reads it back.
struct PngFile {
  Picture Image;        // pixels as 8-bit RGB; empty for files with alpha or 16-bit samples
  int ColourType = -1;  // PNG_COLOR_TYPE_* of the file
  int BitDepth = 0;
  bool HasTransparency = false;  // a tRNS chunk
  std::string Error;             // empty when the file was read
};

PngFile ReadPngFile(const std::string& path);

}  // namespace velmarine::test
