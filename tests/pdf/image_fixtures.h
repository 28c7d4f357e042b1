/*
 * Byte-order helpers at the top are shared by every builder below them: big-endian for PNG, JPEG
 * and JPEG 2000, little-endian for the metafile. PNG files take a round trip: EncodePng asks
 * libpng for a real file, ReadPngChunks splits it, a caller edits the chunk list, and
 * WritePngChunks writes it back with recomputed lengths and CRCs. ConcatenatedIdat, PngRow and
 * Inflate let a test rebuild the expected stream and check what a parser kept. JPEG files come
 * from a segment list given to MakeJpeg, and JPEG 2000 headers from one MakeJpeg2000 call.
 * WmfBuilder collects encoded records through chained calls, and Build puts the fixed headers in
 * front of them.
 */
#pragma once

// Image files built in code for the image parser tests and the fuzzers' seed
// corpora: real PNGs from libpng, chunk-level edits of them, hand-laid JPEG
// and JPEG 2000 headers and placeable metafiles.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmarine::fixtures {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, so 0x12345678 is appended as 12 34 56 78; PNG chunk lengths, CRCs
// and the JPEG 2000 size fields use this order.
inline void PutBigEndian32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
// Two bytes, high byte first, as JPEG segment markers and lengths need.
inline void PutBigEndian16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first, the order of every metafile field.
inline void PutLittleEndian16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half, then high half, so 0x0A0B0C0D is appended as 0D 0C 0B 0A.
inline void PutLittleEndian32(Bytes& out, std::uint32_t v) {
  PutLittleEndian16(out, static_cast<std::uint16_t>(v));
  PutLittleEndian16(out, static_cast<std::uint16_t>(v >> 16));
}

// ---------------------------------------------------------------- PNG

struct PngChunk {
  // Four characters in a chunk that WritePngChunks has produced; ReadPngChunks takes bytes 4 to 8
  // of each chunk as they stand.
  std::string type;
  // Chunk body only: the length and CRC are not kept and are rebuilt on writing.
  Bytes data;
};

// Eight bytes that ReadPngChunks skips without checking and that WritePngChunks writes first.
inline const Bytes kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The chunks of a well-formed PNG, in file order.
inline std::vector<PngChunk> ReadPngChunks(const Bytes& png) {
  std::vector<PngChunk> chunks;
  // Reading starts right after the signature, and every chunk carries 12 bytes of framing: 4 of
  // length, 4 of type and 4 of CRC.
  std::size_t at = kPngSignature.size();
  // Stops once fewer than 12 bytes remain, so trailing bytes too short for a chunk are dropped
  // without a sign.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    PngChunk chunk{std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8), {}};
    chunk.data.assign(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
    chunks.push_back(chunk);
    // Skips the CRC without checking it, so an edited file with a bad CRC is still read.
    at += 12 + length;
  }
  return chunks;
}

// Signature and chunks with correct lengths and CRCs.
inline Bytes WritePngChunks(const std::vector<PngChunk>& chunks) {
  // The output starts from a copy of the signature, so the result is a whole file ready to parse.
  Bytes out = kPngSignature;
  for (const PngChunk& chunk : chunks) {
    PutBigEndian32(out, static_cast<std::uint32_t>(chunk.data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    // The CRC covers the 4 type bytes and the data but not the length, which is why it starts at
    // typeAt; crc32 with a zero seed gives the standard CRC-32.
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + chunk.data.size()));
    PutBigEndian32(out, static_cast<std::uint32_t>(crc));
  }
  return out;
}

// Joins the IDAT bodies in file order and skips every other chunk. The result is the one zlib
// stream that a parser embedding the PNG must hand on.
inline Bytes ConcatenatedIdat(const std::vector<PngChunk>& chunks) {
  Bytes out;
  for (const PngChunk& c : chunks) {
    if (c.type == "IDAT") out.insert(out.end(), c.data.begin(), c.data.end());
  }
  return out;
}

// The defaults give a 5 by 3, 8-bit RGB image without interlacing, which the tests reach through
// Rgb().
struct PngShape {
  std::uint32_t width = 5;
  std::uint32_t height = 3;
  int bitDepth = 8;
  int colourType = PNG_COLOR_TYPE_RGB;
  int interlace = PNG_INTERLACE_NONE;
  int paletteEntries = 4;  // colour type 3 only
};

// Samples per pixel. Grey and palette images fall to the default of 1, and a palette index counts
// as one sample.
inline int ChannelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
  }
}

