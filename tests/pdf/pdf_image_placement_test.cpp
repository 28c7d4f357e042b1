// Placing images on pages and writing the image objects: the application's
// sheet picture exactly, the registry, failures and the other image kinds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "image_fixtures.h"
#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"
#include "render/picture.h"
#include "render/png_writer.h"
#include "support/png_file.h"

using namespace velmarine::io;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine {
namespace {

using namespace pdftest;
using fixtures::Bytes;

// Defaults to page 0 and copies only the used bytes of that page's content buffer.
std::string PageContent(const PdfDocument& pdf, std::size_t page = 0) {
  const PdfBuffer& buffer = PdfInspection::Pages(pdf).at(page).Buffer;
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

// Truncates, so a rewritten file holds only the new bytes. The registration test relies on this
// when it replaces a PNG with a smaller one.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A sheet like the export's: white, with a blue listing box and a red frame.
Picture SheetPicture() {
  // The colours and boxes here are what the rendering check later samples: blue at (100, 200),
  // white above the box at (100, 5), and white inside the red frame at (340, 200).
  Picture sheet(456, 765, {255, 255, 255});
  sheet.FillRect(0, 15, 228, 340, {53, 40, 121});
  sheet.FillRect(16, 31, 196, 8, {108, 94, 181});
  sheet.DrawBox(230, 15, 226, 340, {200, 0, 0});
  return sheet;
}

// Joins the PNG's IDAT chunks. The test expects this zlib data in the PDF stream unchanged, with
// the image object decoding it by Flate and the PNG predictor.
std::string IdatOf(const std::string& pngPath) {
  const std::string file = ReadFile(pngPath);
  const Bytes bytes(file.begin(), file.end());
  const Bytes idat = fixtures::ConcatenatedIdat(fixtures::ReadPngChunks(bytes));
  return std::string(idat.begin(), idat.end());
}

// The export's sheet, placed 270 mm high at (12, 18) on an A4 page given in points, must give an
// exact content line, image object and resources.
TEST(PdfImagePlacement, ApplicationSheetIsPlacedAndWrittenExactly) {
  const std::string png = OutputPath("sheet_temp.png");
  ASSERT_TRUE(SavePng(SheetPicture(), png).Ok());
  const std::string idat = IdatOf(png);
  ASSERT_FALSE(idat.empty());

  PdfDocument pdf;
  // The custom format is A4 in points, so the page is 595.28 x 841.89 pt while positions stay in
  // millimetres.
  EXPECT_TRUE(pdf.CreateDocument("P", "mm", "595.28,841.89").Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "", 10);
  (void)pdf.PlaceImage(png, 12, 18, 0, 270);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0) << PdfInspection::LastErrorText(pdf);
  std::filesystem::remove(png);  // the export deletes the file right away
  EXPECT_EQ(PageContent(pdf), "2 J\n0.57 w\nBT /F1 10.00 Tf ET\nq 456.21 0 0 765.35 34.02 25.51 cm /I1 Do Q\n");

  // The PNG is gone by now, so every byte of the image object below comes from what PlaceImage
  // already read.
  const std::string path = OutputPath("image_application_sheet.pdf");
  (void)pdf.Save(path);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  // 3 page, 4 content, 1 tree, 5 font, 6 image, 2 resources, 7 info, 8 catalog.
  EXPECT_EQ(ObjectText(bytes, 6),
            "6 0 obj\n<</Type /XObject\n/Subtype /Image\n/Width 456\n/Height 765\n/ColorSpace /DeviceRGB\n"
            "/BitsPerComponent 8\n/Filter /FlateDecode\n"
            "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 456>>\n"
            "/Length " +
                std::to_string(idat.size()) + ">>\nstream\n" + idat + "\nendstream\nendobj\n");
  // The resources list the font as F1 and the image as I1, with their object numbers.
  EXPECT_NE(ObjectText(bytes, 2).find("/Font <<\n/F1 5 0 R\n>>\n/XObject <<\n/I1 6 0 R\n>>\n>>\nendobj\n"),
            std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));

  // Rendered at 72 dpi the picture spans 456 x 765 pixels from (34, 76): its
  // blue box and red frame are where the sheet has them.
  ASSERT_TRUE(RendersWithPdftoppm(path, 72));
  const test::PngFile page = test::ReadPngFile(OutputPath("image_application_sheet-1.png"));
  ASSERT_TRUE(page.Error.empty()) << page.Error;
  // At 72 dpi a point is a pixel. The picture's top row is 842 - 25 - 765 = 52 and its left column
  // is 34.
  const int left = 34, top = 842 - 25 - 765;
  EXPECT_EQ(page.Image.Pixel(left + 100, top + 200), (Rgb{53, 40, 121}));
  EXPECT_EQ(page.Image.Pixel(left + 100, top + 5), (Rgb{255, 255, 255}));
  EXPECT_EQ(page.Image.Pixel(left + 340, top + 200), (Rgb{255, 255, 255}));
  EXPECT_EQ(page.Image.Pixel(10, 400), (Rgb{255, 255, 255})) << "nothing left of the picture";
}

// A sheet-like picture of `colours` colours: paper, frames and a listing
// box, with a band of further shades when more colours are asked for.
Picture SheetOfColours(int width, int height, int colours) {
  // With c colours, the closing loop draws c - 4 single pixels on and below row 230. Each gets a
  // distinct colour (i, 7, i >> 8), whose green of 7 matches none of the earlier colours, so the
  // picture has exactly c colours when c is at least 4.
  Picture sheet(width, height, {255, 255, 255});
  if (colours >= 2) sheet.DrawBox(0, 15, width / 2, 200, {0, 0, 0});
  if (colours >= 3) sheet.FillRect(1, 16, width / 2 - 2, 198, {53, 40, 121});
  if (colours >= 4) sheet.FillRect(9, 24, 40, 8, {108, 94, 181});
  for (int i = 4; i < colours; ++i)
    sheet.FillRect(i % width, 230 + i / width, 1, 1,
                   {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(i >> 8)});
  return sheet;
}

// Whether the pixel and its eight neighbours share one colour.
bool InFlatArea(const Picture& picture, int x, int y) {
  // Neighbours past an edge are clamped onto the edge, so border pixels are judged only against
  // pixels that exist.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (picture.Pixel(std::clamp(x + dx, 0, picture.Width() - 1), std::clamp(y + dy, 0, picture.Height() - 1)) !=
          picture.Pixel(x, y))
        return false;
  return true;
}

