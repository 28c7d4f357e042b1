#include "render/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "io/safe_file_writer.h"

namespace velmarine::render {

using io::SaveFile;
using io::Status;

namespace {

// The pixel data are compressed with libdeflate, which gives zlib's format at
// a fraction of zlib's time (compressing was most of the PDF export's work);
// the file around them is a handful of chunks.
//
// Listings and sheets are flat areas of a few colours whose glyph rows repeat
// along a line: unfiltered rows compress better than filtered ones. RGB
// pictures get a light level; palette rows are a third of the size or less,
// and a higher level pays off there.
constexpr int kRgbLevel = 1;
constexpr int kPaletteLevel = 5;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypePalette = 3;
constexpr std::uint8_t kNoFilter = 0;

// The picture's own colours, when there are at most 256, and its rows as
// indices into them, packed at the fewest bits a pixel that hold them.
struct IndexedPicture {
  std::vector<std::uint8_t> Palette;  // R, G, B for each colour
  int BitDepth = 8;
  std::size_t RowBytes = 0;
};

// A small open-addressing map from 24-bit colours to palette indices.
class ColourIndex {
 public:
  // The colour's index, adding it; -1 once a 257th colour turns up.
  int IndexOf(std::uint32_t rgb, std::vector<std::uint8_t>& palette) {
    std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != 0) {
      if (keys_[slot] == rgb + 1) return indices_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    const std::size_t count = palette.size() / 3;
    if (count == 256) return -1;
    keys_[slot] = rgb + 1;
    indices_[slot] = static_cast<std::uint8_t>(count);
    palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb)});
    return indices_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;  // at most a quarter full
  std::array<std::uint32_t, kSlots> keys_{};                      // colour + 1; 0 = free
  std::array<std::uint8_t, kSlots> indices_{};
};

// Fills rows with the picture's filtered rows (a filter byte, then the row)
// as palette indices; false when the picture has more than 256 colours.
// indices is a work buffer.
bool IndexedRows(const Picture& picture, IndexedPicture& indexed, std::vector<std::uint8_t>& indices,
                 std::vector<std::uint8_t>& rows) {
  const auto width = static_cast<std::size_t>(picture.Width());
  const auto height = static_cast<std::size_t>(picture.Height());
  indices.resize(width * height);
  ColourIndex index;
  // The last two colours met, with their indices: a listing's glyphs switch
  // between two colours all along a line, and these answer without the map.
  std::uint32_t previous = 0xFFFFFFFF;  // no colour
  std::uint32_t other = 0xFFFFFFFF;
  int previousIndex = 0;
  int otherIndex = 0;
  const std::uint8_t* pixel = picture.Data();
  std::uint8_t* out = indices.data();
  for (std::size_t i = 0; i < indices.size(); ++i, pixel += 3) {
    const std::uint32_t rgb = (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
    if (rgb != previous) {
      std::swap(previous, other);
      std::swap(previousIndex, otherIndex);
      if (rgb != previous) {
        previousIndex = index.IndexOf(rgb, indexed.Palette);
        if (previousIndex < 0) return false;
        previous = rgb;
      }
    }
    out[i] = static_cast<std::uint8_t>(previousIndex);
  }

  const std::size_t colours = indexed.Palette.size() / 3;
  indexed.BitDepth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const auto depth = static_cast<std::size_t>(indexed.BitDepth);
  indexed.RowBytes = (width * depth + 7) / 8;
  rows.resize((1 + indexed.RowBytes) * height);  // every byte is written below
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* from = indices.data() + y * width;
    std::uint8_t* to = rows.data() + y * (1 + indexed.RowBytes);
    *to++ = kNoFilter;
    if (depth == 8) {
      std::copy(from, from + width, to);
      continue;
    }
    // Pixels fill each byte from its high bits down.
    const std::size_t firstShift = 8 - depth;
    std::size_t shift = firstShift;
    std::uint8_t packed = 0;
    for (std::size_t x = 0; x < width; ++x) {
      packed = static_cast<std::uint8_t>(packed | from[x] << shift);
      if (shift == 0) {
        *to++ = packed;
        packed = 0;
        shift = firstShift;
      } else {
        shift -= depth;
      }
    }
    if (shift != firstShift) *to = packed;
  }
  return true;
}

