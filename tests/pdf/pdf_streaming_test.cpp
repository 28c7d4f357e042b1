// A document streamed into its file while it is built: the same bytes as one
// built in memory, and the same safe save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "image_fixtures.h"
#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"
#include "render/picture.h"
#include "render/png_writer.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"

using namespace velmarine::io;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

// Lists the plain names in one folder, not in subfolders. The result is a sorted set, so two
// listings compare equal whatever order the directory yields; the tests use this to prove that no
// temporary or partial file is left behind.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void WriteBytes(const std::string& path, const fixtures::Bytes& bytes) {
  // Truncates before writing, so a path that already exists gets exactly these bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The writing time is the one thing two saves of a document may not share.
std::string WithoutCreationDate(const std::string& pdf) {
  // Blanks the 14 digits after "D:" so two saves of the same document can be compared byte for
  // byte. Any other difference still fails the comparison.
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]{14}\\)"), "/CreationDate (D:)");
}

// The images a sample document places: an RGB sheet, a palette picture and a grey one.
struct SampleImages {
  // The member initialisers set all three paths before the body runs, so the writes below already
  // have their targets. Sheet is drawn and saved through the render PNG writer; the palette
  // (4-bit, 16 entries) and grey (8-bit) files come from the fixture encoder, giving three
  // different PNG colour layouts.
  explicit SampleImages(const test::TempDir& dir)
      : Sheet(dir.File("sheet.png")), Palette(dir.File("palette.png")), Grey(dir.File("grey.png")) {
    // A white 456 x 765 canvas with a filled block on the left and an outlined box beside it, so
    // the image has real pixel content.
    Picture sheet(456, 765, {255, 255, 255});
    sheet.FillRect(0, 15, 228, 340, {53, 40, 121});
    sheet.DrawBox(230, 15, 226, 340, {200, 0, 0});
    EXPECT_TRUE(SavePng(sheet, Sheet).Ok());
    WriteBytes(
        Palette,
        fixtures::EncodePng(
            {.width = 40, .height = 30, .bitDepth = 4, .colourType = PNG_COLOR_TYPE_PALETTE, .paletteEntries = 16}));
    WriteBytes(Grey, fixtures::EncodePng({.width = 17, .height = 9, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_GRAY}));
  }
  // Paths of the written images, passed to PlaceImage.
  std::string Sheet, Palette, Grey;
};

// A document with what the writer can put in a file: text in two fonts,
// pages of two orientations, images (one placed twice), a footer, and a
// page that ends while a rotation is open.
void BuildSample(PdfDocument& pdf, const SampleImages& images, const std::string& streamTarget) {
  // StreamTo is refused with no document and after a page has begun (see
  // RefusedWhereASavedDocumentWouldBe), so it must sit between CreateDocument and the first
  // AddPage.
  ASSERT_TRUE(pdf.CreateDocument("P", "mm", "595.28,841.89").Ok());
  if (!streamTarget.empty()) {
    // An ASSERT in a void helper returns only from this helper, so the calling test goes on with a
    // half-built document.
    ASSERT_TRUE(pdf.StreamTo(streamTarget).Ok());
  }
  pdf.SetCreator("Velmarine (test)");
  // Each call of the footer callback writes a centred cell, so every ended page has content beyond
  // its body.
  pdf.SetFooterProc([](PdfDocument& d, std::int32_t) { d.Cell(0, 5, "footer", 0, 1, "C"); });
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(1, 1, " A4 format - Please print this out with NO PAGE SCALING");
  pdf.SetDisplayMode(-1, "/SinglePage");
  (void)pdf.PlaceImage(images.Sheet, 12, 18, 0, 270);
  EXPECT_TRUE(pdf.AddPage("L").Ok());
  pdf.SetFont("Times", "B", 14);
  pdf.Cell(0, 10, "Grüße aus Velmarine", 1, 1, "C");
  (void)pdf.PlaceImage(images.Palette, 20, 20, 40, 0);
  (void)pdf.PlaceImage(images.Grey, 70, 20, 0, 0);
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.PlaceImage(images.Sheet, 100, 18, 0, 100);                             // drawn again, embedded once
  for (int i = 0; i < 60; ++i) pdf.Cell(0, 6, "line " + std::to_string(i), 0, 1);  // page breaks
}

// Builds the same sample twice, once kept in memory and once streamed, then compares the two saved
// files with the creation date blanked.
TEST(PdfStreaming, TheStreamedFileHasTheBytesOfTheOneBuiltInMemory) {
  const test::TempDir dir("pdf-streaming-bytes");
  const SampleImages images(dir);

  PdfDocument inMemory;
  BuildSample(inMemory, images, "");
  const std::string memoryPath = dir.File("memory.pdf");
  (void)inMemory.Save(memoryPath);
  ASSERT_EQ(PdfInspection::ErrorCode(inMemory), 0) << PdfInspection::LastErrorText(inMemory);

  PdfDocument streamed;
  const std::string streamedPath = dir.File("streamed.pdf");
  BuildSample(streamed, images, streamedPath);
  EXPECT_TRUE(streamed.Streaming());
  // Page 0 and image 0 no longer hold their data in memory, which shows that streaming moved them
  // out as the document was built.
  EXPECT_FALSE(PdfInspection::Pages(streamed).front().Buffer.allocated()) << "an ended page went to the file";
  EXPECT_FALSE(PdfInspection::Images(streamed).front().StreamData.allocated()) << "pixel data wait on disk";
  (void)streamed.Save(streamedPath);
  ASSERT_EQ(PdfInspection::ErrorCode(streamed), 0) << PdfInspection::LastErrorText(streamed);
  // Save ends the streaming state.
  EXPECT_FALSE(streamed.Streaming());

  const std::string memoryBytes = ReadFile(memoryPath);
  const std::string streamedBytes = ReadFile(streamedPath);
  // Three AddPage calls plus sixty 6 mm lines on the last page must overflow, so the comparison
  // covers pages started by automatic breaks too.
  ASSERT_GT(streamed.PageCount(), 3) << "the text ran over onto further pages";
  EXPECT_EQ(WithoutCreationDate(streamedBytes), WithoutCreationDate(memoryBytes));
  EXPECT_TRUE(HasExactCrossReference(streamedBytes));
  EXPECT_TRUE(PassesQpdfCheck(streamedPath));
  // Only the three images and the two PDFs remain: the streamed target itself, and nothing beside
  // it.
  EXPECT_EQ(FilesIn(dir.path()),
            (std::set<std::string>{"grey.png", "memory.pdf", "palette.png", "sheet.png", "streamed.pdf"}))
      << "no temporary file is left";
}

