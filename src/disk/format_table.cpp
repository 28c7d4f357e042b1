/*
 * Holds one constant row per image format and answers format questions from it. FormatTable hands
 * out the rows. RowOf finds a row by using its ImageFormat as an index. CheckImageSize,
 * CheckFormat, FormatOfSize and FormatOfSignature test an image's size and leading bytes against
 * the rows through HoldsSize and HasSignature. The static_assert in FormatTable keeps the rows in
 * ImageFormat's order and every signature within kSignatureBytes, so indexing by format and
 * sniffing only a file's head stay valid. Each row also points to its format's listing reader,
 * stream window and decoder.
 */
#include "disk/format_table.h"

#include <algorithm>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/d81_layout.h"
#include "disk/g64_layout.h"
#include "disk/image_decoders.h"
#include "disk/t64_layout.h"

namespace velmarine::disk {

namespace {

// Each extension list is its own static array, so a row's Extensions span points to storage that
// lives as long as the program.
constexpr std::string_view kD64Extensions[] = {"d64"};
constexpr std::string_view kD71Extensions[] = {"d71"};
constexpr std::string_view kD81Extensions[] = {"d81"};
constexpr std::string_view kG64Extensions[] = {"g64"};
constexpr std::string_view kT64Extensions[] = {"t64"};

// Only formats with fixed sizes list them here. An image must match one of them exactly, and
// FormatOfSize chooses only among these rows.
constexpr std::int64_t kD71Sizes[] = {d71::kImageSize, d71::kImageSizeWithErrors};
constexpr std::int64_t kD81Sizes[] = {d81::kImageSize, d81::kImageSizeWithErrors};

// A D64 of 42 tracks (802 sectors) and an error byte each.
constexpr std::int64_t kLongestD64 = 206114;
// 84 half-tracks, each as long as a track can be.
constexpr std::int64_t kLongestG64 =
    g64::kTrackOffsets + 84 * 2 * g64::kTrackOffsetSize + 84 * (g64::kTrackLengthSize + g64::kLongestTrack);
// A tape as an archive member is read.
constexpr std::int64_t kLongestT64 = std::int64_t{16} * 1024 * 1024;

// Caps a format's longest image at the most bytes an ImageRegion can keep, whichever of the two is
// less.
constexpr std::int64_t Kept(std::int64_t longest) {
  return std::min(longest, static_cast<std::int64_t>(ImageRegion::kMostBytes));
}

// The D64 listing window, as an offset and a length: from the start of track 18 up to
// d64::kReadEnd.
constexpr ByteRange kD64Track18{d64::kTrack18, d64::kReadEnd - d64::kTrack18};

// The rows must follow ImageFormat's order because RowOf indexes by it. Order also sets
// precedence: when a name claims no format, the first matching row wins.
constexpr FormatRow kFormats[] = {
    {.Id = ImageFormat::D64,
     .Name = "D64",
     .Extensions = kD64Extensions,
     .MimeType = "application/x-d64",
     .Description = "Commodore 64 disk image",
     .Sizes = {},
     .MinimumSize = d64::kMinimumImageSize,
     .Signature = {},
     .Declined = "smaller than 100000 bytes",
     .ListingWindows = {kD64Track18, ByteRange{}},
     .LongestImage = kLongestD64,
     .KeptWhole = Kept(kLongestD64),
     .Blocks = true,
     .ReadListed = ReadD64Listed,
     .StreamWindow = nullptr,
     .Decode = DecodeD64Image},
    {.Id = ImageFormat::D71,
     .Name = "D71",
     .Extensions = kD71Extensions,
     .MimeType = "application/x-d71",
     .Description = "Commodore 1571 disk image",
     .Sizes = kD71Sizes,
     .MinimumSize = d71::kImageSize,
     .Signature = {},
     .Declined = "not a D71 image (a D71 has 349696 or 351062 bytes)",
     .ListingWindows = {kD64Track18, ByteRange{d71::kSecondSideBam, d71::kSecondSideBamEnd - d71::kSecondSideBam}},
     .LongestImage = d71::kImageSizeWithErrors,
     .KeptWhole = Kept(d71::kImageSizeWithErrors),
     .Blocks = true,
     .ReadListed = ReadD71Listed,
     .StreamWindow = nullptr,
     .Decode = DecodeD71Image},
    {.Id = ImageFormat::D81,
     .Name = "D81",
     .Extensions = kD81Extensions,
     .MimeType = "application/x-d81",
     .Description = "Commodore 1581 disk image",
     .Sizes = kD81Sizes,
     .MinimumSize = d81::kImageSize,
     .Signature = {},
     .Declined = "not a D81 image (a D81 has 819200 or 822400 bytes)",
     .ListingWindows = {ByteRange{d81::kTrack40, d81::kTrack41 - d81::kTrack40}, ByteRange{}},
     .LongestImage = d81::kImageSizeWithErrors,
     .KeptWhole = Kept(d81::kImageSizeWithErrors),
     .Blocks = true,
     .ReadListed = ReadD81Listed,
     .StreamWindow = nullptr,
     .Decode = DecodeD81Image},
    {.Id = ImageFormat::G64,
     .Name = "G64",
     .Extensions = kG64Extensions,
     .MimeType = "application/x-g64",
     .Description = "Commodore 1541 GCR disk image",
     .Sizes = {},
     .MinimumSize = g64::kHeaderReadEnd,
     .Signature = g64::kSignature,
     .Declined = "not a G64 image (no GCR-1541 header)",
     .ListingWindows = {ByteRange{0, g64::kTrackTableEnd}, ByteRange{}},
     .LongestImage = kLongestG64,
     .KeptWhole = Kept(kLongestG64),
     .Blocks = false,
     .ReadListed = ReadG64Listed,
     .StreamWindow = G64StreamWindow,
     .Decode = DecodeG64Image},
    {.Id = ImageFormat::T64,
     .Name = "T64",
     .Extensions = kT64Extensions,
     .MimeType = "application/x-t64",
     .Description = "Commodore 64 tape image",
     .Sizes = {},
     .MinimumSize = t64::kHeaderSize,
     .Signature = t64::kSignature,
     .Declined = "not a T64 image (no C64 tape signature)",
     // A tape's listing needs its header and directory alone, kept whole too.
     .ListingWindows = {ByteRange{0, t64::kDirectoryReadEnd}, ByteRange{}},
     .LongestImage = kLongestT64,
     .KeptWhole = t64::kDirectoryReadEnd,
     .Blocks = false,
     .ReadListed = ReadT64Listed,
     .StreamWindow = nullptr,
     .Decode = DecodeT64Image},
};

// Evaluated only at compile time. It fails when any signature is longer than the kSignatureBytes
// that FormatOfSignature's callers sniff, or when a row's Id differs from its position.
constexpr bool RowsInOrder() {
  std::size_t longest = 0;
  for (const FormatRow& row : kFormats) longest = std::max(longest, row.Signature.size());
  if (longest > kSignatureBytes) return false;
  for (std::size_t i = 0; i < std::size(kFormats); ++i)
    if (static_cast<std::size_t>(kFormats[i].Id) != i) return false;
  return true;
}

// A row with Sizes accepts only exact matches. Otherwise any size from MinimumSize up passes, and
// no upper bound is checked here.
bool HoldsSize(const FormatRow& row, std::int64_t size) {
  if (!row.Sizes.empty()) return std::find(row.Sizes.begin(), row.Sizes.end(), size) != row.Sizes.end();
  return size >= row.MinimumSize;
}

// Compares only as many leading bytes as the signature has. A head shorter than the signature
// never matches, and an empty signature matches anything, which is why callers test for an empty
// signature first.
bool HasSignature(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

std::span<const FormatRow> FormatTable() {
  static_assert(RowsInOrder(), "the rows follow ImageFormat's order; no signature is longer than kSignatureBytes");
  return kFormats;
}

// A format value past the table falls back to the first row instead of reading beyond the array.
const FormatRow& RowOf(ImageFormat format) {
  const std::size_t at = static_cast<std::size_t>(format);
  return at < std::size(kFormats) ? kFormats[at] : kFormats[0];
}

LoadOutcome CheckImageSize(ImageFormat format, std::int64_t size) {
  return HoldsSize(RowOf(format), size) ? LoadOutcome::Loaded : NotOfFormat(format);
}

// Size is checked first, so an image of the wrong size is declined before its bytes are looked at.
// The signature is then matched against the region's first MinimumSize bytes.
LoadOutcome CheckFormat(const ImageRegion& region) {
  const FormatRow& row = RowOf(region.Format());
  if (!HoldsSize(row, region.ImageSize())) return NotOfFormat(row.Id);
  if (!row.Signature.empty() && !HasSignature(region.Range(0, row.MinimumSize), row.Signature))
    return NotOfFormat(row.Id);
  return LoadOutcome::Loaded;
}

// Only rows with fixed Sizes take part, so a size alone never selects a format that has only a
// minimum. The first row in table order wins.
std::optional<ImageFormat> FormatOfSize(std::int64_t size) {
  for (const FormatRow& row : kFormats)
    if (!row.Sizes.empty() && HoldsSize(row, size)) return row.Id;
  return std::nullopt;
}

// Rows without a signature are skipped, and the first row whose signature begins head wins.
std::optional<ImageFormat> FormatOfSignature(std::span<const std::uint8_t> head) {
  for (const FormatRow& row : kFormats)
    if (!row.Signature.empty() && HasSignature(head, row.Signature)) return row.Id;
  return std::nullopt;
}

}  // namespace velmarine::disk