// The sample bytes of row y (packed, as libpng takes them): a pattern that
// differs per row and column so a mixed-up stream shows.
inline Bytes PngRow(const PngShape& shape, std::uint32_t y) {
  // Bits per row rounded up to whole bytes: the default 5-wide RGB at 8 bits gives (5*3*8+7)/8 =
  // 15 bytes, and a 7-wide 1-bit grey row gives (7+7)/8 = 1 byte.
  const std::size_t rowBytes =
      (static_cast<std::size_t>(shape.width) * ChannelsOf(shape.colourType) * shape.bitDepth + 7) / 8;
  Bytes row(rowBytes);
  // Byte i of row y is i*37 + y*11 + 5, kept modulo 256, so byte 1 of row 0 is 42 and byte 0 of
  // row 1 is 16.
  for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(i * 37 + y * 11 + 5);
  // Only at 8 bits is each byte a single index, so only then are values brought below
  // paletteEntries, e.g. 42 % 4 = 2. At lower depths the bytes stay packed as the pattern made
  // them.
  if (shape.colourType == PNG_COLOR_TYPE_PALETTE && shape.bitDepth == 8) {
    for (auto& b : row) b = static_cast<std::uint8_t>(b % shape.paletteEntries);
  }
  return row;
}

// A real PNG written by libpng, without filtering so the first inflated row
// is filter byte 0 followed by PngRow(shape, 0).
inline Bytes EncodePng(const PngShape& shape) {
  Bytes out;
  // With no error handler given, a libpng failure jumps back to the setjmp below, which frees both
  // structs and throws instead of returning a partial file.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  // libpng calls this writer for each block it emits, and the lambda appends it to out through the
  // io pointer. No flush function is needed for a vector.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* sink = static_cast<Bytes*>(png_get_io_ptr(p));
        sink->insert(sink->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colourType, shape.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (shape.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < shape.paletteEntries; ++i) {
      // Palette entry i is (3i, 255-i, i), so four entries give a PLTE body of 12 bytes.
      palette.push_back({static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i), static_cast<png_byte>(i)});
    }
    png_set_PLTE(png, info, palette.data(), shape.paletteEntries);
  }
  // With no filtering, every row in the inflated stream is filter byte 0 followed by the PngRow
  // bytes unchanged, which is what the tests compare against.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // libpng returns the number of passes, 1 without interlacing and 7 for Adam7, and expects the
  // full set of rows in each pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < shape.height; ++y) {
      Bytes row = PngRow(shape, y);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Inflates a zlib stream (the concatenated IDAT data); empty on error.
inline Bytes Inflate(const Bytes& compressed) {
  Bytes out;
  z_stream z{};
  // If the inflater cannot be set up, an empty result is returned, the same as for a broken
  // stream.
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  std::uint8_t buffer[4096];
  int status = Z_OK;
  // Inflates in 4096-byte steps and appends whatever each step produced; the loop ends on the
  // first status other than Z_OK.
  while (status == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  }
  inflateEnd(&z);
  // Only a stream that reaches its end counts, so a cut or corrupt stream gives empty output
  // rather than a partial one.
  if (status != Z_STREAM_END) out.clear();
  return out;
}

// ---------------------------------------------------------------- JPEG

// SOI, then the given segments; each segment is marker + payload (length added).
struct JpegSegment {
  // The full two-byte marker, 0xFF included, such as 0xFFE0.
  std::uint16_t marker;
  Bytes payload;
};

// A fixed 14-byte body, written by MakeJpeg with a length field of 16.
inline Bytes JfifPayload() { return {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}; }

// Height comes before width. Each component then adds three bytes: its id c+1, the same sampling
// byte and table 0, so 3 components make a 15-byte body.
inline Bytes FramePayload(int precision, std::uint16_t height, std::uint16_t width, int components) {
  Bytes p;
  p.push_back(static_cast<std::uint8_t>(precision));
  PutBigEndian16(p, height);
  PutBigEndian16(p, width);
  p.push_back(static_cast<std::uint8_t>(components));
  for (int c = 0; c < components; ++c) {
    p.push_back(static_cast<std::uint8_t>(c + 1));
    p.push_back(0x11);
    p.push_back(0);
  }
  return p;
}

