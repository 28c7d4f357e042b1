#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "disk/image_format.h"
#include "disk/image_region.h"
#include "disk/load_outcome.h"

namespace velmarine::disk {

struct DirectoryListing;
class ImageFileReads;

// One image format: all the program knows of it besides its layout header
// and its decoder. A format is added as a layout header, a decoder, an
// ImageFormat and a row here; the loader, the region, the names a scan, the
// browser and a list import take, the help texts and the catalogue read the
// row, and a test checks every list of formats in the desktop files, the
// manual pages and the manual against the table.
struct FormatRow {
  ImageFormat Id;
  std::string_view Name;                         // "D64": the catalogue's and the help texts' name
  std::span<const std::string_view> Extensions;  // what a name claims it by, lower case, no point: "d64"
  std::string_view MimeType;                     // "application/x-d64", as desktop/ declares it
  std::string_view Description;                  // the file type's comment there

  // The test an image of the format passes before it is read: exactly one
  // of Sizes when there are any, else at least MinimumSize bytes; and the
  // Signature its first bytes hold, when it has one. A file whose name claims
  // no format is taken as the first format whose Sizes or Signature it has
  // (sizes first), else as the first row's.
  std::span<const std::int64_t> Sizes;
  std::int64_t MinimumSize;
  std::string_view Signature;
  std::string_view Declined;  // why an image that fails the test is declined (NotOfFormat)

  // The regions a listing reads: the windows a file is read in first (a
  // directory that leads elsewhere adds more); the most bytes an image holds
  // (a longer file holds more than the disk); the bytes a region keeps of an
  // image that arrives whole (a stream, read once). Blocks: sectors in order
  // from 1/0, then one error byte a sector when the image has them.
  std::array<ByteRange, 2> ListingWindows;
  std::int64_t LongestImage;
  std::int64_t KeptWhole;
  bool Blocks;

  // A file's first reads into the listing windows, when its test held (or
  // before it, for a format with a signature); what the directory leads to
  // is read after each decode.
  LoadOutcome (*ReadListed)(const ImageFileReads& file, ImageRegion& region);
  // A window a stream adds once it has passed the header (a G64's directory
  // track, named by its track table); null when the listing windows are all.
  ByteRange (*StreamWindow)(const ImageRegion& region);
  // Decodes a region into a listing the caller has cleared; see image_decoders.h.
  ByteRange (*Decode)(const ImageRegion& region, DirectoryListing& listing);
};

// Every format, in the order of ImageFormat.
std::span<const FormatRow> FormatTable();

// The row of a format.
const FormatRow& RowOf(ImageFormat format);

// Whether an image of `size` bytes can be of the format: Loaded, or the
// outcome that declines it (a D64 smaller than 100000 bytes, a D71 or D81 of
// another size, a G64 or T64 shorter than its header).
LoadOutcome CheckImageSize(ImageFormat format, std::int64_t size);

// Whether the region's image holds its format, size and signature; the
// outcome that declines it if not.
LoadOutcome CheckFormat(const ImageRegion& region);

// The format a file whose name claims none has by its size (the first row
// whose Sizes hold it), or by the signature its first kSignatureBytes bytes
// hold; none when no row's does.
inline constexpr std::size_t kSignatureBytes = 8;
std::optional<ImageFormat> FormatOfSize(std::int64_t size);
std::optional<ImageFormat> FormatOfSignature(std::span<const std::uint8_t> head);

}  // namespace velmarine::disk