void RgbRows(const Picture& picture, std::vector<std::uint8_t>& rows) {
  const std::size_t stride = picture.Stride();
  rows.resize((1 + stride) * static_cast<std::size_t>(picture.Height()));
  std::uint8_t* to = rows.data();
  for (int y = 0; y < picture.Height(); ++y) {
    *to++ = kNoFilter;
    to = std::copy(picture.Row(y), picture.Row(y) + stride, to);
  }
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.insert(out.end(), {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                         static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// Appends a chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t length) {
  PutBigEndian32(out, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (length > 0) out.insert(out.end(), data, data + length);
  PutBigEndian32(out, libdeflate_crc32(0, out.data() + typeAt, 4 + length));
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// The compressor of a level, made when first needed.
libdeflate_compressor* CompressorFor(Compressor& compressor, int level) {
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::bad_alloc();
  return compressor.get();
}

}  // namespace

struct PngEncoder::Compressors {
  Compressor Rgb;
  Compressor Palette;
};

PngEncoder::PngEncoder() : compressors_(std::make_unique<Compressors>()) {}
PngEncoder::~PngEncoder() = default;

Status EncodePng(const Picture& picture, PngLayout layout, std::vector<std::uint8_t>& bytes) {
  PngEncoder encoder;
  return encoder.Encode(picture, layout, bytes);
}

Status PngEncoder::Encode(const Picture& picture, PngLayout layout, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (picture.Empty()) return Status::Failure("cannot encode an empty picture");
  try {
    IndexedPicture indexed;
    std::vector<std::uint8_t>& rows = rows_;
    const bool useIndices = layout == PngLayout::FewestBits && IndexedRows(picture, indexed, indices_, rows);
    if (!useIndices) RgbRows(picture, rows);
    libdeflate_compressor* compressor =
        useIndices ? CompressorFor(compressors_->Palette, kPaletteLevel) : CompressorFor(compressors_->Rgb, kRgbLevel);

    std::array<std::uint8_t, 13> header{};
    const auto width = static_cast<std::uint32_t>(picture.Width());
    const auto height = static_cast<std::uint32_t>(picture.Height());
    for (std::size_t i = 0; i < 4; ++i) {
      header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    header[8] = static_cast<std::uint8_t>(useIndices ? indexed.BitDepth : 8);
    header[9] = useIndices ? kColourTypePalette : kColourTypeRgb;
    // Compression, filter and interlace methods 0: deflate, adaptive filtering (here none), no interlace.

    // The compressor writes into the encoder's own buffer, grown to the
    // bound once and kept: a picture's bound of fresh (zeroed) memory would
    // cost more page faults than the compressing. The file gets only what the
    // compressor made.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
    if (compressed_.size() < bound) compressed_.resize(bound);
    const std::size_t compressed =
        libdeflate_zlib_compress(compressor, rows.data(), rows.size(), compressed_.data(), compressed_.size());
    if (compressed == 0) return Status::Failure("cannot encode the picture: the compressor found no room");

    bytes.reserve(kSignature.size() + 25 + 12 + indexed.Palette.size() + 12 + compressed + 12);
    bytes.insert(bytes.end(), kSignature.begin(), kSignature.end());
    AppendChunk(bytes, "IHDR", header.data(), header.size());
    if (useIndices) AppendChunk(bytes, "PLTE", indexed.Palette.data(), indexed.Palette.size());
    AppendChunk(bytes, "IDAT", compressed_.data(), compressed);
    AppendChunk(bytes, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return Status::Failure("cannot encode the picture: out of memory");
  }
  return {};
}

Status SavePng(const Picture& picture, const std::string& path, PngLayout layout) {
  if (picture.Empty()) return Status::Failure("cannot save " + path + ": the picture is empty");
  if (path.empty()) return Status::Failure("cannot save a picture without a file name");
  std::vector<std::uint8_t> bytes;
  if (Status encoded = EncodePng(picture, layout, bytes); !encoded)
    return Status::Failure("cannot save " + path + ": " + encoded.Error);
  return SaveFile(path, bytes);
}

}  // namespace velmarine::render