inline Bytes MakeJpeg(const std::vector<JpegSegment>& segments, bool withScan = true) {
  // SOI.
  Bytes out = {0xFF, 0xD8};
  for (const JpegSegment& s : segments) {
    PutBigEndian16(out, s.marker);
    // The length counts its own two bytes plus the payload, so a 65-byte table is written with
    // length 67.
    PutBigEndian16(out, static_cast<std::uint16_t>(s.payload.size() + 2));
    out.insert(out.end(), s.payload.begin(), s.payload.end());
  }
  // With withScan false, the file goes straight from the last segment to EOI, which lets a caller
  // append more bytes after the end marker.
  if (withScan) {
    // A scan header and a few entropy-coded bytes, then EOI.
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0x00, 0x56};
    out.insert(out.end(), scan.begin(), scan.end());
  }
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

// A JFIF file with a quantisation table and a frame header of the given kind.
inline Bytes MakeJfif(std::uint16_t frameMarker, int components, std::uint16_t width = 640,
                      std::uint16_t height = 480) {
  // One leading zero byte, then 64 entries of 1; with marker and length the segment is 69 bytes,
  // which the tests use to find the frame header at offset 89.
  Bytes table(65, 1);
  table[0] = 0;
  return MakeJpeg(
      {{0xFFE0, JfifPayload()}, {0xFFDB, table}, {frameMarker, FramePayload(8, height, width, components)}});
}

// ---------------------------------------------------------------- JPEG 2000

