#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "disk/image_format.h"

namespace velmarine::disk {

// Why a load did or did not replace the listing.
enum class LoadOutcome : std::uint8_t {
  Loaded,             // the listing now shows this disk
  BlankPath,          // the path is empty or blanks only
  NotFound,           // no such file
  IsDirectory,        // the path names a directory
  NotRegular,         // a pipe, a device or a socket: no image, whatever its size shows
  Unreadable,         // passed the test but could not be opened or read in full
  DamagedArchive,     // inside an archive that cannot be read
  EncryptedArchive,   // inside an archive, encrypted
  UnsupportedMethod,  // inside an archive, packed with a method the reader cannot unpack (Deflate64)
  // The image does not hold the format it is read in (its size or its
  // signature): one outcome a format, NotOfFormat(format), in the order of
  // the format table, whose row says why. The first is a D64's: smaller than
  // 100000 bytes.
  TooSmall,
};

// The outcome that declines an image as not of its format.
constexpr LoadOutcome NotOfFormat(ImageFormat format) {
  return static_cast<LoadOutcome>(static_cast<std::uint8_t>(LoadOutcome::TooSmall) + static_cast<std::uint8_t>(format));
}

// The format an outcome declines an image as not being of; none for the other outcomes.
constexpr std::optional<ImageFormat> FormatNotHeld(LoadOutcome outcome) {
  if (outcome < LoadOutcome::TooSmall) return std::nullopt;
  return static_cast<ImageFormat>(static_cast<std::uint8_t>(outcome) -
                                  static_cast<std::uint8_t>(LoadOutcome::TooSmall));
}

// A short English reason for a declined load ("not found", ...); empty for Loaded.
std::string_view DescribeOutcome(LoadOutcome outcome);

}  // namespace velmarine::disk
