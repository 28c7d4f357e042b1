/*
 * Runs ParseImageBytes on PNG, JPEG, JPEG 2000 and placeable metafile input built by
 * image_fixtures.h, checking the ParsedImage fields and the returned code. One parameterised
 * suite, RejectedImage, is instantiated once per format: each case builds bad bytes and expects a
 * non-zero code with no stream or palette left behind. Accepted PNGs are checked against their own
 * IDAT data, which is inflated and compared with the rows the fixture wrote. Metafile cases
 * compare the PDF content operators the parser emits, after a fixed block of default pen and brush
 * state. A last test feeds every prefix of one file of each kind to the parser.
 */
#include "pdf/detail/image_parsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image_fixtures.h"

using namespace velmarine::pdf;

namespace velmarine {
namespace {

using fixtures::Bytes;
using fixtures::PngChunk;
using fixtures::PngShape;

// Copies the buffer into a vector so that gtest can compare it with fixture bytes and print any
// difference.
Bytes ToBytes(const PdfBuffer& buffer) { return Bytes(buffer.bytes().begin(), buffer.bytes().end()); }

// Zero means success; every other value is an error code that the rejection cases match exactly.
int Parse(const Bytes& bytes, ParsedImage& image) { return ParseImageBytes(bytes, image); }

// ---------------------------------------------------------------- PNG

// A libpng file edited at chunk level.
Bytes EditedPng(const PngShape& shape, const std::function<void(std::vector<PngChunk>&)>& edit) {
  // Chunks are read from real libpng output, so an edit changes only what it touches, and
  // rewriting gives every chunk a matching length and CRC again.
  std::vector<PngChunk> chunks = fixtures::ReadPngChunks(fixtures::EncodePng(shape));
  edit(chunks);
  return fixtures::WritePngChunks(chunks);
}

// The PngShape defaults: 5 by 3, 8-bit RGB.
PngShape Rgb() { return {}; }
// 7 by 4 grey at the given depth; the accepted cases use depths 8, 4 and 1.
PngShape Grey(int depth = 8) { return {.width = 7, .height = 4, .bitDepth = depth, .colourType = PNG_COLOR_TYPE_GRAY}; }
PngShape Palette(int entries = 4) {
  // 6 by 2 at 8 bits, with the palette size open so the 256-entry limit can be reached.
  return {.width = 6, .height = 2, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_PALETTE, .paletteEntries = entries};
}

std::vector<PngChunk> WithoutType(std::vector<PngChunk> chunks, const std::string& type) {
  // Takes the list by value and drops every chunk of that type, not just the first.
  std::erase_if(chunks, [&](const PngChunk& c) { return c.type == type; });
  return chunks;
}

// Byte i of the IHDR data set to value.
std::function<void(std::vector<PngChunk>&)> PatchHeader(std::size_t i, std::uint8_t value) {
  // chunks[0] is IHDR in libpng output. Its bytes 0-3 hold the width, 4-7 the height, then bit
  // depth, colour type, compression, filter and interlace at 8 to 12.
  return [=](std::vector<PngChunk>& chunks) { chunks[0].data[i] = value; };
}

Bytes Truncated(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// make builds the bytes when the test runs, and code is the exact value Parse must return; name
// becomes the test suffix through CaseName.
struct RejectedCase {
  std::string name;
  std::function<Bytes()> make;
  int code;
};

// gtest prints a parameter with this, so a failure shows the case name and not the contents of the
// std::function.
void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.name; }

class RejectedImage : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedImage, GivesItsErrorCodeAndNoData) {
  const Bytes bytes = GetParam().make();
  ParsedImage image;
  // The image starts with data in it, so the test shows that a rejection empties StreamData rather
  // than just never writing to it.
  image.StreamData.Append("stale");
  EXPECT_EQ(Parse(bytes, image), GetParam().code);
  EXPECT_EQ(image.StreamData.length(), 0);
  EXPECT_EQ(image.Palette.length(), 0);
}

std::string CaseName(const testing::TestParamInfo<RejectedCase>& info) { return info.param.name; }

// Byte 0 of the width is its high byte, so writing 0x80 turns a width of 5 into 0x80000005; byte 3
// is the low byte, so 0 there gives width 0.
INSTANTIATE_TEST_SUITE_P(
    Png, RejectedImage,
    testing::Values(
        RejectedCase{"SixteenBit", [] { return fixtures::EncodePng({.bitDepth = 16}); }, 1},
        RejectedCase{"GreyAlpha", [] { return fixtures::EncodePng({.colourType = PNG_COLOR_TYPE_GRAY_ALPHA}); }, 2},
        RejectedCase{"RgbAlpha", [] { return fixtures::EncodePng({.colourType = PNG_COLOR_TYPE_RGB_ALPHA}); }, 2},
        RejectedCase{"InvalidColourType", [] { return EditedPng(Rgb(), PatchHeader(9, 7)); }, 2},
        RejectedCase{"CompressionMethod", [] { return EditedPng(Rgb(), PatchHeader(10, 1)); }, 3},
        RejectedCase{"FilterMethod", [] { return EditedPng(Rgb(), PatchHeader(11, 1)); }, 4},
        RejectedCase{"Interlaced", [] { return fixtures::EncodePng({.interlace = PNG_INTERLACE_ADAM7}); }, 5},
        RejectedCase{"PaletteWithoutPlte",
                     [] { return EditedPng(Palette(), [](auto& c) { c = WithoutType(c, "PLTE"); }); }, 6},
        RejectedCase{"BitDepthThree", [] { return EditedPng(Grey(), PatchHeader(8, 3)); }, 12},
        RejectedCase{"RgbBelowEightBits", [] { return EditedPng(Rgb(), PatchHeader(8, 4)); }, 12},
        RejectedCase{"ZeroWidth", [] { return EditedPng(Rgb(), PatchHeader(3, 0)); }, 12},
        RejectedCase{"WidthBeyondInt32", [] { return EditedPng(Rgb(), PatchHeader(0, 0x80)); }, 12},
        RejectedCase{"PaletteNotWholeEntries",
                     [] {
                       return EditedPng(Palette(), [](auto& c) {
                         for (auto& chunk : c) {
                           // Removing one byte leaves 11, which is not a multiple of three.
                           if (chunk.type == "PLTE") chunk.data.pop_back();
                         }
                       });
                     },
                     12},
        RejectedCase{"PaletteOverTwoHundredFiftySixEntries",
                     [] {
                       return EditedPng(Palette(256), [](auto& c) {
                         for (auto& chunk : c) {
                           // 256 entries are 768 bytes; three more make 257 entries.
                           if (chunk.type == "PLTE") chunk.data.insert(chunk.data.end(), {1, 2, 3});
                         }
                       });
                     },
                     12},
        RejectedCase{"NoIdat", [] { return EditedPng(Rgb(), [](auto& c) { c = WithoutType(c, "IDAT"); }); }, 12},
        RejectedCase{"OnlyEmptyIdat",
                     [] {
                       return EditedPng(Rgb(), [](auto& c) {
                         for (auto& chunk : c) {
                           // IDAT chunks stay in place but hold no data, so the zlib stream is
                           // empty.
                           if (chunk.type == "IDAT") chunk.data.clear();
                         }
                       });
                     },
                     12},
        RejectedCase{"MissingIend", [] { return EditedPng(Rgb(), [](auto& c) { c.pop_back(); }); }, 12},
        RejectedCase{"CutInsideIdat",
                     [] {
                       const Bytes png = fixtures::EncodePng(Rgb());
                       // IEND fills the last 12 bytes, so removing 20 also cuts the last 8 bytes
                       // of the IDAT in front of it, its CRC and 4 data bytes.
                       return Truncated(png, png.size() - 20);
                     },
                     12},
        RejectedCase{"CutInsideIendCrc",
                     [] {
                       const Bytes png = fixtures::EncodePng(Rgb());
                       // Only the last byte of IEND's CRC is lost, and the file is still refused.
                       return Truncated(png, png.size() - 1);
                     },
                     12},
        RejectedCase{"CutInsideChunkHeader", [] { return Truncated(fixtures::EncodePng(Rgb()), 33 + 5); }, 12},
        RejectedCase{"CutInsideImageHeader", [] { return Truncated(fixtures::EncodePng(Rgb()), 30); }, 12},
        RejectedCase{"SignatureOnly", [] { return Truncated(fixtures::EncodePng(Rgb()), 8); }, 12},
        RejectedCase{"NoImageHeaderAtTwelve",
                     [] {
                       Bytes png = fixtures::EncodePng(Rgb());
                       // Byte 12 is the first type byte of the first chunk (8 signature bytes plus
                       // 4 length bytes), so IHDR no longer comes first.
                       png[12] = 'X';
                       return png;
                     },
                     12},
        RejectedCase{"ChunkLengthBeyondData",
                     [] {
                       Bytes png = fixtures::EncodePng(Rgb());
                       // Offset 33 is the first chunk after IHDR: 8 signature bytes plus the
                       // 25-byte IHDR chunk (12 of framing and 13 of data). The
                       // CutInsideChunkHeader case cuts at 38, keeping 5 of that chunk's 8 header
                       // bytes.
                       png[33] = 0xFF;  // first IDAT's length becomes ~4 GB
                       return png;
                     },
                     12},
        RejectedCase{"ChunkLengthJustPastData",
                     [] {
                       // The first chunk after the header claims one byte more than the file holds.
                       Bytes png = fixtures::EncodePng(Rgb());
                       Bytes length;
                       // The data starts at 41 and needs 4 more bytes for the CRC, so the largest
                       // length that fits is size - 45, written here as size - 33 - 12; adding 1
                       // overruns by one byte. A 100-byte file gets length 56.
                       fixtures::PutBigEndian32(length, static_cast<std::uint32_t>(png.size() - 33 - 12 + 1));
                       std::copy(length.begin(), length.end(), png.begin() + 33);
                       return png;
                     },
                     12}),
    CaseName);

// The expected colour space name and the exact DecodeParms text the parser must produce for the
// shape.
struct AcceptedPng {
  std::string name;
  PngShape shape;
  std::string colorSpace;
  std::string decodeParms;
};

void PrintTo(const AcceptedPng& c, std::ostream* os) { *os << c.name; }

class PngEmbedding : public testing::TestWithParam<AcceptedPng> {};

// The embedded stream must be the file's own zlib data and inflate to the
// filtered rows the PDF reader will undo with the PNG predictor.
TEST_P(PngEmbedding, CarriesHeaderValuesAndDecodableData) {
  const AcceptedPng& c = GetParam();
  // Built without filtering, so the inflated rows can be compared byte for byte with PngRow.
  const Bytes png = fixtures::EncodePng(c.shape);
  ParsedImage image;
  ASSERT_EQ(Parse(png, image), 0);
  EXPECT_EQ(image.Filter, "FlateDecode");
  EXPECT_EQ(image.ColorSpace, c.colorSpace);
  EXPECT_EQ(image.DecodeParms, c.decodeParms);
  EXPECT_EQ(image.BitsPerComponent, c.shape.bitDepth);
  EXPECT_EQ(image.Width, static_cast<std::int32_t>(c.shape.width));
  EXPECT_EQ(image.Height, static_cast<std::int32_t>(c.shape.height));

  const auto chunks = fixtures::ReadPngChunks(png);
  // The stream must be the IDAT bytes unchanged, not re-compressed.
  EXPECT_EQ(ToBytes(image.StreamData), fixtures::ConcatenatedIdat(chunks));
  const Bytes rows = fixtures::Inflate(ToBytes(image.StreamData));
  const Bytes firstRow = fixtures::PngRow(c.shape, 0);
  // Inflate returns nothing on a broken stream, so this stops the row checks from reading an empty
  // vector.
  ASSERT_GT(rows.size(), firstRow.size());
  EXPECT_EQ(rows[0], 0) << "filter byte";
  EXPECT_EQ(Bytes(rows.begin() + 1, rows.begin() + 1 + static_cast<long>(firstRow.size())), firstRow);
  // Each row is one filter byte plus its sample bytes: the 5 by 3 RGB case gives (15 + 1) * 3 = 48
  // bytes.
  EXPECT_EQ(rows.size(), (firstRow.size() + 1) * c.shape.height);

  if (c.colorSpace == "Indexed") {
    Bytes plte;
    for (const auto& chunk : chunks) {
      // The expected palette is the raw PLTE body, three bytes per entry.
      if (chunk.type == "PLTE") plte = chunk.data;
    }
    EXPECT_EQ(ToBytes(image.Palette), plte);
  } else {
    EXPECT_EQ(image.Palette.length(), 0);
  }
}

// Columns follows the width and Colors follows the channel count; a palette image counts one
// colour, its index.
INSTANTIATE_TEST_SUITE_P(
    Png, PngEmbedding,
    testing::Values(AcceptedPng{"Rgb8", Rgb(), "DeviceRGB",
                                "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 5>>"},
                    AcceptedPng{"SheetSizedRgb",
                                {.width = 456, .height = 765},
                                "DeviceRGB",
                                "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 456>>"},
                    AcceptedPng{"Grey8", Grey(), "DeviceGray",
                                "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 7>>"},
                    AcceptedPng{"Grey4", Grey(4), "DeviceGray",
                                "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 4 /Columns 7>>"},
                    AcceptedPng{"Grey1", Grey(1), "DeviceGray",
                                "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 1 /Columns 7>>"},
                    AcceptedPng{"Palette8", Palette(), "Indexed",
                                "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 6>>"},
                    AcceptedPng{"Palette256", Palette(256), "Indexed",
                                "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 6>>"}),
    [](const testing::TestParamInfo<AcceptedPng>& info) { return info.param.name; });

TEST(PngEmbedding, SplitIdatWithChunksBetweenIsConcatenated) {
  // Wide enough that the IDAT data is over 30 bytes, so the cuts at 10 and 25 below both fall
  // inside it.
  const PngShape shape{.width = 40, .height = 30};
  std::vector<PngChunk> chunks = fixtures::ReadPngChunks(fixtures::EncodePng(shape));
  const Bytes idat = fixtures::ConcatenatedIdat(chunks);
  ASSERT_GT(idat.size(), 30u);
  chunks = WithoutType(chunks, "IDAT");
  // IEND is kept aside so the new chunks go in front of it.
  const PngChunk end = chunks.back();
  chunks.pop_back();
  // An empty IDAT first, then three parts with ancillary chunks and an empty one between.
  chunks.push_back({"IDAT", {}});
  chunks.push_back({"IDAT", Bytes(idat.begin(), idat.begin() + 10)});
  chunks.push_back({"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'}});
  chunks.push_back({"IDAT", Bytes(idat.begin() + 10, idat.begin() + 25)});
  chunks.push_back({"tIME", {}});
  chunks.push_back({"IDAT", Bytes(idat.begin() + 25, idat.end())});
  chunks.push_back(end);
  // The parser must stop at IEND: the chunk after it would otherwise be read.
  chunks.push_back({"zzZZ", {1, 2, 3}});  // after IEND: never looked at

  ParsedImage image;
  ASSERT_EQ(Parse(fixtures::WritePngChunks(chunks), image), 0);
  EXPECT_EQ(ToBytes(image.StreamData), idat);
  const Bytes rows = fixtures::Inflate(ToBytes(image.StreamData));
  // 40 pixels of 3 bytes plus a filter byte, over 30 rows: 121 * 30 = 3630.
  EXPECT_EQ(rows.size(), (3u * 40 + 1) * 30);
}

TEST(PngEmbedding, TransparencyAndGammaChunksAreIgnored) {
  const Bytes png = EditedPng(Palette(), [](auto& chunks) {
    // gAMA goes straight after IHDR, which moves PLTE from index 1 to 2, so tRNS at index 3 lands
    // after PLTE and before the IDAT data.
    chunks.insert(chunks.begin() + 1, PngChunk{"gAMA", {0, 0, 0xB1, 0x8F}});
    chunks.insert(chunks.begin() + 3, PngChunk{"tRNS", {0, 255}});
  });
  ParsedImage image;
  ASSERT_EQ(Parse(png, image), 0);
  // Four entries of three bytes, with the tRNS bytes not added in.
  EXPECT_EQ(image.Palette.length(), 12);
}

// ---------------------------------------------------------------- JPEG

struct JpegCase {
  std::string name;
  std::uint16_t frameMarker;
  int components;
  std::string colorSpace;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegFrame : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegFrame, GivesSizeAndColourSpaceAndEmbedsTheWholeFile) {
  // 456 by 765 is written height first in the frame header; Width and Height must come out the
  // right way round.
  const Bytes jpeg = fixtures::MakeJfif(GetParam().frameMarker, GetParam().components, 456, 765);
  ParsedImage image;
  ASSERT_EQ(Parse(jpeg, image), 0);
  EXPECT_EQ(image.Filter, "DCTDecode");
  EXPECT_EQ(image.ColorSpace, GetParam().colorSpace);
  EXPECT_EQ(image.Width, 456);
  EXPECT_EQ(image.Height, 765);
  EXPECT_EQ(image.BitsPerComponent, 8);
  EXPECT_EQ(image.DecodeParms, "");
  // The whole file is embedded, not just the entropy-coded data.
  EXPECT_EQ(ToBytes(image.StreamData), jpeg);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegFrame,
                         testing::Values(JpegCase{"BaselineGrey", 0xFFC0, 1, "DeviceGray"},
                                         JpegCase{"BaselineRgb", 0xFFC0, 3, "DeviceRGB"},
                                         JpegCase{"ExtendedCmyk", 0xFFC1, 4, "DeviceCMYK"},
                                         JpegCase{"ProgressiveRgb", 0xFFC2, 3, "DeviceRGB"}),
                         [](const testing::TestParamInfo<JpegCase>& info) { return info.param.name; });

TEST(JpegFrame, RestartIntervalHoldingFrameLikeBytesIsSkippedWhole) {
  // A DRI segment whose interval is FF C0: read byte-wise it would pass for a frame header.
  const Bytes jpeg = fixtures::MakeJpeg(
      {{0xFFE0, fixtures::JfifPayload()}, {0xFFDD, {0xFF, 0xC0}}, {0xFFC0, fixtures::FramePayload(8, 20, 30, 3)}});
  ParsedImage image;
  ASSERT_EQ(Parse(jpeg, image), 0);
  EXPECT_EQ(image.Width, 30);
  EXPECT_EQ(image.Height, 20);
}

Bytes JfifThen(const std::vector<fixtures::JpegSegment>& more, bool withScan = true) {
  // The JFIF segment always comes first, so the changes under test start from the third byte of
  // the file onward.
  std::vector<fixtures::JpegSegment> segments{{0xFFE0, fixtures::JfifPayload()}};
  segments.insert(segments.end(), more.begin(), more.end());
  return fixtures::MakeJpeg(segments, withScan);
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, RejectedImage,
    testing::Values(RejectedCase{"ExifStart",
                                 [] {
                                   Bytes jpeg = fixtures::MakeJfif(0xFFC0, 3);
                                   // Byte 3 is the low byte of the first marker after SOI, so APP0
                                   // becomes 0xFFE1 while the rest of the file is unchanged.
                                   jpeg[3] = 0xE1;
                                   return jpeg;
                                 },
                                 14},
                    RejectedCase{"NoFrameHeader",
                                 [] {
                                   // A quantisation table and a scan, but no frame header
                                   // anywhere.
                                   return JfifThen({{0xFFDB, Bytes(65, 0)}});
                                 },
                                 11},
                    RejectedCase{"FrameAfterEndOfImage",
                                 [] {
                                   // Without a scan this file ends in EOI, and a whole
                                   // frame-bearing file minus its SOI is added after it; the
                                   // parser must stop at EOI.
                                   Bytes jpeg = JfifThen({}, false);
                                   const Bytes frame = fixtures::MakeJfif(0xFFC0, 3);
                                   jpeg.insert(jpeg.end(), frame.begin() + 2, frame.end());
                                   return jpeg;
                                 },
                                 11},
                    RejectedCase{"TwoComponents", [] { return fixtures::MakeJfif(0xFFC0, 2); }, 11},
                    RejectedCase{"ZeroComponents", [] { return fixtures::MakeJfif(0xFFC0, 0); }, 11},
                    RejectedCase{"TwelveBitSamples",
                                 [] {
                                   // Precision 12 with an otherwise valid header under the 0xFFC1
                                   // marker.
                                   return JfifThen({{0xFFC1, fixtures::FramePayload(12, 10, 10, 3)}});
                                 },
                                 11},
                    RejectedCase{"ZeroWidth", [] { return fixtures::MakeJfif(0xFFC0, 3, 0, 10); }, 11},
                    RejectedCase{"HeightFromLaterScan", [] { return fixtures::MakeJfif(0xFFC0, 3, 10, 0); }, 11},
                    RejectedCase{"TruncatedFrameHeader",
                                 [] {
                                   Bytes jpeg = fixtures::MakeJfif(0xFFC0, 3);
                                   // Cut right after the frame's width.
                                   const std::size_t frameAt = 2 + 18 + 69;
                                   // Confirms that the offset lands on the frame marker's second
                                   // byte before cutting.
                                   EXPECT_EQ(jpeg[frameAt + 1], 0xC0);
                                   return Truncated(jpeg, frameAt + 9);
                                 },
                                 11},
                    RejectedCase{"SegmentRunningPastEnd",
                                 [] {
                                   Bytes jpeg = fixtures::MakeJfif(0xFFC0, 3);
                                   // Bytes 22 and 23 hold the table's length, 67; setting the high
                                   // byte gives 0xFF43, far past the file's end.
                                   jpeg[22] = 0xFF;  // the quantisation table's length
                                   return jpeg;
                                 },
                                 11},
                    RejectedCase{"SegmentLengthZero",
                                 [] {
                                   Bytes jpeg = fixtures::MakeJfif(0xFFC0, 3);
                                   // Bytes 4 and 5 hold the JFIF segment's length, now 0, smaller
                                   // than the two bytes the length field itself takes.
                                   jpeg[4] = 0;
                                   jpeg[5] = 0;
                                   return jpeg;
                                 },
                                 11},
                    RejectedCase{"SoiAndAppMarkerOnly",
                                 [] {
                                   // A marker with no length after it.
                                   return Bytes{0xFF, 0xD8, 0xFF, 0xE0};
                                 },
                                 11},
                    RejectedCase{"ThreeBytes",
                                 [] {
                                   // Too short to hold SOI and a marker, and this gives a
                                   // different code from the cut files above.
                                   return Bytes{0xFF, 0xD8, 0xFF};
                                 },
                                 14},
                    RejectedCase{"Empty", [] { return Bytes{}; }, 9},
                    RejectedCase{"Text",
                                 [] {
                                   return Bytes{'h', 'e', 'l', 'l', 'o'};
                                 },
                                 14}),
    CaseName);

// ---------------------------------------------------------------- JPEG 2000

TEST(Jpeg2000, SizeComesFromTheImageArea) {
  const Bytes j2k = fixtures::MakeJpeg2000(456, 765, 3);
  // With no offsets, the image area is the whole 456 by 765 grid.
  ParsedImage image;
  ASSERT_EQ(Parse(j2k, image), 0);
  EXPECT_EQ(image.Filter, "JPXDecode");
  EXPECT_EQ(image.ColorSpace, "DeviceRGB");
  EXPECT_EQ(image.BitsPerComponent, 8);
  EXPECT_EQ(image.Width, 456);
  EXPECT_EQ(image.Height, 765);
  EXPECT_EQ(ToBytes(image.StreamData), j2k);

  // The same image object is used again. Width is grid minus offset: 1000 - 100 = 900 and 800 - 50
  // = 750.
  ASSERT_EQ(Parse(fixtures::MakeJpeg2000(1000, 800, 3, 100, 50), image), 0);
  EXPECT_EQ(image.Width, 900);
  EXPECT_EQ(image.Height, 750);
}

TEST(Jpeg2000, OneComponentIsGrey) {
  ParsedImage image;
  // One component gives grey; three gave RGB above.
  ASSERT_EQ(Parse(fixtures::MakeJpeg2000(16, 8, 1), image), 0);
  EXPECT_EQ(image.ColorSpace, "DeviceGray");
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg2000, RejectedImage,
    testing::Values(RejectedCase{"MarkersOnly",
                                 [] {
                                   // SIZ marker present but nothing after it.
                                   return Bytes{0xFF, 0x4F, 0xFF, 0x51};
                                 },
                                 11},
                    RejectedCase{"CutBeforeHeight", [] { return Truncated(fixtures::MakeJpeg2000(10, 10, 3), 14); },
                                 11},
                    RejectedCase{"CutInsideComponentList",
                                 [] { return Truncated(fixtures::MakeJpeg2000(10, 10, 3), 4 + 38 + 5); }, 11},
                    RejectedCase{"LengthDisagreesWithComponents",
                                 [] {
                                   // The component list starts at 42 (the length field at 4 plus
                                   // 38), so the cut at 47 keeps one full component and 2 bytes of
                                   // the second.
                                   Bytes j2k = fixtures::MakeJpeg2000(10, 10, 3);
                                   // Byte 41 is the low byte of the component count (bytes 40-41),
                                   // so the header claims 4 components while its length says 3.
                                   j2k[41] = 4;
                                   return j2k;
                                 },
                                 11},
                    RejectedCase{"NoComponents", [] { return fixtures::MakeJpeg2000(10, 10, 0); }, 11},
                    RejectedCase{"OffsetBeyondGrid", [] { return fixtures::MakeJpeg2000(10, 10, 3, 10, 0); }, 11},
                    RejectedCase{"WidthBeyondInt32", [] { return fixtures::MakeJpeg2000(0x80000000u, 10, 3); }, 11}),
    CaseName);

// ---------------------------------------------------------------- metafile

std::string Operators(const Bytes& wmf) {
  // The check runs inside, so a failed parse is still reported while the caller goes on to compare
  // operator text.
  ParsedImage image;
  EXPECT_EQ(Parse(wmf, image), 0);
  return std::string(image.StreamData.bytes().begin(), image.StreamData.bytes().end());
}

// The operators after the initial default pen and brush state.
std::string Drawing(const Bytes& wmf) {
  const std::string ops = Operators(wmf);
  // Black stroke, width 0, cap, join, solid dash, then white fill: what the parser emits before
  // any record.
  const std::string defaults = "0 0 0 RG\n0 w\n1 J\n1 j\n[] 0 d\n1 1 1 rg\n";
  // Also confirms that the defaults come first, before the first drawing operator.
  EXPECT_EQ(ops.substr(0, defaults.size()), defaults);
  return ops.substr(defaults.size());
}

TEST(Metafile, WindowGivesOriginAndSize) {
  // The origin comes straight from the window origin record and the size from the window extent;
  // Filter is set to WMF.
  const Bytes wmf = fixtures::WmfBuilder().WindowOrg(-100, 50).WindowExt(2000, 1500).Build();
  ParsedImage image;
  ASSERT_EQ(Parse(wmf, image), 0);
  EXPECT_EQ(image.Filter, "WMF");
  EXPECT_EQ(image.OriginX, -100);
  EXPECT_EQ(image.OriginY, 50);
  EXPECT_EQ(image.Width, 2000);
  EXPECT_EQ(image.Height, 1500);
}

TEST(Metafile, ShapesBecomePathsPaintedWithPenAndBrush) {
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(1000, 1000)
                        .Pen(0, 3, 255, 0, 0)  // object 0: solid red, 3 wide
                        .Brush(0, 0, 0, 255)   // object 1: solid blue
                        .Select(0)
                        .Select(1)
                        .Rectangle(10, 20, 110, 70)
                        .Polygon({{0, 0}, {100, 0}, {50, 80}})
                        .MoveTo(5, 5)
                        .LineTo(200, 5)
                        .LineTo(200, 300)
                        .Polyline({{1, 2}, {3, 4}, {5, 6}})
                        .Build();
  // Colour bytes are divided by 255, so red 255 is 1. The rectangle (10, 20, 110, 70) becomes
  // origin 10 20 and size 100 50. Closed shapes fill and stroke with B*; lines only stroke with S.
  EXPECT_EQ(Drawing(wmf), "1 0 0 RG\n3 w\n1 J\n1 j\n[] 0 d\n"
                          "0 0 1 rg\n"
                          "10 20 100 50 re\nB*\n"
                          "0 0 m\n100 0 l\n50 80 l\nh\nB*\n"
                          "5 5 m\n200 5 l\n200 300 l\nS\n"
                          "1 2 m\n3 4 l\n5 6 l\nS\n");
}

TEST(Metafile, NullPenFillsOnlyAndNullBrushStrokesOnly) {
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(100, 100)
                        .Pen(5, 0, 0, 0, 0)   // 0: null pen
                        .Brush(1, 0, 0, 0)    // 1: null brush
                        .Record(0x0106, {2})  // winding fill
                        .Select(0)
                        .Rectangle(0, 0, 10, 10)
                        .Select(1)
                        .Rectangle(0, 0, 10, 10)
                        .Pen(0, 0, 0, 128, 0)  // 2
                        .Select(2)
                        .Rectangle(0, 0, 10, 10)
                        .LineTo(5, 5)
                        .Build();
  // Under winding fill, the null pen leaves only f. Selecting the null brush still emits a black
  // fill colour, and with no pen and no brush the path is ended with n. Green 128 gives 128/255 =
  // 0.502. LineTo with no MoveTo starts at 0 0.
  EXPECT_EQ(Drawing(wmf), "0 0 0 RG\n0 w\n1 J\n1 j\n[] 0 d\n"
                          "0 0 10 10 re\nf\n"
                          "0 0 0 rg\n"
                          "0 0 10 10 re\nn\n"
                          "0 0.502 0 RG\n0 w\n1 J\n1 j\n[] 0 d\n"
                          "0 0 10 10 re\nS\n"
                          "0 0 m\n5 5 l\nS\n");
}

TEST(Metafile, PolyPolygonIsOnePathOfClosedSubpaths) {
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(100, 100)
                        .PolyPolygon({{{0, 0}, {10, 0}, {10, 10}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}})
                        .Build();
  // Both polygons are closed with h inside one path and painted once by a single B*, so the inner
  // square can cut a hole under even-odd filling.
  EXPECT_EQ(Drawing(wmf), "0 0 m\n10 0 l\n10 10 l\nh\n2 2 m\n4 2 l\n4 4 l\n2 4 l\nh\nB*\n");
}

TEST(Metafile, DashedPenScalesWithTheWindow) {
  // Pen style 1 in a 5000-wide window; the test checks only that the dash operator carries these
  // lengths.
  const Bytes wmf = fixtures::WmfBuilder().WindowExt(5000, 1000).Pen(1, 0, 0, 0, 0).Select(0).Build();
  EXPECT_NE(Drawing(wmf).find("[180 60] 0 d\n"), std::string::npos);
}

TEST(Metafile, ArcsRunCounterClockwiseBetweenTheRadials) {
  // Ellipse 200 x 100 centred on (100, 50); start radial due right, end radial
  // straight up (y grows downwards): a quarter turn, one curve.
  const Bytes arc =
      fixtures::WmfBuilder().WindowExt(300, 300).ArcLike(0x0817, 0, 0, 200, 100, 300, 50, 100, -100).Build();
  // The control points lie 27.61 below the start (50 - 27.61 = 22.39) and 55.23 right of the end
  // (100 + 55.23); these are 0.5523 of the 50 and 100 radii.
  EXPECT_EQ(Drawing(arc), "200 50 m\n200 22.39 155.23 0 100 0 c\nS\n");

  const Bytes pie =
      fixtures::WmfBuilder().WindowExt(300, 300).ArcLike(0x081A, 0, 0, 200, 100, 300, 50, 100, -100).Build();
  // A pie starts at the centre, goes by line to the start point and follows the same curve, then
  // closes and fills.
  EXPECT_EQ(Drawing(pie), "100 50 m\n200 50 l\n200 22.39 155.23 0 100 0 c\nh\nB*\n");

  // Start radial up, end radial right: three quarters of the way round.
  const std::string chord =
      Drawing(fixtures::WmfBuilder().WindowExt(300, 300).ArcLike(0x0830, 0, 0, 200, 100, 100, -100, 300, 50).Build());
  // The start radial points up, so the path starts at the top, 100 0; three quarters of the
  // ellipse take three curves and end at 200 50.
  EXPECT_EQ(chord.substr(0, 10), "100 0 m\n44");
  EXPECT_NE(chord.find(" 200 50 c\nh\nB*\n"), std::string::npos);
  EXPECT_EQ(std::count(chord.begin(), chord.end(), 'c'), 3);

  // Equal radials draw the whole ellipse, like the ellipse record.
  const std::string full =
      Drawing(fixtures::WmfBuilder().WindowExt(300, 300).ArcLike(0x0817, 0, 0, 200, 100, 300, 50, 300, 50).Build());
  EXPECT_EQ(std::count(full.begin(), full.end(), 'c'), 4);
  const std::string ellipse = Drawing(fixtures::WmfBuilder().WindowExt(300, 300).Ellipse(0, 0, 200, 100).Build());
  // The whole-ellipse arc ends in S (2 characters) and the ellipse in h and B* (5 characters);
  // everything before those endings must be the same.
  EXPECT_EQ(ellipse.substr(0, ellipse.size() - 5), full.substr(0, full.size() - 2));
  EXPECT_EQ(ellipse.substr(ellipse.size() - 5), "h\nB*\n");
}

TEST(Metafile, ObjectsTakeTheLowestFreeSlot) {
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(100, 100)
                        .Pen(0, 1, 10, 0, 0)     // slot 0
                        .Record(0x02FB, {0, 0})  // font: slot 1
                        .Brush(0, 0, 0, 255)     // slot 2
                        .Select(2)
                        .Select(1)  // the font: no change
                        .Delete(0)
                        .Pen(0, 2, 255, 255, 0)  // slot 0 again
                        .Pen(0, 3, 0, 255, 255)  // slot 3
                        .Select(0)
                        .Select(7)  // empty: ignored
                        .Delete(0)
                        .Select(0)  // deleted: ignored
                        .Build();
  // Only selections show: the blue brush, then the yellow width-2 pen in refilled slot 0. The
  // unselected first pen, the font, the empty slot 7 and the deleted slot 0 add nothing.
  EXPECT_EQ(Drawing(wmf), "0 0 1 rg\n1 1 0 RG\n2 w\n1 J\n1 j\n[] 0 d\n");
}

TEST(Metafile, HostileRecordSizesEndTheWalkAndKeepWhatWasDrawn) {
  for (const std::uint32_t size : {0u, 1u, 2u, 0x7FFFFFFFu, 0xFFFFFFFFu, 1000u}) {
    // The lying record sits between two good rectangles. Sizes 0 to 2 are smaller than a record
    // header, and the others point past the end or far beyond.
    const Bytes wmf = fixtures::WmfBuilder()
                          .WindowExt(100, 100)
                          .Rectangle(1, 2, 3, 4)
                          .RawRecord(size, 0x041B, {0, 0, 0, 0, 0, 0, 0, 0})
                          .Rectangle(5, 6, 7, 8)
                          .Build();
    // The walk stops at the bad record, so (1, 2, 3, 4) is still drawn as 1 2 2 2 but the later
    // rectangle is not.
    EXPECT_EQ(Drawing(wmf), "1 2 2 2 re\nB*\n") << size;
  }
}

TEST(Metafile, RecordsWithTooFewParametersAreSkipped) {
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(100, 100)
                        .RawRecord(5, 0x0324, {50, 0, 1, 1})  // polygon of 50 points, one present
                        .RawRecord(4, 0x0538, {3, 0})         // poly-polygon missing its counts
                        .RawRecord(6, 0x0538, {1, 0, 200, 0, 0, 0})
                        .Record(0x041B, {1, 2, 3})  // rectangle, three of four
                        .Record(0x0817, {1, 2, 3, 4, 5, 6, 7})
                        .Record(0x02FA, {0, 1, 0, 0})  // pen without its colour
                        .Record(0x012D, {0})
                        .Record(0x0213, {5})
                        .Record(0x0324, {})
                        .Polygon({{1, 1}})  // one point: nothing to draw
                        .Rectangle(0, 0, 1, 1)
                        .Build();
  // Only the last full rectangle draws; the short pen is never created, so selecting slot 0
  // changes nothing.
  EXPECT_EQ(Drawing(wmf), "0 0 1 1 re\nB*\n");
}

TEST(Metafile, EndOfFileRecordEndsTheWalk) {
  const Bytes wmf = fixtures::WmfBuilder().WindowExt(100, 100).EndOfFile().Rectangle(0, 0, 1, 1).Build();
  // Nothing after the end record is drawn, though the file goes on.
  EXPECT_EQ(Drawing(wmf), "");
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, RejectedImage,
    testing::Values(
        RejectedCase{"NoWindowExtent", [] { return fixtures::WmfBuilder().Rectangle(0, 0, 5, 5).Build(); }, 13},
        RejectedCase{"EmptyWindowExtent", [] { return fixtures::WmfBuilder().WindowExt(100, 0).Build(); }, 13},
        RejectedCase{"ExtentAfterEndOfFile",
                     [] { return fixtures::WmfBuilder().EndOfFile().WindowExt(100, 100).Build(); }, 13},
        RejectedCase{"HeaderOnly", [] { return Truncated(fixtures::WmfBuilder().Build(), 30); }, 13},
        RejectedCase{"ExtentRecordCut",
                     [] {
                       const Bytes wmf = fixtures::WmfBuilder().WindowExt(100, 100).Build();
                       return Truncated(wmf, wmf.size() - 1);
                     },
                     13}),
    CaseName);

// ---------------------------------------------------------------- all kinds

// Each prefix is copied into a buffer of exactly its size, so the sanitizer
// catches any read past the end.
TEST(ImageParsers, EveryTruncationIsHandled) {
  // A palette PNG, a progressive JPEG, a JPEG 2000 file and a metafile that uses dashes, a
  // poly-polygon and a pie, so each parser meets a cut in every part of its format.
  const Bytes png = fixtures::EncodePng({.width = 6, .height = 4, .colourType = PNG_COLOR_TYPE_PALETTE});
  const Bytes jpeg = fixtures::MakeJfif(0xFFC2, 3);
  const Bytes j2k = fixtures::MakeJpeg2000(64, 48, 3);
  const Bytes wmf = fixtures::WmfBuilder()
                        .WindowExt(100, 100)
                        .Pen(2, 1, 1, 2, 3)
                        .Select(0)
                        .PolyPolygon({{{0, 0}, {10, 0}, {10, 10}}})
                        .ArcLike(0x081A, 0, 0, 50, 40, 60, 20, 0, 0)
                        .Build();
  for (const Bytes* file : {&png, &jpeg, &j2k, &wmf}) {
    // n stays below the file size, so every prefix is missing at least one byte and the whole file
    // is never parsed here.
    for (std::size_t n = 0; n < file->size(); ++n) {
      const Bytes prefix(file->begin(), file->begin() + static_cast<long>(n));
      ParsedImage image;
      const int code = Parse(prefix, image);
      if (code != 0) {
        EXPECT_EQ(image.StreamData.length(), 0);
      } else {
        // A prefix that parses may not give a stream longer than the prefix; metafile output is
        // operator text, not input bytes, so it gets a 4096-byte bound instead.
        EXPECT_LE(image.StreamData.length(), file == &wmf ? 4096 : static_cast<std::int32_t>(n));
      }
      // A PNG is only whole with its end chunk.
      if (file == &png) {
        // No prefix of a PNG parses, since IEND is always cut: 0 bytes give 9, 1 to 3 bytes give
        // 14, and 4 or more give 12.
        EXPECT_EQ(code, n == 0 ? 9 : n < 4 ? 14 : 12) << n;
      }
    }
  }
}

}  // namespace
}  // namespace velmarine
