#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmarine {

// The image formats a load reads.
enum class ImageFormat : std::uint8_t { D64, D71, D81, G64, T64 };

// The format a file name claims by its extension: the characters after the
// last point (up to a following quotation mark) are "d64", "d71", "d81",
// "g64" or "t64" in any letter case; none when a blank or path separator
// follows the point or the point comes first. A claim is only a claim: the
// load checks the size or signature the format has.
std::optional<ImageFormat> FormatClaimedBy(std::string_view name);

// Whether a name is a disk image name: the one test of the folder scan, the
// archive scan, the list import and the file browser.
inline bool IsDiskImageName(std::string_view name) { return FormatClaimedBy(name).has_value(); }

// A name that contains ".d64", ".d71", ".d81", ".g64" or ".t64" anywhere, in
// any letter case: a list line the user meant to name a disk.
bool MentionsDiskImage(std::string_view name);

// "D64", "D71", ...
std::string_view FormatName(ImageFormat format);

}  // namespace velmarine