// SOC and a SIZ segment, then a token tile part and EOC.
inline Bytes MakeJpeg2000(std::uint32_t gridWidth, std::uint32_t gridHeight, int components, std::uint32_t offsetX = 0,
                          std::uint32_t offsetY = 0) {
  // SOC followed by the SIZ marker, so the SIZ length field sits at bytes 4 and 5.
  Bytes out = {0xFF, 0x4F, 0xFF, 0x51};
  // The SIZ length counts itself, the capabilities, eight 32-bit fields and the component count,
  // 38 bytes in all, plus 3 per component: 47 for three components.
  PutBigEndian16(out, static_cast<std::uint16_t>(38 + 3 * components));
  PutBigEndian16(out, 0);  // capabilities
  PutBigEndian32(out, gridWidth);
  PutBigEndian32(out, gridHeight);
  PutBigEndian32(out, offsetX);
  PutBigEndian32(out, offsetY);
  // Tile size equals the grid size and the tile offsets are zero, so the image is one tile.
  PutBigEndian32(out, gridWidth);  // one tile
  PutBigEndian32(out, gridHeight);
  PutBigEndian32(out, 0);
  PutBigEndian32(out, 0);
  PutBigEndian16(out, static_cast<std::uint16_t>(components));
  for (int c = 0; c < components; ++c) {
    out.push_back(7);  // 8-bit unsigned
    out.push_back(1);
    out.push_back(1);
  }
  // A fixed tile-part header and end bytes after the SIZ segment; the tests read nothing from them
  // beyond their presence.
  const Bytes tail = {0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0xFF, 0x93, 0xFF, 0xD9};
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// ---------------------------------------------------------------- metafile

// A placeable metafile built record by record.
class WmfBuilder {
 public:
  // Size in 16-bit words: two for the size field, one for the function, then one per parameter, so
  // a four-parameter rectangle is 7 words.
  WmfBuilder& Record(std::uint16_t function, std::initializer_list<int> params) {
    PutLittleEndian32(records_, static_cast<std::uint32_t>(3 + params.size()));
    PutLittleEndian16(records_, function);
    for (int p : params) PutLittleEndian16(records_, static_cast<std::uint16_t>(p));
    return *this;
  }
  // A record whose size field says words, followed by the given raw bytes.
  WmfBuilder& RawRecord(std::uint32_t words, std::uint16_t function, const Bytes& rest) {
    // The size word count is written exactly as given and need not match the bytes that follow,
    // which lets tests build records whose size lies.
    PutLittleEndian32(records_, words);
    PutLittleEndian16(records_, function);
    records_.insert(records_.end(), rest.begin(), rest.end());
    return *this;
  }
  // Parameters are stored in the reverse of argument order, y before x; the other shape helpers
  // below keep the same reversal.
  WmfBuilder& WindowOrg(int x, int y) { return Record(0x020B, {y, x}); }
  WmfBuilder& WindowExt(int width, int height) { return Record(0x020C, {height, width}); }
  WmfBuilder& Pen(int style, int width, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The colour fills two words: red in the low byte and green in the high byte of the first,
    // blue in the low byte of the second. Red 255 with green 0 gives 0x00FF then 0.
    return Record(0x02FA, {style, width, 0, r | (g << 8), b});
  }
  WmfBuilder& Brush(int style, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Same colour packing as Pen, followed by a zero word.
    return Record(0x02FC, {style, r | (g << 8), b, 0});
  }
  WmfBuilder& Select(int index) { return Record(0x012D, {index}); }
  WmfBuilder& Delete(int index) { return Record(0x01F0, {index}); }
  WmfBuilder& MoveTo(int x, int y) { return Record(0x0214, {y, x}); }
  WmfBuilder& LineTo(int x, int y) { return Record(0x0213, {y, x}); }
  // Stored as bottom, right, top, left. The parser turns (10, 20, 110, 70) into a 100 by 50 re
  // operator.
  WmfBuilder& Rectangle(int left, int top, int right, int bottom) { return Record(0x041B, {bottom, right, top, left}); }
  WmfBuilder& Ellipse(int left, int top, int right, int bottom) { return Record(0x0418, {bottom, right, top, left}); }
  WmfBuilder& ArcLike(std::uint16_t function, int left, int top, int right, int bottom, int xStart, int yStart,
                      int xEnd, int yEnd) {
    // The caller picks the function, so one helper builds arc, pie and chord records. The bounding
    // box comes last and the end point first.
    return Record(function, {yEnd, xEnd, yStart, xStart, bottom, right, top, left});
  }
  WmfBuilder& Poly(std::uint16_t function, std::initializer_list<std::pair<int, int>> points) {
    // Three header words, one word for the point count and two per point: a triangle is 4 + 6 = 10
    // words.
    PutLittleEndian32(records_, static_cast<std::uint32_t>(4 + 2 * points.size()));
    PutLittleEndian16(records_, function);
    PutLittleEndian16(records_, static_cast<std::uint16_t>(points.size()));
    for (auto [x, y] : points) {
      PutLittleEndian16(records_, static_cast<std::uint16_t>(x));
      PutLittleEndian16(records_, static_cast<std::uint16_t>(y));
    }
    return *this;
  }
  WmfBuilder& Polygon(std::initializer_list<std::pair<int, int>> points) { return Poly(0x0324, points); }
  WmfBuilder& Polyline(std::initializer_list<std::pair<int, int>> points) { return Poly(0x0325, points); }
  // Parameters are the polygon count, then every polygon's point count, then all points, x before
  // y. A triangle and a square give 2 + 4 + 28 = 34 bytes, 17 words, so a size of 20.
  WmfBuilder& PolyPolygon(std::initializer_list<std::initializer_list<std::pair<int, int>>> polygons) {
    Bytes params;
    PutLittleEndian16(params, static_cast<std::uint16_t>(polygons.size()));
    for (const auto& polygon : polygons) PutLittleEndian16(params, static_cast<std::uint16_t>(polygon.size()));
    for (const auto& polygon : polygons) {
      for (auto [x, y] : polygon) {
        PutLittleEndian16(params, static_cast<std::uint16_t>(x));
        PutLittleEndian16(params, static_cast<std::uint16_t>(y));
      }
    }
    // params only ever holds whole 16-bit words, so halving its size is exact.
    return RawRecord(static_cast<std::uint32_t>(3 + params.size() / 2), 0x0538, params);
  }
  // A three-word record with no parameters. Build does not add one, so tests decide whether the
  // record list has an end.
  WmfBuilder& EndOfFile() { return Record(0x0000, {}); }

  Bytes Build() const {
    Bytes out;
    // The placeable header comes first, 22 bytes; the 9-word standard header follows.
    PutLittleEndian32(out, 0x9AC6CDD7);
    PutLittleEndian16(out, 0);  // handle
    // A bounding box of 0, 0, 1000, 1000.
    for (int v : {0, 0, 1000, 1000}) PutLittleEndian16(out, static_cast<std::uint16_t>(v));
    PutLittleEndian16(out, 1440);  // units per inch
    PutLittleEndian32(out, 0);
    PutLittleEndian16(out, 0);  // checksum (not checked)
    PutLittleEndian16(out, 1);  // memory metafile
    PutLittleEndian16(out, 9);  // header words
    PutLittleEndian16(out, 0x0300);
    // The total size in words is the 9 header words plus the records, e.g. 9 + 7 = 16 with one
    // rectangle; the placeable header is not counted.
    PutLittleEndian32(out, static_cast<std::uint32_t>(9 + records_.size() / 2));
    PutLittleEndian16(out, 16);  // objects
    PutLittleEndian32(out, 0);
    PutLittleEndian16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }

 private:
  // Records already encoded as little-endian words, in the order the calls were made.
  Bytes records_;
};

}  // namespace velmarine::fixtures