// The total page count is unknown while early pages are written out, yet with three pages "{nb}"
// must still read "3" in page 1's text.
TEST(PdfStreaming, ATotalPagesAliasIsStillReplaced) {
  const test::TempDir dir("pdf-streaming-alias");
  const std::string path = dir.File("alias.pdf");
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  ASSERT_TRUE(pdf.StreamTo(path).Ok());
  pdf.SetTotalPagesAlias("{nb}");
  pdf.SetFont("Helvetica", "", 12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pdf.AddPage().Ok());
    pdf.Cell(0, 10, "Page " + std::to_string(i + 1) + " of {nb}");
  }
  (void)pdf.Save(path);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("(Page 1 of 3) Tj"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
}

// The target starts out holding "earlier". Each of the four blocks ends a streamed build
// differently (abandon, restart, failed save, save to another name) and checks that the old
// content and the folder listing survive.
TEST(PdfStreaming, NothingIsWrittenBeforeTheSaveAndAnEarlierFileIsKept) {
  const test::TempDir dir("pdf-streaming-kept");
  const std::string path = dir.File("kept.pdf");
  std::ofstream(path) << "earlier";
  const SampleImages images(dir);
  const std::set<std::string> before = FilesIn(dir.path());

  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    // While building, the target path is untouched, whatever has been streamed.
    EXPECT_EQ(ReadFile(path), "earlier") << "the target is only replaced by a complete file";
    pdf.Abandon();
    // Abandon returns the document to NotBegun and removes whatever streaming had written.
    EXPECT_EQ(PdfInspection::State(pdf), PdfDocumentState::NotBegun);
    EXPECT_EQ(FilesIn(dir.path()), before) << "an abandoned document leaves nothing";
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    // Starting a new document also ends streaming and discards its output.
    EXPECT_TRUE(pdf.CreateDocument().Ok());  // begun anew: the streamed file is dropped
    EXPECT_FALSE(pdf.Streaming());
    EXPECT_EQ(FilesIn(dir.path()), before);
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    Status saved;
    // With a 4096-byte file size limit the write fails partway; the save must report kCreatingFile
    // and leave neither a truncated target nor a leftover file.
    test::WithFileSizeLimit(4096, [&] { saved = pdf.Save(path); });
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(PdfInspection::ErrorCode(pdf), pdf_error::kCreatingFile);
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(FilesIn(dir.path()), before) << "no partial file";
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    (void)pdf.Save(dir.File("other.pdf"));
    EXPECT_EQ(PdfInspection::ErrorCode(pdf), pdf_error::kFileNameNotCorrect)
        << "a streamed document saves to its own file only";
    EXPECT_EQ(FilesIn(dir.path()), before);
  }
}

// Checks the three refusals of StreamTo: no document yet, a name the writer rejects ("what?.pdf",
// reported as kFileNameNotCorrect), and a page already begun. A refused call leaves the document
// not streaming.
TEST(PdfStreaming, RefusedWhereASavedDocumentWouldBe) {
  const test::TempDir dir("pdf-streaming-refused");
  PdfDocument pdf;
  EXPECT_FALSE(pdf.StreamTo(dir.File("none.pdf")).Ok()) << "no document";
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_FALSE(pdf.StreamTo(dir.File("what?.pdf")).Ok());
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), pdf_error::kFileNameNotCorrect);
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_FALSE(pdf.StreamTo(dir.File("late.pdf")).Ok()) << "a page has begun";
  EXPECT_FALSE(pdf.Streaming());

  // A folder that cannot take the file: the failure shows at the save.
  PdfDocument missing;
  EXPECT_TRUE(missing.CreateDocument().Ok());
  const std::string nowhere = dir.File("no-such-folder/out.pdf");
  // StreamTo accepts a path in a folder that does not exist, and pages can still be added; the
  // failure appears only at Save, as kCreatingFile, and no file is created there.
  ASSERT_TRUE(missing.StreamTo(nowhere).Ok());
  EXPECT_TRUE(missing.AddPage().Ok());
  EXPECT_TRUE(missing.AddPage().Ok());
  (void)missing.Save(nowhere);
  EXPECT_EQ(PdfInspection::ErrorCode(missing), pdf_error::kCreatingFile);
  EXPECT_FALSE(FileExists(nowhere));
}

}  // namespace
}  // namespace velmarine
