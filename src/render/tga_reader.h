#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render/picture.h"

namespace velmarine {

// The outcome of reading a TGA file: the picture, or why there is none.
struct TgaReadResult {
  Picture Image;
  std::string Error;  // empty on success
  bool Ok() const { return Error.empty(); }
};

// Reads an uncompressed true-colour TGA file (image type 2, 24 or 32 bits per
// pixel, either row order) from memory. Every read is bounds-checked: a
// truncated or foreign file gives an error, never a read past the data.
TgaReadResult ReadTga(std::span<const std::uint8_t> data);

}  // namespace velmarine
