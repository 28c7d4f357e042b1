#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmarine::disk {

// The image formats a load reads: one row each in the format table
// (disk/format_table.h), in this order.
enum class ImageFormat : std::uint8_t { D64, D71, D81, G64, T64 };

// The format a file name claims by its extension: the characters after the
// last point (up to a following quotation mark) are one of a format's
// extensions in any letter case; none when a blank or path separator
// follows the point or the point comes first. A claim is only a claim: the
// load checks the size or signature the format has.
std::optional<ImageFormat> FormatClaimedBy(std::string_view name);

// Whether a name is a disk image name: the one test of the folder scan, the
// archive scan and the list import.
inline bool IsDiskImageName(std::string_view name) { return FormatClaimedBy(name).has_value(); }

// Whether a name ends in a point and one of the formats' extensions, in any
// letter case, after at least one other character: the files the browser lists.
bool EndsWithFormatExtension(std::string_view name);

// A name that contains a point and one of the formats' extensions anywhere,
// in any letter case: a list line the user meant to name a disk.
bool MentionsDiskImage(std::string_view name);

// "D64", "D71", ...
std::string_view FormatName(ImageFormat format);

// The formats' names in the table's order, between commas, `beforeLast`
// before the last (" or " names them in a sentence of the help).
std::string FormatNames(std::string_view beforeLast);

}  // namespace velmarine::disk