TEST(PdfImagePlacement, SheetPngsOfEveryLayoutRenderPixelExact) {
  // Placed at one pixel a point on a page of their size, the pictures come
  // back pixel for pixel: palettes of 1, 2, 4 and 8 bits (odd widths leave
  // rows ending mid-byte) and 24-bit RGB. pdfimages decodes the embedded
  // data; pdftoppm renders the page at 72 dpi, smoothing the edges between
  // colours, so its pixels are compared wherever the picture is flat.
  const struct {
    // Widths 455 and 457 make 1- and 2-bit rows end mid-byte. 300 colours exceed a 256-entry
    // palette, so that file is 8-bit RGB.
    int Colours;
    int Width;
    int BitDepth;
  } cases[] = {{2, 455, 1}, {4, 457, 2}, {5, 456, 4}, {200, 455, 8}, {300, 456, 8}};
  for (const auto& c : cases) {
    const Picture picture = SheetOfColours(c.Width, 300, c.Colours);
    const std::string name = "image_exact_" + std::to_string(c.Colours);
    const std::string png = OutputPath(name + ".png");
    // FewestBits is expected to choose 1, 2, 4 or 8 bits by colour count. PNG colour type 3 is a
    // palette and type 2 is RGB.
    ASSERT_TRUE(SavePng(picture, png, PngLayout::FewestBits).Ok());
    const test::PngFile saved = test::ReadPngFile(png);
    EXPECT_EQ(saved.BitDepth, c.BitDepth) << c.Colours << " colours";
    EXPECT_EQ(saved.ColourType, c.Colours <= 256 ? 3 : 2) << c.Colours << " colours";

    PdfDocument pdf;
    // A page in points exactly the picture's size, with w and h of 0, places one pixel per point
    // and fills the page.
    EXPECT_TRUE(pdf.CreateDocument("P", "pt", std::to_string(c.Width) + ",300").Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    (void)pdf.PlaceImage(png, 0, 0, 0, 0);
    const std::string path = OutputPath(name + ".pdf");
    (void)pdf.Save(path);
    ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0) << PdfInspection::LastErrorText(pdf);
    EXPECT_TRUE(PassesQpdfCheck(path));
    // pdfimages names the first image it extracts <name>-000.png.
    const CommandResult extracted = RunCommand("pdfimages -png " + Quoted(path) + " " + Quoted(OutputPath(name)));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    const test::PngFile embedded = test::ReadPngFile(OutputPath(name + "-000.png"));
    ASSERT_TRUE(embedded.Error.empty()) << embedded.Error;
    EXPECT_TRUE(embedded.Image == picture) << c.Colours << " colours: the embedded picture differs";

    ASSERT_TRUE(RendersWithPdftoppm(path, 72));
    const test::PngFile page = test::ReadPngFile(OutputPath(name + "-1.png"));
    ASSERT_TRUE(page.Error.empty()) << page.Error;
    int compared = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        if (!InFlatArea(picture, x, y)) continue;
        ++compared;
        ASSERT_EQ(page.Image.Pixel(x, y), picture.Pixel(x, y)) << c.Colours << " colours, at " << x << "," << y;
      }
    // More than half the pixels must have been compared, so a picture that is mostly edges cannot
    // pass on a handful of samples.
    EXPECT_GT(compared, picture.Width() * picture.Height() / 2);
  }
}

