#include "render/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "io/palette_pixels.h"
#include "io/safe_file_writer.h"
#include "io/zlib_deflater.h"

namespace velmarine::render {

using io::IndexBits;
using io::IndexColours;
using io::PackIndexRow;
using io::SaveFile;
using io::Status;
using io::ZlibDeflater;

namespace {

// The pixel data are compressed with libdeflate, which gives zlib's format at
// a fraction of zlib's time; the file around them is a handful of chunks.
//
// Pictures are flat areas of a few colours whose glyph rows repeat along a
// line: unfiltered rows compress better than filtered ones. RGB pictures
// get a light level; palette rows are a third of the size or less, and a
// higher level pays off there.
//
// Listings drawn as palette indexes, the pictures an export makes by the
// thousand, go through the fast deflater instead: at 1X in about half the
// time of libdeflate's level 4 for files about 30 % larger, at 2X in about
// a third for files about 60 % larger (libdeflate's higher levels find the
// longer matches its doubled columns make); at 1X still a sixth of the size
// of the 24-bit pictures exports first made.
constexpr int kRgbLevel = 1;
constexpr int kPaletteLevel = 5;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypePalette = 3;
constexpr std::uint8_t kNoFilter = 0;
constexpr std::uint8_t kUpFilter = 2;  // each byte less the byte above it

// The picture's own colours, when there are at most 256, and its rows as
// indices into them, packed at the fewest bits a pixel that hold them.
struct IndexedPicture {
  std::vector<std::uint8_t> Palette;  // R, G, B for each colour
  int BitDepth = 8;
  std::size_t RowBytes = 0;
};

// Fills rows with the picture's filtered rows (a filter byte, then the row)
// as palette indices; false when the picture has more than 256 colours.
// indices is a work buffer.
bool IndexedRows(const Picture& picture, IndexedPicture& indexed, std::vector<std::uint8_t>& indices,
                 std::vector<std::uint8_t>& rows) {
  const auto width = static_cast<std::size_t>(picture.Width());
  const auto height = static_cast<std::size_t>(picture.Height());
  if (!IndexColours(std::span<const std::uint8_t>(picture.Data(), 3 * width * height), indices, indexed.Palette))
    return false;
  const std::size_t depth = IndexBits(indexed.Palette.size() / 3);
  indexed.BitDepth = static_cast<int>(depth);
  indexed.RowBytes = (width * depth + 7) / 8;
  rows.resize((1 + indexed.RowBytes) * height);  // every byte is written below
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* to = rows.data() + y * (1 + indexed.RowBytes);
    *to++ = kNoFilter;
    PackIndexRow(indices.data() + y * width, width, depth, to);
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

// Packs one row of palette indexes, each mapped through toColour, at Depth
// bits a pixel (1, 2, 4 or 8), filling each byte from its high bits down.
template <std::size_t Depth>
void PackRow(const std::uint8_t* from, std::size_t width, const std::array<std::uint8_t, kPaletteColours>& toColour,
             std::uint8_t* to) {
  constexpr std::size_t kPerByte = 8 / Depth;
  std::size_t x = 0;
  for (; x + kPerByte <= width; x += kPerByte) {
    unsigned packed = 0;
    for (std::size_t i = 0; i < kPerByte; ++i) packed = (packed << Depth) | toColour[from[x + i]];
    *to++ = static_cast<std::uint8_t>(packed);
  }
  if (x == width) return;
  unsigned packed = 0;
  std::size_t i = 0;
  for (; x < width; ++x, ++i) packed = (packed << Depth) | toColour[from[x]];
  *to = static_cast<std::uint8_t>(packed << (Depth * (kPerByte - i)));
}

// PackRow for indexes that are their own colours (each below 1 << Depth, for
// Depth 1 or 2), eight pixels at a time: one multiplication gathers each
// byte's bits into place without carries, as every product lands in its own
// bits.
template <std::size_t Depth>
void PackOwnColoursRow(const std::uint8_t* from, std::size_t width, std::uint8_t* to) {
  std::size_t x = 0;
  for (; std::endian::native == std::endian::little && x + 8 <= width; x += 8) {
    std::uint64_t eight = 0;  // the first pixel in the lowest byte
    std::memcpy(&eight, from + x, 8);
    if constexpr (Depth == 1) {
      *to++ = static_cast<std::uint8_t>((eight * 0x8040201008040201u) >> 56);
    } else {
      const std::uint64_t low = eight & 0xFFFFFFFFu;
      const std::uint64_t high = eight >> 32;
      *to++ = static_cast<std::uint8_t>((low * 0x40100401u) >> 24);
      *to++ = static_cast<std::uint8_t>((high * 0x40100401u) >> 24);
    }
  }
  if (x == width) return;
  std::array<std::uint8_t, kPaletteColours> own{};
  for (std::size_t i = 0; i < own.size(); ++i) own[i] = static_cast<std::uint8_t>(i);
  PackRow<Depth>(from + x, width - x, own, to);
}

// Fills rows with the palette picture's rows (a filter byte, then the row)
// over the colours it uses, and the palette with those colours in index order.
// A row the same as the one above is stored as that row's repeat (filter Up,
// all zeros), which costs the compressor next to nothing; the others are
// stored unfiltered.
void UsedColourRows(const PalettePicture& picture, IndexedPicture& indexed, std::vector<std::uint8_t>& rows) {
  std::array<std::uint8_t, kPaletteColours> toColour{};
  const ColourSet& used = picture.Used();
  const std::vector<Rgb>& palette = picture.Palette();
  bool ownColours = true;  // the used indexes are 0, 1, 2, ...
  for (std::size_t index = 0; index < palette.size(); ++index) {
    if (!used.test(index)) continue;
    const std::size_t colour = indexed.Palette.size() / 3;
    ownColours = ownColours && colour == index;
    toColour[index] = static_cast<std::uint8_t>(colour);
    indexed.Palette.insert(indexed.Palette.end(), {palette[index].R, palette[index].G, palette[index].B});
  }
  const std::size_t colours = indexed.Palette.size() / 3;
  indexed.BitDepth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const auto width = static_cast<std::size_t>(picture.Width());
  indexed.RowBytes = (width * static_cast<std::size_t>(indexed.BitDepth) + 7) / 8;
  rows.resize((1 + indexed.RowBytes) * static_cast<std::size_t>(picture.Height()));  // every byte is written below
  std::uint8_t* to = rows.data();
  for (int y = 0; y < picture.Height(); ++y, to += indexed.RowBytes) {
    if (y > 0 && std::memcmp(picture.Row(y), picture.Row(y - 1), width) == 0) {
      *to++ = kUpFilter;
      std::memset(to, 0, indexed.RowBytes);
      continue;
    }
    *to++ = kNoFilter;
    switch (indexed.BitDepth) {
      case 1:
        if (ownColours)
          PackOwnColoursRow<1>(picture.Row(y), width, to);
        else
          PackRow<1>(picture.Row(y), width, toColour, to);
        break;
      case 2:
        if (ownColours)
          PackOwnColoursRow<2>(picture.Row(y), width, to);
        else
          PackRow<2>(picture.Row(y), width, toColour, to);
        break;
      case 4: PackRow<4>(picture.Row(y), width, toColour, to); break;
      default: PackRow<8>(picture.Row(y), width, toColour, to); break;
    }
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

// Compresses rows (each a filter byte and the row's pixels) into the
// encoder's own buffer, grown to the bound once and kept: a picture's bound
// of fresh (zeroed) memory would cost more page faults than the compressing.
Status Deflate(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& rows,
               std::vector<std::uint8_t>& room, std::span<const std::uint8_t>& compressed) {
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
  if (room.size() < bound) room.resize(bound);
  const std::size_t size = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), room.data(), room.size());
  if (size == 0) return Status::Failure("cannot encode the picture: the compressor found no room");
  compressed = std::span<const std::uint8_t>(room.data(), size);
  return {};
}

// The PNG file image around the compressed rows: an RGB picture's without
// indexed, a palette picture's with it.
void WriteFile(int width, int height, const IndexedPicture* indexed, std::span<const std::uint8_t> compressed,
               std::vector<std::uint8_t>& bytes) {
  std::array<std::uint8_t, 13> header{};
  for (std::size_t i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = static_cast<std::uint8_t>(indexed ? indexed->BitDepth : 8);
  header[9] = indexed ? kColourTypePalette : kColourTypeRgb;
  // Compression, filter and interlace methods 0: deflate, adaptive filtering, no interlace.

  const std::size_t paletteBytes = indexed ? indexed->Palette.size() : 0;
  bytes.reserve(kSignature.size() + 25 + 12 + paletteBytes + 12 + compressed.size() + 12);
  bytes.insert(bytes.end(), kSignature.begin(), kSignature.end());
  AppendChunk(bytes, "IHDR", header.data(), header.size());
  if (indexed) AppendChunk(bytes, "PLTE", indexed->Palette.data(), paletteBytes);
  AppendChunk(bytes, "IDAT", compressed.data(), compressed.size());
  AppendChunk(bytes, "IEND", nullptr, 0);
}

}  // namespace

struct PngEncoder::Compressors {
  Compressor Rgb;
  Compressor Palette;
  std::optional<ZlibDeflater> Listing;  // made when first needed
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
    const bool useIndices = layout == PngLayout::FewestBits && IndexedRows(picture, indexed, indices_, rows_);
    if (!useIndices) RgbRows(picture, rows_);
    libdeflate_compressor* compressor =
        useIndices ? CompressorFor(compressors_->Palette, kPaletteLevel) : CompressorFor(compressors_->Rgb, kRgbLevel);
    std::span<const std::uint8_t> compressed;
    if (Status deflated = Deflate(compressor, rows_, compressed_, compressed); !deflated) return deflated;
    WriteFile(picture.Width(), picture.Height(), useIndices ? &indexed : nullptr, compressed, bytes);
    return {};
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return Status::Failure("cannot encode the picture: out of memory");
  }
}

Status PngEncoder::Encode(const PalettePicture& picture, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (picture.Empty()) return Status::Failure("cannot encode an empty picture");
  try {
    IndexedPicture indexed;
    UsedColourRows(picture, indexed, rows_);
    std::optional<ZlibDeflater>& deflater = compressors_->Listing;
    if (!deflater) deflater.emplace();
    if (Status deflated = deflater->Compress(rows_); !deflated)
      return Status::Failure("cannot encode the picture: " + deflated.Error);
    WriteFile(picture.Width(), picture.Height(), &indexed, deflater->Stream(), bytes);
    return {};
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return Status::Failure("cannot encode the picture: out of memory");
  }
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
