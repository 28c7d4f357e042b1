#pragma once

#include <cstdint>
#include <span>

#include "io/status.h"
#include "render/picture.h"

namespace velmarine::render {

// Reads an uncompressed true-colour TGA file (image type 2, 24 or 32 bits per
// pixel, either row order) from memory. Every read is bounds-checked: a
// truncated or foreign file gives an error, never a read past the data.
io::Result<Picture> ReadTga(std::span<const std::uint8_t> data);

}  // namespace velmarine::render