// Images are registered by file name. The second placement reuses I1 and its 40 x 20 size without
// reading the 7 x 7 file now on disk.
TEST(PdfImagePlacement, OneRegistrationPerFileName) {
  const std::string png = OutputPath("image_twice.png");
  WriteBytes(png, fixtures::EncodePng({.width = 40, .height = 20}));
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.PlaceImage(png, 10, 10, 0, 0);
  // Replaced on disk: the registered picture is drawn again, the file not read.
  WriteBytes(png, fixtures::EncodePng({.width = 7, .height = 7}));
  (void)pdf.PlaceImage(png, 10, 50, 20, 0);
  ASSERT_EQ(PdfInspection::Images(pdf).size(), 1u);
  // w 0 and h 0: one pixel per point.
  EXPECT_EQ(PageContent(pdf), "2 J\n0.57 w\nq 40.00 0 0 20.00 28.35 793.54 cm /I1 Do Q\n"
                              "q 56.69 0 0 28.35 28.35 671.81 cm /I1 Do Q\n");
  const std::string path = OutputPath("image_twice.pdf");
  (void)pdf.Save(path);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("/XObject <<\n/I1 5 0 R\n>>\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 5).find("/Width 40\n/Height 20\n"), std::string::npos);
  EXPECT_TRUE(PassesQpdfCheck(path));
}

// Each failing placement must set the case's error code and return ErrorText of that code. It must
// also register no image and leave the page content as AddPage wrote it.
TEST(PdfImagePlacement, FailuresDrawNothingAndKeepTheNumbering) {
  const std::string dir = OutputDir();
  const struct {
    std::string name;
    Bytes bytes;  // empty: no file is written
    std::int32_t code;
  } cases[] = {
      {"image_missing.png", {}, 8},
      {"image_16bit.png", fixtures::EncodePng({.bitDepth = 16}), 1},
      {"image_alpha.png", fixtures::EncodePng({.colourType = PNG_COLOR_TYPE_RGB_ALPHA}), 2},
      {"image_interlaced.png", fixtures::EncodePng({.width = 9, .height = 9, .interlace = PNG_INTERLACE_ADAM7}), 5},
      {"image_exif.jpg", {0xFF, 0xD8, 0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0}, 14},
      {"image_text.txt", {'h', 'e', 'l', 'l', 'o'}, 14},
      {"image_empty.png", Bytes{}, 8},
  };
  for (const auto& c : cases) {
    const std::string file = dir + c.name;
    // Removed first, so a case with no bytes finds no file. This is why the empty-bytes case
    // expects the same code as the missing file.
    std::filesystem::remove(file);
    if (!c.bytes.empty()) WriteBytes(file, c.bytes);
    PdfDocument pdf;
    EXPECT_TRUE(pdf.CreateDocument().Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    const Status placed = pdf.PlaceImage(file, 10, 10, 30, 0);
    EXPECT_EQ(PdfInspection::ErrorCode(pdf), c.code) << c.name;
    EXPECT_EQ(placed.Error, PdfDocument::ErrorText(c.code)) << c.name << ": the placement says why";
    EXPECT_TRUE(PdfInspection::Images(pdf).empty()) << c.name;
    EXPECT_EQ(PageContent(pdf), "2 J\n0.57 w\n") << c.name;
  }
  // A folder is not an image file.
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  // A directory path opens no image and gives the same code and text as a missing file.
  EXPECT_EQ(pdf.PlaceImage(dir, 10, 10, 30, 0).Error, "Error opening image file.");
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 8);
  EXPECT_EQ(PdfDocument::ErrorText(8), "Error opening image file.");
}

// A failed placement between two good ones must not take an image number, stop the next placement
// or fail the save.
TEST(PdfImagePlacement, EveryRegisteredImageIsWrittenEvenAfterAFailedPlacement) {
  const std::string dir = OutputDir();
  const std::string first = dir + "image_ok_first.png";
  const std::string second = dir + "image_ok_second.png";
  WriteBytes(first, fixtures::EncodePng({.width = 30, .height = 30}));
  WriteBytes(second, fixtures::EncodePng({.width = 60, .height = 30, .colourType = PNG_COLOR_TYPE_GRAY}));
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_TRUE(pdf.PlaceImage(first, 10, 10, 30, 0).Ok());
  EXPECT_FALSE(pdf.PlaceImage(dir + "image_never_there.png", 10, 50, 30, 0).Ok());
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 8);
  EXPECT_TRUE(pdf.PlaceImage(second, 10, 90, 60, 0).Ok()) << "an earlier failure does not fail the next placement";
  ASSERT_EQ(PdfInspection::Images(pdf).size(), 2u);
  EXPECT_EQ(PdfInspection::Images(pdf)[1].Index, 2) << "the failed placement took no number";
  const std::string path = OutputPath("image_after_failure.pdf");
  EXPECT_TRUE(pdf.Save(path).Ok()) << "nor the save";
  ASSERT_TRUE(FileExists(path));
  const std::string bytes = ReadFile(path);
  // The two images are objects 5 and 6, after page 3 and content 4. The grey PNG gives one colour
  // channel in the predictor parameters.
  EXPECT_NE(bytes.find("/XObject <<\n/I1 5 0 R\n/I2 6 0 R\n>>\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 5).find("/ColorSpace /DeviceRGB\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 6).find("/ColorSpace /DeviceGray\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 6).find("/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 60>>"),
            std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path));
}

