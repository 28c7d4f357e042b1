// Writes small seed files for the image parser fuzzers:
//   make_fuzz_seeds DIR  ->  DIR/png/*, DIR/jpeg/*, DIR/jpeg2000/*, DIR/wmf/*

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "image_fixtures.h"

namespace fx = velmarine::fixtures;

namespace {

// The folder and any missing parents are created on every call, so the first seed of each group
// makes its folder. The stream is a temporary, so the file is flushed and closed at the end of the
// statement.
void Write(const std::filesystem::path& dir, const std::string& name, const fx::Bytes& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Encodes the shape normally, then rebuilds its chunk list so the image data is spread over three
// IDAT chunks: an empty one, one holding the first 8 compressed bytes, and one holding the rest,
// with a tEXt chunk between the last two. A parser given this seed must join IDAT data across
// chunks and chunk boundaries.
fx::Bytes SplitIdat(const fx::PngShape& shape) {
  auto chunks = fx::ReadPngChunks(fx::EncodePng(shape));
  const fx::Bytes idat = fx::ConcatenatedIdat(chunks);
  // The old IEND goes too, because IEND must come after the new chunks.
  std::erase_if(chunks, [](const fx::PngChunk& c) { return c.type == "IDAT" || c.type == "IEND"; });
  chunks.push_back({"IDAT", {}});
  // Assumes the compressed data is at least 8 bytes long.
  chunks.push_back({"IDAT", fx::Bytes(idat.begin(), idat.begin() + 8)});
  // Keyword "a", a zero separator, then text "b".
  chunks.push_back({"tEXt", {'a', 0, 'b'}});
  chunks.push_back({"IDAT", fx::Bytes(idat.begin() + 8, idat.end())});
  chunks.push_back({"IEND", {}});
  return fx::WritePngChunks(chunks);
}

}  // namespace

int main(int argc, char** argv) {
  // Any count other than one folder argument prints usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];

  const auto png = root / "png";
  // Fields not named keep PngShape's defaults.
  Write(png, "rgb8.png", fx::EncodePng({.width = 4, .height = 2}));
  // At 4 bits per sample, 9 pixels take 36 bits, so each 5-byte row ends in half a byte of
  // padding.
  Write(png, "grey4.png", fx::EncodePng({.width = 9, .height = 2, .bitDepth = 4, .colourType = PNG_COLOR_TYPE_GRAY}));
  Write(png, "palette.png", fx::EncodePng({.width = 3, .height = 3, .colourType = PNG_COLOR_TYPE_PALETTE}));
  Write(png, "rgb16.png", fx::EncodePng({.width = 2, .height = 2, .bitDepth = 16}));
  Write(png, "rgba.png", fx::EncodePng({.width = 2, .height = 2, .colourType = PNG_COLOR_TYPE_RGB_ALPHA}));
  // With a 3x3 image, Adam7 passes 2 and 3 start at column 4 or row 4 and so are empty; pass 7 is
  // one row of 3 pixels.
  Write(png, "interlaced.png", fx::EncodePng({.width = 3, .height = 3, .interlace = PNG_INTERLACE_ADAM7}));
  Write(png, "split.png", SplitIdat({.width = 6, .height = 4}));

  const auto jpeg = root / "jpeg";
  // These four seeds differ only in their first and second arguments.
  Write(jpeg, "grey.jpg", fx::MakeJfif(0xFFC0, 1, 16, 8));
  Write(jpeg, "rgb.jpg", fx::MakeJfif(0xFFC0, 3, 16, 8));
  Write(jpeg, "cmyk.jpg", fx::MakeJfif(0xFFC1, 4, 16, 8));
  Write(jpeg, "progressive.jpg", fx::MakeJfif(0xFFC2, 3, 16, 8));
  // Built from an explicit list of segments instead of MakeJfif, with the frame payload last.
  Write(jpeg, "restart.jpg",
        fx::MakeJpeg({{0xFFE0, fx::JfifPayload()},
                      {0xFFDD, {0, 4}},
                      {0xFFFE, {'h', 'i'}},
                      {0xFFC0, fx::FramePayload(8, 20, 30, 3)}}));

  const auto j2k = root / "jpeg2000";
  Write(j2k, "rgb.j2k", fx::MakeJpeg2000(64, 32, 3));
  // Passes two more arguments than rgb.j2k, which otherwise has the same first two values.
  Write(j2k, "grey-offset.j2k", fx::MakeJpeg2000(64, 32, 1, 8, 4));

  const auto wmf = root / "wmf";
  // Each builder call adds its record in call order. After Delete(0), a second pen is made and
  // Select(0) is issued again, so a selection follows a deletion.
  Write(wmf, "shapes.wmf",
        fx::WmfBuilder()
            .WindowOrg(0, 0)
            .WindowExt(1000, 800)
            .Pen(0, 10, 200, 0, 0)
            .Brush(0, 0, 100, 200)
            .Record(0x02FB, {0, 0})
            .Select(0)
            .Select(1)
            .Record(0x0106, {2})
            .Rectangle(50, 50, 400, 300)
            .Polygon({{500, 50}, {900, 50}, {700, 350}})
            .MoveTo(50, 400)
            .LineTo(950, 400)
            .LineTo(950, 750)
            .Polyline({{50, 750}, {300, 500}, {600, 750}})
            .PolyPolygon({{{100, 450}, {200, 450}, {150, 550}}, {{120, 470}, {180, 470}, {150, 520}}})
            .Delete(0)
            .Pen(1, 0, 0, 0, 0)
            .Select(0)
            .Ellipse(600, 450, 900, 700)
            .ArcLike(0x0817, 100, 100, 300, 250, 400, 175, 200, 0)
            .ArcLike(0x081A, 300, 500, 500, 700, 600, 600, 400, 400)
            .ArcLike(0x0830, 650, 500, 850, 700, 700, 400, 900, 600)
            .EndOfFile()
            .Build());
  // Unlike shapes.wmf, this chain never calls EndOfFile before Build.
  Write(wmf, "nulls.wmf",
        fx::WmfBuilder()
            .WindowExt(100, 100)
            .Pen(5, 0, 0, 0, 0)
            .Brush(1, 0, 0, 0)
            .Select(0)
            .Select(1)
            .Rectangle(0, 0, 10, 10)
            .Build());
  return 0;
}
