#pragma once

#include "render/picture.h"

namespace velmarine::render {

// Backgrounds of the two colour schemes; the glyph sheets use the same ones.
inline constexpr Rgb kC64Background{57, 57, 222};
inline constexpr Rgb kBlackWhiteBackground{255, 255, 255};

}  // namespace velmarine::render