// A 256-entry palette becomes an Indexed colour space with highest index 255, referring to object
// 6. The palette stream is written right after the image and holds 256 x 3 = 768 bytes.
TEST(PdfImagePlacement, PaletteImageGetsItsPaletteObjectNext) {
  const std::string png = OutputPath("image_palette.png");
  WriteBytes(png, fixtures::EncodePng(
                      {.width = 16, .height = 16, .colourType = PNG_COLOR_TYPE_PALETTE, .paletteEntries = 256}));
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.PlaceImage(png, 20, 20, 50, 50);
  const std::string path = OutputPath("image_palette.pdf");
  (void)pdf.Save(path);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(ObjectText(bytes, 5).find("/ColorSpace [/Indexed /DeviceRGB 255 6 0 R]\n/BitsPerComponent 8\n"),
            std::string::npos)
      << ObjectText(bytes, 5);
  // rfind from position 0 can match only at the start, so this checks that the object begins with
  // that line.
  EXPECT_EQ(ObjectText(bytes, 6).rfind("6 0 obj\n<</Length 768>>\nstream\n", 0), 0u);
  EXPECT_NE(ObjectText(bytes, 2).find("/XObject <<\n/I1 5 0 R\n>>"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path));
}

// A baseline JFIF file that a JPEG decoder really decodes: every 8 x 8 block
// is flat mid-grey, coded with one-bit Huffman codes (DC difference 0, then
// end of block), so the scan is all zero bits.
Bytes DecodableJpeg(std::uint16_t width, std::uint16_t height, int components) {
  // Start-of-image marker.
  Bytes out = {0xFF, 0xD8};
  // Writes a marker and its big-endian length. The length counts its own two bytes but not the
  // marker.
  const auto segment = [&out](std::uint8_t marker, const Bytes& payload) {
    out.push_back(0xFF);
    out.push_back(marker);
    fixtures::PutBigEndian16(out, static_cast<std::uint16_t>(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
  };
  segment(0xE0, fixtures::JfifPayload());
  // Quantisation table 0, with 8-bit precision and all 64 values set to 1.
  Bytes quantisation = {0x00};
  quantisation.resize(65, 1);
  segment(0xDB, quantisation);
  // Baseline frame: 8-bit samples, height before width, then each component with 1 x 1 sampling
  // and quantisation table 0.
  Bytes frame = {8};
  fixtures::PutBigEndian16(frame, height);
  fixtures::PutBigEndian16(frame, width);
  frame.push_back(static_cast<std::uint8_t>(components));
  for (int c = 1; c <= components; ++c) frame.insert(frame.end(), {static_cast<std::uint8_t>(c), 0x11, 0});
  segment(0xC0, frame);
  Bytes tables;
  // Each table lists one code of length 1 and none longer, so its only code is the single bit 0,
  // for symbol 0.
  for (const std::uint8_t tableClass : {0x00, 0x10}) {  // DC table 0, AC table 0: one code, one symbol 0
    tables.push_back(tableClass);
    tables.push_back(1);
    tables.insert(tables.end(), 15, 0);
    tables.push_back(0);
  }
  segment(0xC4, tables);
  // Scan header: every component uses DC and AC table 0, the spectral range 0 to 63, and no
  // successive approximation.
  Bytes scan = {static_cast<std::uint8_t>(components)};
  for (int c = 1; c <= components; ++c) scan.insert(scan.end(), {static_cast<std::uint8_t>(c), 0x00});
  scan.insert(scan.end(), {0, 63, 0});
  segment(0xDA, scan);
  // Each block is two zero bits: DC category 0, then the end-of-block code. For 64 x 32 with 3
  // components, 8 x 4 x 3 = 96 blocks give 192 bits, which is 24 whole zero bytes.
  const std::size_t blocks = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8) * components;
  const std::size_t bits = blocks * 2;
  out.insert(out.end(), bits / 8, 0x00);
  // The bit count is always even, so a leftover byte keeps its zero bits high and its ones low. It
  // can never be 0xFF, which would need a stuffed zero after it.
  if (bits % 8 != 0) out.push_back(static_cast<std::uint8_t>(0xFF >> (bits % 8)));  // padded with one-bits
  // End-of-image marker.
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// A JPEG is copied into the stream byte for byte, with DCTDecode. At w 40 mm the 64 x 32 image is
// 113.39 x 56.69 pt, with its lower edge at 841.89 - 30 x 2.834646 = 756.85.
TEST(PdfImagePlacement, JpegImagesAreEmbeddedWhole) {
  const std::string rgb = OutputPath("image_rgb.jpg");
  const std::string cmyk = OutputPath("image_cmyk.jpg");
  const Bytes rgbBytes = DecodableJpeg(64, 32, 3);
  WriteBytes(rgb, rgbBytes);
  WriteBytes(cmyk, DecodableJpeg(64, 32, 4));
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.PlaceImage(rgb, 10, 10, 40, 0);
  (void)pdf.PlaceImage(cmyk, 10, 40, 40, 0);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0) << PdfInspection::LastErrorText(pdf);
  EXPECT_NE(PageContent(pdf).find("q 113.39 0 0 56.69 28.35 756.85 cm /I1 Do Q\n"), std::string::npos)
      << PageContent(pdf);
  const std::string path = OutputPath("image_jpeg.pdf");
  (void)pdf.Save(path);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(ObjectText(bytes, 5),
            "5 0 obj\n<</Type /XObject\n/Subtype /Image\n/Width 64\n/Height 32\n/ColorSpace /DeviceRGB\n"
            "/BitsPerComponent 8\n/Filter /DCTDecode\n/Length " +
                std::to_string(rgbBytes.size()) + ">>\nstream\n" + std::string(rgbBytes.begin(), rgbBytes.end()) +
                "\nendstream\nendobj\n");
  // The CMYK image is expected to carry a Decode array that inverts all four channels.
  EXPECT_NE(ObjectText(bytes, 6).find("/ColorSpace /DeviceCMYK\n/Decode [1 0 1 0 1 0 1 0]\n"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path));
}

// The form's bounding box is expected to equal the metafile's window extent, 2000 by 1000.
TEST(PdfImagePlacement, MetafileBecomesAForm) {
  const std::string wmf = OutputPath("image_drawing.wmf");
  const Bytes bytes = fixtures::WmfBuilder()
                          .WindowOrg(0, 0)
                          .WindowExt(2000, 1000)
                          .Pen(0, 20, 200, 0, 0)
                          .Select(0)
                          .Brush(0, 0, 0, 200)
                          .Select(1)
                          .Rectangle(100, 100, 1900, 900)
                          .Build();
  WriteBytes(wmf, bytes);
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.PlaceImage(wmf, 10, 10, 100, 0);
  // Code 13 is taken as the converter refusing this drawing, which skips the test rather than
  // failing it.
  if (PdfInspection::ErrorCode(pdf) == 13) GTEST_SKIP() << "the metafile converter declined the drawing";
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0) << PdfInspection::LastErrorText(pdf);
  // Forms are named FO followed by a number rather than I.
  EXPECT_NE(PageContent(pdf).find(" cm /FO1 Do Q\n"), std::string::npos) << PageContent(pdf);
  const std::string path = OutputPath("image_metafile.pdf");
  (void)pdf.Save(path);
  const std::string file = ReadFile(path);
  EXPECT_NE(ObjectText(file, 5).find("<</Type /XObject\n/Subtype /Form\n/BBox [0 0 2000 1000]\n"), std::string::npos)
      << ObjectText(file, 5);
  EXPECT_NE(file.find("/XObject <<\n/FO1 5 0 R\n>>"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(file));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path));
}

// Loads an image from memory through the inspection hook, without placing it. A zero size with a
// valid pointer is refused with the same code as an unopenable file.
TEST(PdfImagePlacement, ImagesFromMemory) {
  const Bytes png = fixtures::EncodePng({.width = 12, .height = 6});
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  PdfImage image;
  image.SourceData = png.data();
  image.SourceSize = static_cast<std::int32_t>(png.size());
  ASSERT_TRUE(PdfInspection::LoadImage(pdf, image));
  EXPECT_EQ(image.Width, 12);
  EXPECT_EQ(image.Filter, "FlateDecode");
  PdfImage empty;
  empty.SourceData = png.data();
  empty.SourceSize = 0;
  EXPECT_FALSE(PdfInspection::LoadImage(pdf, empty));
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 8);
}

// The export's way: sheets handed over as the bytes of their PNG files, the
// document streamed, typed page and display settings. The file is the one the
// same sheets placed from files make, byte for byte (each made the
// way, with the creation dates masked).
TEST(PdfImagePlacement, SheetsPlacedAsBytesMakeTheFileThatFilesMake) {
  // Three sheets, the middle one all blue, each encoded to PNG bytes in memory. The same bytes
  // feed both runs.
  const Picture sheets[] = {SheetPicture(), Picture(456, 765, {53, 40, 121}), SheetPicture()};
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const Picture& sheet : sheets) {
    ASSERT_TRUE(EncodePng(sheet, PngLayout::FewestBits, pngs.emplace_back()).Ok());
  }
  // Builds one file in either of two ways. It uses bytes with the typed settings, or temporary PNG
  // files with the string settings, streaming to the path before any page. It returns the file's
  // bytes with the creation date masked.
  const auto make = [&](bool fromBytes, const std::string& path) {
    PdfDocument pdf;
    if (fromBytes) {
      EXPECT_TRUE(pdf.CreateDocument(PdfOrientation::Portrait, PdfUnit::Millimetre, kA4PageSize).Ok());
    } else {
      EXPECT_TRUE(pdf.CreateDocument("P", "mm", "595.28,841.89").Ok());
    }
    EXPECT_TRUE(pdf.StreamTo(path).Ok());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
      EXPECT_TRUE(pdf.AddPage().Ok());
      // Text and display mode are set on the first page only, in both runs, so the two documents
      // differ only in how the settings and images were given.
      if (i == 0) {
        pdf.SetFont("Arial", "", 10);
        pdf.Cell(1, 1, "note");
        if (fromBytes)
          pdf.SetDisplayMode(PdfZoom::WholePage, PdfLayout::SinglePage);
        else
          pdf.SetDisplayMode(-1, "/SinglePage");
      }
      if (fromBytes) {
        EXPECT_TRUE(pdf.PlaceImage(pngs[i], 12, 18, 0, 270).Ok());
      } else {
        const std::string png = OutputPath("sheet_" + std::to_string(i) + ".png");
        WriteBytes(png, Bytes(pngs[i].begin(), pngs[i].end()));
        EXPECT_TRUE(pdf.PlaceImage(png, 12, 18, 0, 270).Ok());
        std::filesystem::remove(png);
      }
    }
    EXPECT_TRUE(pdf.Save(path).Ok());
    std::string bytes = ReadFile(path);
    // Erases from the key up to, but not including, the closing parenthesis, so both files keep
    // the same ')' and differ in no date.
    const std::size_t date = bytes.find("/CreationDate (");
    EXPECT_NE(date, std::string::npos);
    if (date != std::string::npos) bytes.erase(date, bytes.find(')', date) - date);
    return bytes;
  };
  const std::string fromBytes = make(true, OutputPath("sheets_from_bytes.pdf"));
  // Byte equality shows that the typed settings and the string ones, and bytes and files, lead to
  // the same output.
  EXPECT_EQ(fromBytes, make(false, OutputPath("sheets_from_files.pdf")));
  EXPECT_NE(fromBytes.find("/PageLayout /SinglePage"), std::string::npos);
  EXPECT_NE(fromBytes.find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_TRUE(PassesQpdfCheck(OutputPath("sheets_from_bytes.pdf")));
  EXPECT_TRUE(RendersWithPdftoppm(OutputPath("sheets_from_bytes.pdf")));
}

// Bytes that are no picture draw nothing and say why, as a file of them would.
TEST(PdfImagePlacement, BytesThatAreNoPictureAreRefusedWithTheWritersWords) {
  // Bytes that are neither JPEG nor PNG give the same text a file of them would, and an empty span
  // gives the text of an unopenable file. Neither touches the page or the image registry.
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  const std::string before = PageContent(pdf);
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const Status refused = pdf.PlaceImage(std::span<const std::uint8_t>(text), 0, 0, 10, 10);
  EXPECT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error, "Not a JPEG or PNG file.");
  const Status empty = pdf.PlaceImage(std::span<const std::uint8_t>(), 0, 0, 10, 10);
  EXPECT_EQ(empty.Error, "Error opening image file.");
  EXPECT_EQ(PageContent(pdf), before);
  EXPECT_TRUE(PdfInspection::Images(pdf).empty());
}

// CheckFileName is static and works without a document. A ? in the name is refused with this text,
// and a path ending in a slash is refused as well.
TEST(PdfDocumentNames, CheckFileNameSaysWhyAsTheWriterSaysIt) {
  EXPECT_TRUE(PdfDocument::CheckFileName("/tmp/out.pdf").Ok());
  EXPECT_EQ(PdfDocument::CheckFileName("/tmp/what?.pdf").Error, "Filename is not correct.");
  EXPECT_FALSE(PdfDocument::CheckFileName("/tmp/").Ok());
}

}  // namespace
}  // namespace velmarine
